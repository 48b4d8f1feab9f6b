// viewer.h -- where the viewer stands and looks.
#pragma once

struct TViewer {
  float x = 1.5f;                 // grid units along the first index
  float y = 18.5f;                // grid units along the second index
  float yaw = 0.0f;               // degrees; the left edge of the view looks along it; never wrapped
  float horizon = 0.0f;           // screen row of the eye line, -80..240
  float columnsPerDegree = 5.0f;  // screen columns per degree of view
};

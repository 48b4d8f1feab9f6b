// lifetime.h -- the edges of the process's life: closed standard streams, ending signals, the question's process.
#pragma once

#include <string>

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that no library's
// message can land in a connection that took its number. Call first thing in main.
void OpenClosedStandardStreams();

// SIGTERM, SIGINT, SIGHUP and SIGQUIT become close requests (read with TakeEndSignal);
// a signal the process was started with ignored (nohup) stays ignored.
void CatchEndSignals();

// A write to a connection whose other end is gone (a server that died a moment ago) fails with
// an error its library reports, Xlib as a lost display, instead of ending the process by SIGPIPE.
void ReportBrokenPipesAsErrors();

// True once for each time one of the ending signals came.
bool TakeEndSignal();

// The one line a failure to start or go on is told by, on standard error. Where there is none to
// write to (a Windows program started from Explorer has no terminal), it also shows in an error box.
void SayFailure(const std::string& line);

// While one exists: an ending signal ends the process at once with 0, as Cancel would, and a
// process started in that time (the question box's) is ended with the program, however it ends.
class QuestionShown {
 public:
  QuestionShown();
  ~QuestionShown();
  QuestionShown(const QuestionShown&) = delete;
  QuestionShown& operator=(const QuestionShown&) = delete;

  // False when an ending signal came before the question was shown: do not show it.
  bool Wanted() const { return wanted_; }

 private:
  bool wanted_ = true;
  int done_ = -1;  // a word here tells the guard (lifetime_posix.cpp) that the question is over
};

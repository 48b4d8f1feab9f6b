// The question box's buttons found in small drawn pictures of each toolkit's layout.
#include "harness/question_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

using harness::FindButtons;
using harness::Image;
using harness::Rect;
using harness::Reply;

Image Blank(int width, int height, uint32_t colour) {
  return {width, height, std::vector<uint32_t>(static_cast<size_t>(width * height), colour)};
}

void Fill(Image& image, const Rect& r, uint32_t colour) {
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) image.pixels[static_cast<size_t>(y * image.width + x)] = colour;
  }
}

// A word's ink: strokes with gaps, as text has, centred on (cx, cy).
void Word(Image& image, int cx, int cy, uint32_t ink) {
  for (int i = 0; i < 5; ++i) Fill(image, {cx - 12 + 5 * i, cy - 4, 2, 8}, ink);
}

struct Case {
  const char* name;
  Image box;
  std::map<Reply, std::pair<int, int>> labels;  // where each button's label is drawn
};

constexpr uint32_t kSdlGrey = 0xFF383838u, kSdlButton = 0xFF5A5A5Au, kSdlBorder = 0xFF7A7A7Au, kLight = 0xFFE0E0E0u;
constexpr uint32_t kShadow = 0xFFF1F2F3u, kFrame = 0xFFC2C7CDu;
constexpr uint32_t kPaper = 0xFFF4F5F6u, kInk = 0xFF303030u, kRule = 0xFFDADADAu, kDesk = 0xFF101010u;

// SDL's own X11 box: the message, then three filled buttons side by side with background between;
// the default button's border is thicker.
Case SdlX11() {
  Case c{"SDL's X11 box", Blank(283, 100, kSdlGrey), {}};
  Word(c.box, 40, 25, kLight);
  const Reply order[] = {Reply::Yes, Reply::No, Reply::Cancel};
  for (int i = 0; i < 3; ++i) {
    const Rect button{12 + 91 * i, 60, 78, 26};
    Fill(c.box, {button.x - (i == 0), button.y - (i == 0), button.width + 2 * (i == 0), button.height + 2 * (i == 0)},
         kSdlBorder);
    Fill(c.box, {button.x + 1, button.y + 1, button.width - 2, button.height - 2}, kSdlButton);
    Word(c.box, button.CentreX(), button.CentreY(), kLight);
    c.labels[order[i]] = {button.CentreX(), button.CentreY()};
  }
  return c;
}

// zenity 3 (GTK 3): an icon and the message, then three framed buttons side by side whose fills
// are barely off the background, with two pixels of faint shadow between them: only the frames
// part them.
Case Zenity3() {
  Case c{"zenity 3", Blank(295, 120, kPaper), {}};
  Fill(c.box, {20, 12, 20, 40}, 0xFFC8C8A0u);
  Word(c.box, 100, 20, kInk);
  Fill(c.box, {4, 77, 287, 40}, kShadow);
  const Reply order[] = {Reply::Yes, Reply::No, Reply::Cancel};
  for (int i = 0; i < 3; ++i) {
    const Rect button{5 + 95 * i, 78, 93, 38};
    Fill(c.box, button, kFrame);
    for (int y = 1; y < button.height - 1; ++y) {
      const uint32_t shade = 0xF5u - static_cast<uint32_t>(y / 8);
      Fill(c.box, {button.x + 1, button.y + y, button.width - 2, 1}, 0xFF000000u | shade * 0x010101u);
    }
    for (const int x : {button.x, button.x + button.width - 1}) {  // rounded: the corners are faint
      for (const int y : {button.y, button.y + button.height - 1}) Fill(c.box, {x, y, 1, 1}, kShadow);
    }
    Word(c.box, button.CentreX(), button.CentreY(), kInk);
    c.labels[order[i]] = {button.CentreX(), button.CentreY()};
  }
  return c;
}

// A rectangle with corners rounded to `radius`.
void FillRounded(Image& image, const Rect& r, int radius, uint32_t colour) {
  for (int y = r.y; y < r.y + r.height; ++y) {
    const int dy = std::max({0, r.y + radius - 1 - y, y - (r.y + r.height - radius)});
    const int inset = radius - static_cast<int>(std::sqrt(radius * radius - dy * dy));
    Fill(image, {r.x + inset, y, r.width - 2 * inset, 1}, colour);
  }
}

// zenity 4 (GTK 4, libadwaita) in its narrow box, as drawn at an output scale of 1 or 2: the
// title, an icon and the message, then pill buttons filled a little darker than the box, stacked,
// the last one given on top; the box's rounded corners show the desktop behind.
Case Zenity4(int s) {
  constexpr uint32_t kBox = 0xFFFBFAFAu, kPill = 0xFFE7E6E6u, kText = 0xFF373232u;
  Case c{s == 1 ? "zenity 4" : "zenity 4 at scale 2", Blank(300 * s, 337 * s, kDesk), {}};
  FillRounded(c.box, {0, 0, 300 * s, 337 * s}, 12 * s, kBox);
  Word(c.box, 150 * s, 44 * s, kText);
  Fill(c.box, {40 * s, 92 * s, 24 * s, 32 * s}, kText);
  Word(c.box, 110 * s, 108 * s, kText);
  const Reply order[] = {Reply::Cancel, Reply::No, Reply::Yes};
  for (int i = 0; i < 3; ++i) {
    const Rect button{24 * s, (157 + 56 * i) * s, 252 * s, 44 * s};
    FillRounded(c.box, button, 22 * s, kPill);
    Word(c.box, button.CentreX(), button.CentreY(), kText);
    c.labels[order[i]] = {button.CentreX(), button.CentreY()};
  }
  return c;
}

// Older libadwaita in a narrow box: flat buttons stacked in cells parted by rules, the last one
// given on top.
Case RulesStacked() {
  Case c{"rules, stacked", Blank(300, 337, kPaper), {}};
  Word(c.box, 150, 40, kInk);
  Word(c.box, 150, 90, kInk);
  const Reply order[] = {Reply::Cancel, Reply::No, Reply::Yes};
  for (int i = 0; i < 3; ++i) {
    const int rule = 193 + 48 * i;
    Fill(c.box, {0, rule, 300, 1}, kRule);
    Word(c.box, 150, rule + 24, 0xFF2060C0u);
    c.labels[order[i]] = {150, rule + 24};
  }
  return c;
}

// Older libadwaita with room for the buttons side by side: one rule under the message, rules between them.
Case RulesSideBySide() {
  Case c{"rules, side by side", Blank(360, 200, kPaper), {}};
  Word(c.box, 180, 50, kInk);
  Fill(c.box, {0, 150, 360, 1}, kRule);
  Fill(c.box, {120, 151, 1, 49}, kRule);
  Fill(c.box, {240, 151, 1, 49}, kRule);
  const Reply order[] = {Reply::Yes, Reply::No, Reply::Cancel};
  for (int i = 0; i < 3; ++i) {
    Word(c.box, 60 + 120 * i, 175, kInk);
    c.labels[order[i]] = {60 + 120 * i, 175};
  }
  return c;
}

// Wine's task dialog, SDL's box on Windows, as Wine 8 draws it at 96 DPI: an icon and the message,
// then three white buttons side by side in thin frames, the default one framed in blue around a
// dotted focus rectangle.
Case WineTaskDialog() {
  constexpr uint32_t kBox = 0xFFF5F5F5u, kWhite = 0xFFFFFFFFu, kEdge = 0xFFAEAEAEu, kBlue = 0xFFFA9630u;
  constexpr uint32_t kIcon = 0xFFA46534u, kBlack = 0xFF000000u;
  Case c{"Wine's task dialog", Blank(354, 74, kBox), {}};
  FillRounded(c.box, {8, 8, 32, 32}, 16, kIcon);
  Word(c.box, 62, 14, kInk);
  const Reply order[] = {Reply::Yes, Reply::No, Reply::Cancel};
  for (int i = 0; i < 3; ++i) {
    const Rect button{111 + 83 * i, 48, 75, 21};
    Fill(c.box, button, i == 0 ? kBlue : kEdge);
    Fill(c.box, {button.x + 1, button.y + 1, button.width - 2, button.height - 2}, kWhite);
    if (i == 0) {
      for (int x = button.x + 3; x < button.x + button.width - 3; x += 2) {
        Fill(c.box, {x, button.y + 3, 1, 1}, kBlack);
        Fill(c.box, {x, button.y + button.height - 4, 1, 1}, kBlack);
      }
      for (int y = button.y + 3; y < button.y + button.height - 3; y += 2) {
        Fill(c.box, {button.x + 3, y, 1, 1}, kBlack);
        Fill(c.box, {button.x + button.width - 4, y, 1, 1}, kBlack);
      }
    }
    Word(c.box, button.CentreX(), button.CentreY(), kInk);
    c.labels[order[i]] = {button.CentreX(), button.CentreY()};
  }
  return c;
}

bool Inside(const Rect& r, std::pair<int, int> p) {
  return p.first >= r.x && p.first < r.x + r.width && p.second >= r.y && p.second < r.y + r.height;
}

TEST(QuestionBoxButtons, EachReplyIsTheButtonWithItsLabelInEveryLayout) {
  for (const Case& c :
       {SdlX11(), Zenity3(), Zenity4(1), Zenity4(2), RulesStacked(), RulesSideBySide(), WineTaskDialog()}) {
    SCOPED_TRACE(c.name);
    const std::vector<Rect> buttons = FindButtons(c.box);
    ASSERT_EQ(buttons.size(), 3u);
    for (const auto& [reply, label] : c.labels) {
      const auto button = harness::ButtonFor(buttons, reply);
      ASSERT_TRUE(button);
      EXPECT_TRUE(Inside(*button, label)) << "reply " << static_cast<int>(reply) << ": button at " << button->x
                                          << ", " << button->y << " does not hold its label";
      for (const auto& [other, otherLabel] : c.labels) {
        if (other == reply) continue;
        EXPECT_FALSE(Inside(*button, otherLabel)) << "it holds another button's label too";
      }
    }
  }
}

// The box's window before it is drawn, or a box whose buttons cannot be told apart: nothing to click.
TEST(QuestionBoxButtons, APictureWithoutThreeButtonsGivesNoButton) {
  Image undrawn = Blank(200, 100, kPaper);
  EXPECT_TRUE(FindButtons(undrawn).empty());
  EXPECT_FALSE(harness::ButtonFor(FindButtons(undrawn), Reply::Yes));

  Image oneWide = Blank(200, 100, kSdlGrey);
  Word(oneWide, 100, 20, kLight);
  Fill(oneWide, {10, 60, 180, 26}, kSdlButton);  // the buttons run together
  EXPECT_EQ(FindButtons(oneWide).size(), 1u);
  EXPECT_FALSE(harness::ButtonFor(FindButtons(oneWide), Reply::No));
  EXPECT_FALSE(harness::ButtonFor(FindButtons(SdlX11().box), Reply::Return)) << "Return is a key, no button";
}

}  // namespace

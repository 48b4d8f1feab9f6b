// question_box.cpp -- the question box's buttons from its picture: rules part it into cells, and
// without rules the shapes drawn last on the background are the buttons: a row of them, or a stack
// of shapes of one width.
#include "harness/question_box.h"

#include <cstdlib>
#include <unordered_map>
#include <utility>

namespace harness {
namespace {

constexpr uint32_t kRgb = 0x00FFFFFFu;
constexpr int kFaint = 16;    // the most a channel may differ from the background and not count
constexpr int kMaxRule = 4;   // the thickest a rule is, in pixels (at an output scale of 2 too)
constexpr int kSlack = 2;     // how far stacked buttons' edges may differ, in pixels

// The box's own colour: the one most of its pixels have.
uint32_t Background(const Image& box) {
  std::unordered_map<uint32_t, int> counts;
  uint32_t most = 0;
  int mostCount = 0;
  for (const uint32_t p : box.pixels) {
    const int n = ++counts[p & kRgb];
    if (n > mostCount) {
      mostCount = n;
      most = p & kRgb;
    }
  }
  return most;
}

// Runs [first, last) of positions in [begin, end) for which `on` holds.
template <class On>
std::vector<std::pair<int, int>> Runs(int begin, int end, const On& on) {
  std::vector<std::pair<int, int>> runs;
  for (int i = begin; i < end; ++i) {
    if (!on(i)) continue;
    if (runs.empty() || runs.back().second != i) runs.emplace_back(i, i);
    runs.back().second = i + 1;
  }
  return runs;
}

// Whether `ink(i)` over [begin, end) is one unbroken run over nearly all of it, as a rule across
// the whole box or cell is and no text is.
template <class Ink>
bool Across(int begin, int end, const Ink& ink) {
  const auto runs = Runs(begin, end, ink);
  return runs.size() == 1 && (runs[0].second - runs[0].first) * 20 >= (end - begin) * 19;
}

// Per position in [begin, end): whether a rule lies there, a line `across(i)` that is thin (a
// filled button's rows may run across a box too, but many together).
template <class AcrossAt>
std::vector<bool> Rules(int begin, int end, const AcrossAt& across) {
  std::vector<bool> rule(static_cast<size_t>(end - begin), false);
  for (const auto& [first, last] : Runs(begin, end, across)) {
    if (last - first > kMaxRule) continue;
    for (int i = first; i < last; ++i) rule[static_cast<size_t>(i - begin)] = true;
  }
  return rule;
}

class Finder {
 public:
  explicit Finder(const Image& box)
      : box_(box), background_(Background(box)), outside_(static_cast<size_t>(box.width * box.height), false) {
    MarkOutside();
  }

  std::vector<Rect> Buttons() const {
    const Rect whole{0, 0, box_.width, box_.height};
    // Cells between rules across the whole box; the first holds the text.
    std::vector<Rect> cells;
    const auto rows = Rules(0, box_.height, [&](int y) { return RowAcross(y, whole); });
    for (const auto& [top, bottom] : Runs(0, box_.height, [&](int y) { return !rows[static_cast<size_t>(y)]; })) {
      const Rect cell{0, top, box_.width, bottom - top};
      if (HasInk(cell)) cells.push_back(cell);
    }
    std::vector<Rect> buttons;
    if (cells.size() >= 2) {
      for (size_t i = 1; i < cells.size(); ++i) {
        const Rect& c = cells[i];
        const auto columns = Rules(c.x, c.x + c.width, [&](int x) { return ColumnAcross(x, c); });
        for (const auto& [left, right] :
             Runs(c.x, c.x + c.width, [&](int x) { return !columns[static_cast<size_t>(x - c.x)]; })) {
          const Rect part{left, c.y, right - left, c.height};
          if (HasInk(part)) buttons.push_back(part);
        }
      }
      return buttons;
    }
    // No rules: bands of rows with ink, each parted into shapes by background. The bottom-most band
    // holds the buttons when they stand side by side; stacked, each is a band of one shape, all of
    // one width.
    const auto bands = Runs(0, box_.height, [&](int y) { return HasInk({0, y, box_.width, 1}, true); });
    if (bands.empty()) return buttons;
    const auto bottom = Shapes(bands.back());
    if (bottom.size() != 1) return bottom;
    for (auto band = bands.rbegin(); band != bands.rend(); ++band) {
      const auto shapes = Shapes(*band);
      if (shapes.size() != 1 || std::abs(shapes[0].x - bottom[0].x) > kSlack ||
          std::abs(shapes[0].width - bottom[0].width) > kSlack) {
        break;
      }
      buttons.insert(buttons.begin(), shapes[0]);
    }
    return buttons;
  }

 private:
  // Drawn on the background clearly: text, borders and rules, filled buttons. Shades a few steps
  // off the background (GTK's button fills and the shadows between buttons) are not.
  bool Ink(int x, int y) const {
    const uint32_t p = box_.At(x, y);
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = static_cast<int>((p >> shift) & 0xFF);
      const int b = static_cast<int>((background_ >> shift) & 0xFF);
      if (a - b > kFaint || b - a > kFaint) return true;
    }
    return false;
  }

  // Ink in `r`; `boxOnly` leaves out what lies outside the box's own shape.
  bool HasInk(const Rect& r, bool boxOnly = false) const {
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        if (Ink(x, y) && !(boxOnly && outside_[Index(x, y)])) return true;
      }
    }
    return false;
  }

  // The shapes in the band of rows [top, bottom), parted by columns of background.
  std::vector<Rect> Shapes(std::pair<int, int> band) const {
    const auto [top, bottom] = band;
    std::vector<Rect> shapes;
    for (const auto& [left, right] :
         Runs(0, box_.width, [&](int x) { return HasInk({x, top, 1, bottom - top}, true); })) {
      shapes.push_back({left, top, right - left, bottom - top});
    }
    return shapes;
  }

  size_t Index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(box_.width) + x; }

  // Ink joined to the picture's edge is not drawn on the box: the desktop behind its rounded
  // corners (libadwaita), or a frame around the whole of it.
  void MarkOutside() {
    std::vector<std::pair<int, int>> todo;
    const auto reach = [&](int x, int y) {
      if (x < 0 || y < 0 || x >= box_.width || y >= box_.height || outside_[Index(x, y)] || !Ink(x, y)) return;
      outside_[Index(x, y)] = true;
      todo.emplace_back(x, y);
    };
    for (int x = 0; x < box_.width; ++x) {
      reach(x, 0);
      reach(x, box_.height - 1);
    }
    for (int y = 0; y < box_.height; ++y) {
      reach(0, y);
      reach(box_.width - 1, y);
    }
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      reach(x - 1, y);
      reach(x + 1, y);
      reach(x, y - 1);
      reach(x, y + 1);
    }
  }
  bool RowAcross(int y, const Rect& within) const {
    return Across(within.x, within.x + within.width, [&](int x) { return Ink(x, y); });
  }
  bool ColumnAcross(int x, const Rect& within) const {
    return Across(within.y, within.y + within.height, [&](int y) { return Ink(x, y); });
  }

  const Image& box_;
  uint32_t background_;
  std::vector<bool> outside_;
};

}  // namespace

std::vector<Rect> FindButtons(const Image& box) {
  if (box.width <= 0 || box.height <= 0 || box.pixels.size() != static_cast<size_t>(box.width * box.height)) {
    return {};
  }
  return Finder(box).Buttons();
}

std::optional<Rect> ButtonFor(const std::vector<Rect>& buttons, Reply reply) {
  if (buttons.size() != 3) return std::nullopt;
  int index = reply == Reply::Yes ? 0 : reply == Reply::No ? 1 : reply == Reply::Cancel ? 2 : -1;
  if (index < 0) return std::nullopt;
  const bool stacked = buttons[1].y >= buttons[0].y + buttons[0].height;
  if (stacked) index = 2 - index;
  return buttons[static_cast<size_t>(index)];
}

}  // namespace harness

// input_script.cpp -- render_view's scripted input.
#include "input_script.h"

#include <charconv>

namespace {

// A whole decimal number, the whole of `text`.
bool Number(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12x" parses but is refused because
  // end falls short.
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool ParseScriptedEvent(std::string_view text, ScriptedEvent& out) {
  const auto at = text.rfind('@');
  ScriptedEvent e;
  if (at == std::string_view::npos || !Number(text.substr(at + 1), e.tick) || e.tick < 0) return false;
  const std::string_view what = text.substr(0, at);
  const auto comma = what.find(',');
  if (what == "focus") {
    e.event = {HeadlessEvent::Kind::FocusChange};
  } else if (comma != std::string_view::npos) {
    e.event = {HeadlessEvent::Kind::PointerMove};
    // Only the first comma splits, so "1,2,3" fails on "2,3".
    if (!Number(what.substr(0, comma), e.event.x) || !Number(what.substr(comma + 1), e.event.y)) return false;
  } else if (what.size() == 2 && std::string_view("WASD").find(what[0]) != std::string_view::npos &&
             (what[1] == '+' || what[1] == '-')) {
    e.event = {what[1] == '+' ? HeadlessEvent::Kind::KeyDown : HeadlessEvent::Kind::KeyUp, what[0]};
  } else {
    return false;
  }
  // Copied only once everything has parsed, so a failure leaves the caller's event alone.
  out = e;
  return true;
}

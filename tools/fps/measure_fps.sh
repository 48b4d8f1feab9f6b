#!/usr/bin/env bash
# measure_fps.sh -- frames per second, frame-interval p99 and CPU use of the real program under Xvfb.
#   tools/fps/measure_fps.sh [build-dir] [seconds] [window|fullscreen]
# Counts presents with a preloaded library; the program itself prints nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
seconds=${2:-10}
mode=${3:-window}
warmup=2

program=$build/vestigon
counter=$build/tools/fps/libpresent_counter.so
[ -x "$program" ] && [ -f "$counter" ] || { echo "build first: $program and $counter" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill -9 -- "-$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to stdout.
Xvfb -displayfd 1 -screen 0 640x480x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")

# Its own process group, so the question box's helper process goes with it.
setsid env LD_PRELOAD="$PWD/$counter" VESTIGON_PRESENT_LOG="$work/presents" \
  VESTIGON_MEASURE="$warmup,$seconds" "$program" &
program_pid=$!

# The question box: the caption without a window class; geometry "WxH+X+Y".
top_window() {  # grep pattern of an xwininfo line -> its geometry words
  for _ in $(seq 50); do
    line=$(xwininfo -root -tree | grep -E "$1" | head -n1) && [ -n "$line" ] && { echo "$line"; return; }
    sleep 0.1
  done
  echo "no window matching $1" >&2
  exit 1
}
geometry=$(top_window '"Vestigon": \(\)' | grep -oE '[0-9]+x[0-9]+\+[0-9]+\+[0-9]+' | head -n1)
IFS='x+' read -r WIDTH HEIGHT X Y <<<"$geometry"
if [ "$mode" = fullscreen ]; then
  xdotool mousemove $((X + WIDTH / 2 + 1)) $((Y + 10)) mousemove $((X + WIDTH / 2)) $((Y + 10)) key Return
else
  # The middle of SDL's three buttons: No.
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 28)) click 1
fi

sleep $((warmup + seconds + 1))
top_window '"io.github.vestigon.Vestigon"' >/dev/null  # the display, by its window class
xdotool mousemove 100 100 key Escape
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
wait "$program_pid" && status=0 || status=$?
program_pid=
echo "mode $mode, exit code $status"
cat "$work/presents"

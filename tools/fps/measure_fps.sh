#!/usr/bin/env bash
# measure_fps.sh -- frames per second, frame-interval p99, the program's and the X server's CPU
# under Xvfb: the program with OpenGL forced, the program as it decides, and the two floors
# (fps_floor gl|surface), side by side on each screen; and the time from the question's answer
# to the first picture.
#   tools/fps/measure_fps.sh [build-dir] [seconds] [all|window|1920x1080|maximised1920x1080|3840x2160]
# A window is measured on a 640x480 screen (answer No), full screen on the larger ones (Yes); a
# maximised window (maximisedWxH) is answered No on a WxH screen and then made the screen's size
# at its corner, as a window manager maximises it (none runs here). The floors of a maximised
# window are the full screen's of the same size, measured with it when listed.
# Presents are counted by a preloaded library; the programs themselves print nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
seconds=${2:-10}
screens=${3:-all}
warmup=2
repeats=3  # more runs per path for the answer-to-picture time, besides the measured one
[ "$screens" = all ] && screens="window 1920x1080 maximised1920x1080 3840x2160"

program=$build/vestigon
floor=$build/tools/fps/fps_floor
counter=$PWD/$build/tests/harness/libpresent_counter.so
for file in "$program" "$floor" "$counter"; do
  [ -e "$file" ] || { echo "build first: $file is missing" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=
run_pid=
cleanup() {
  [ -n "$run_pid" ] && kill -9 -- "-$run_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# An Xvfb of this size on a free display (it writes the number to stdout); sets DISPLAY.
# VESTIGON_XVFB_ARGS adds to its arguments, e.g. "-extension GLX" for a server without OpenGL.
start_xvfb() {  # WxH
  # shellcheck disable=SC2086
  Xvfb -displayfd 1 -screen 0 "${1}x24" -nolisten tcp ${VESTIGON_XVFB_ARGS:-} >"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -n1 "$work/display")
  : >"$work/display"
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

# The geometry words "W H X Y" of the first top-level window whose xwininfo line matches.
top_window() {  # grep pattern
  local line
  for _ in $(seq 50); do
    line=$(xwininfo -root -tree | grep -E "$1" | head -n1 | grep -oE '[0-9]+x[0-9]+\+[0-9]+\+[0-9]+') &&
      [ -n "$line" ] && { tr 'x+' '  ' <<<"$line"; return 0; }
    sleep 0.1
  done
  return 1
}

# Answers the question box (captioned "Vestigon", no window class): Yes by its default key with
# the pointer over the box, No by a click on the middle of its three buttons.
answer_question() {  # yes|no
  local w h x y
  read -r w h x y < <(top_window '"Vestigon": \(\)') || return 1
  if [ "$1" = yes ]; then
    xdotool mousemove $((x + w / 2 + 1)) $((y + 10)) mousemove $((x + w / 2)) $((y + 10)) key Return
  else
    xdotool mousemove $((x + w / 2)) $((y + h - 28)) click 1
  fi
}

# One run on a fresh X server: answers, waits out the warm-up and the span (none: only until
# the first pictures are shown), ends it with Escape. Leaves the counter's log in $work/<name>.log.
measure() {  # name screen span command...
  local name=$1 screen=$2 span=$3 size=640x480 answer=no maximise=
  shift 3
  case $screen in
    window) ;;
    maximised*) size=${screen#maximised} maximise=$size ;;
    *) size=$screen answer=yes ;;
  esac
  start_xvfb "$size"
  # Its own process group, so the question box's helper process goes with it.
  setsid env LD_PRELOAD="$counter" VESTIGON_PRESENT_LOG="$work/$name.log" VESTIGON_MEASURE="$warmup,$span" \
    VESTIGON_XSERVER_PID="$xvfb_pid" "$@" &
  run_pid=$!
  if answer_question "$answer"; then
    if [ -n "$maximise" ]; then  # within the warm-up
      local id
      id=$(xdotool search --sync --onlyvisible --class '^io\.github\.vestigon\.Vestigon$' | head -n1)
      xdotool windowsize "$id" "${maximise%x*}" "${maximise#*x}" windowmove "$id" 0 0
    fi
    if [ "$span" = 0 ]; then sleep 1.5; else sleep $((warmup + span + 1)); fi
    top_window '"io.github.vestigon.Vestigon"' >/dev/null || true  # the display, by its window class
    xdotool mousemove 100 100 key Escape
    for _ in $(seq 50); do kill -0 "$run_pid" 2>/dev/null || break; sleep 0.1; done
  else
    echo "$name: no question box" >&2
  fi
  kill -9 -- "-$run_pid" 2>/dev/null || true
  wait "$run_pid" 2>/dev/null || true
  run_pid=
  stop_xvfb
}

value() {  # key log -> its number, or "-"
  local v
  v=$(awk -v k="$1" '$1 == k { print $2 }' "$2" 2>/dev/null)
  echo "${v:--}"
}

percent() {  # fractions of a core, summed -> % of one core, or "-"
  awk 'BEGIN { for (i = 1; i < ARGC; ++i) { if (ARGV[i] == "-") { print "-"; exit } sum += ARGV[i] } printf "%.1f", sum * 100 }' "$@"
}

# One table row; CPU in % of one core, and program + X server against the surface floor's.
row() {  # screen variant name floor-name
  local log=$work/$3.log floor=$work/$4.log
  local cpu xcpu sum floor_sum
  cpu=$(value cpu "$log") xcpu=$(value xserver_cpu "$log")
  sum=$(percent "$cpu" "$xcpu") floor_sum=$(percent "$(value cpu "$floor")" "$(value xserver_cpu "$floor")")
  printf '%-10s %-22s %8s %8s %8s %8s %8s %8s\n' "$1" "$2" "$(value fps "$log")" "$(value interval_ms_p99 "$log")" \
    "$(percent "$cpu")" "$(percent "$xcpu")" "$sum" \
    "$(awk -v s="$sum" -v f="$floor_sum" 'BEGIN { if (s == "-" || f == "-" || f == 0) print "-"; else printf "%.2f", s / f }')"
}

# Milliseconds from the question box's return to the first picture over the runs of one path:
# median, then the range.
answer_times() {  # screen path
  local times
  times=$(for log in "$work/$1-$2.log" "$work/$1-$2-answer"*.log; do value answer_to_picture_ms "$log"; done |
    grep -v -- - | sort -n)
  [ -n "$times" ] || { echo "-"; return; }
  awk '{ t[NR] = $1 } END { printf "%.1f (%.1f-%.1f)", NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2, t[1], t[NR] }' <<<"$times"
}

echo "load before: $(uptime)"
for screen in $screens; do
  echo "measuring $screen ..." >&2
  measure "$screen-gl" "$screen" "$seconds" env SDL_FRAMEBUFFER_ACCELERATION=1 "$program"
  measure "$screen-default" "$screen" "$seconds" "$program"
  if [ "${screen#maximised}" = "$screen" ]; then
    measure "$screen-floor-gl" "$screen" "$seconds" "$floor" gl
    measure "$screen-floor-surface" "$screen" "$seconds" "$floor" surface
  fi
  # Alternating, so a change in the machine's load falls on both paths alike.
  for i in $(seq "$repeats"); do
    measure "$screen-gl-answer$i" "$screen" 0 env SDL_FRAMEBUFFER_ACCELERATION=1 "$program"
    measure "$screen-default-answer$i" "$screen" 0 "$program"
  done
done
echo "load after:  $(uptime)"
echo
printf '%-10s %-22s %8s %8s %8s %8s %8s %8s\n' screen variant frames/s "p99 ms" "prog %" "X %" "sum %" "/floor"
for screen in $screens; do
  floors=${screen#maximised}  # a maximised window's are the full screen's
  row "$screen" "program, OpenGL forced" "$screen-gl" "$floors-floor-surface"
  row "$screen" "program, as it decides" "$screen-default" "$floors-floor-surface"
  [ "$floors" = "$screen" ] || continue
  row "$screen" "floor, OpenGL clear" "$screen-floor-gl" "$screen-floor-surface"
  row "$screen" "floor, surface copy" "$screen-floor-surface" "$screen-floor-surface"
done
echo
echo "CPU in % of one core over ${seconds} s after ${warmup} s; /floor: program + X server against the"
echo "surface floor's."
echo
echo "The question box's return to the first picture handed to the X server (its present returned),"
echo "ms: median (range) of $((repeats + 1)) runs"
printf '%-10s %-22s %-22s\n' screen "OpenGL forced" "as it decides"
for screen in $screens; do
  printf '%-10s %-22s %-22s\n' "$screen" "$(answer_times "$screen" gl)" "$(answer_times "$screen" default)"
done

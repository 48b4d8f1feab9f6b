#!/usr/bin/env bash
# flaky.sh REGEX N -- runs each built ci test matching REGEX until it fails or N times, with a
# busy loop at the lowest priority on every core beside it, and prints each test's runs and
# failures: a race that an idle machine hides shows up here. VESTIGON_FLAKY_BUILD: the build
# folder (build/ci by default); VESTIGON_FLAKY_LOAD=0: no busy loops, the machine as it is;
# VESTIGON_FLAKY_JOBS: tests run at once (1 by default).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 2 ] || ! [[ $2 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: tools/flaky.sh REGEX N (N runs at most of each test matching REGEX)" >&2
  exit 2
fi
regex=$1
runs=$2
build=${VESTIGON_FLAKY_BUILD:-build/ci}
jobs=${VESTIGON_FLAKY_JOBS:-1}
[ -f "$build/CTestTestfile.cmake" ] || { echo "flaky: $build holds no configured tests" >&2; exit 2; }

mapfile -t tests < <(ctest --test-dir "$build" -N -R "$regex" | sed -n 's/^ *Test *#[0-9]*: //p')
[ ${#tests[@]} -gt 0 ] || { echo "flaky: no test in $build matches $regex" >&2; exit 2; }

# The load: one loop a core, each stopped by its own id however this script ends. At nice 19 the
# tests still get the cores they ask for, only later: a test bound to real time must still pass.
load=()
stop_load() {
  [ ${#load[@]} -eq 0 ] || kill "${load[@]}" 2>/dev/null || true
  load=()
}
trap stop_load EXIT
trap 'stop_load; exit 130' INT TERM
if [ "${VESTIGON_FLAKY_LOAD:-1}" != 0 ]; then
  for _ in $(seq "$(nproc)"); do
    nice -n 19 bash -c 'while :; do :; done' &
    load+=($!)
  done
fi
echo "flaky: ${#tests[@]} tests, up to $runs runs each, $jobs at once, in $build," \
  "$([ ${#load[@]} -gt 0 ] && echo "${#load[@]} cores kept busy" || echo "no load of its own")"

# ctest repeats each test on its own until it fails; each run gives one result line:
# "12/40 Test #12: name ....   Passed    3.20 sec" (or ***Failed, ***Timeout, ***Exception...).
log=$(mktemp "${TMPDIR:-/tmp}/flaky.XXXXXX")
start=$SECONDS
ctest --test-dir "$build" -R "$regex" -j "$jobs" --repeat "until-fail:$runs" --output-on-failure >"$log" 2>&1 || true
stop_load

failed=0
echo "flaky: after $((SECONDS - start)) s; each failing run's output is in $log"
for name in "${tests[@]}"; do
  results=$(grep -E "Test +#[0-9]+: ${name//./\\.} \.+" "$log" || true)
  done_runs=$(grep -c . <<<"$results" || true)
  failures=$(grep -c '\*\*\*' <<<"$results" || true)
  if [ "$failures" -eq 0 ] && [ "$done_runs" -eq "$runs" ]; then
    echo "  $name: $done_runs of $runs passed"
  else
    echo "  $name: FAILED: $failures failed of $done_runs runs ($runs asked)"
    failed=$((failed + 1))
  fi
done
[ "$failed" -eq 0 ] || { echo "flaky: $failed of ${#tests[@]} tests failed"; exit 1; }
rm -f "$log"

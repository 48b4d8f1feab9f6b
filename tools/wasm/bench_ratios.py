#!/usr/bin/env python3
"""bench_ratios.py -- the view and canvas benchmarks natively and in their WebAssembly builds
under Node.js, run one after the other in one go, as one table of times per iteration and their
ratios to native.

    bench_ratios.py NATIVE_DIR WASM_DIR WASM_SIMD_DIR [--repetitions N]

Each DIR holds canvas_bench and view_bench (native) or canvas_bench.js and view_bench.js. A
benchmark's time is wall-clock time, the fastest of the repetitions: under Node.js the process's
CPU clock is the wall clock, and the fastest run is the one the machine's other work disturbed
least. The load is printed before and after, since figures from a busy machine say little.
"""
import argparse
import json
import os
import subprocess
import sys

PROGRAMS = ("view_bench", "canvas_bench")


def run(command, repetitions):
    """The fastest wall-clock time per iteration of each benchmark, in microseconds, by name."""
    args = command + ["--benchmark_format=json", f"--benchmark_repetitions={repetitions}"]
    done = subprocess.run(args, check=True, capture_output=True, text=True)
    # Node.js may print its own lines before the program's; the report starts at the first brace.
    report = json.loads(done.stdout[done.stdout.index("{"):])
    times = {}
    for entry in report["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[entry["time_unit"]]
        time = entry["real_time"] * scale
        name = entry["run_name"]
        times[name] = min(time, times.get(name, time))
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("native")
    parser.add_argument("wasm")
    parser.add_argument("wasm_simd")
    parser.add_argument("--repetitions", type=int, default=5)
    options = parser.parse_args()
    node = ["node", "--no-experimental-fetch"]
    print(f"load before: {os.getloadavg()[0]:.2f}")
    rows = []
    for program in PROGRAMS:
        native = run([os.path.join(options.native, program)], options.repetitions)
        wasm = run(node + [os.path.join(options.wasm, program + ".js")], options.repetitions)
        simd = run(node + [os.path.join(options.wasm_simd, program + ".js")], options.repetitions)
        for name, time in native.items():
            rows.append((program, name, time, wasm.get(name), simd.get(name)))
    print(f"load after: {os.getloadavg()[0]:.2f}")

    def ratio(value, base):
        return f"{value / base:5.2f}" if value is not None and base > 0 else "    -"

    print(f"{'benchmark':<42} {'native us':>10} {'wasm us':>10} {'simd us':>10} {'wasm/n':>7} {'simd/n':>7}")
    for program, name, time, wasm, simd in rows:
        fmt = lambda v: f"{v:10.2f}" if v is not None else f"{'-':>10}"
        print(f"{program + ':' + name:<42} {time:10.2f} {fmt(wasm)} {fmt(simd)} "
              f"{ratio(wasm, time):>7} {ratio(simd, time):>7}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

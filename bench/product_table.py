#!/usr/bin/env python3
"""Runs the product and division benchmarks in one go, pinned to one core,
and prints the performance table of the README (medians, lumval / peer).

    python3 bench/product_table.py BUILD_DIR [CORE] [REPETITIONS]
"""
import json
import subprocess
import sys

SIZES = [128, 512, 719, 720, 1022]
RUNS = [  # program, benchmark names
    ("mul_bench", ["mul", "mpfr_mul"]),
    ("array_mul_bench", ["array_mul", "mpn_mul_n"]),
    ("div_bench", ["BM_float_div", "BM_mpfr_div", "BM_mpn_tdiv_qr"]),
]


def medians(build, core, reps):
    out = {}
    sizes = "|".join(str(n) for n in SIZES)
    for program, names in RUNS:
        pattern = "^(%s)/(%s)$" % ("|".join(names), sizes)
        cmd = ["taskset", "-c", str(core), "%s/bench/%s" % (build, program),
               "--benchmark_filter=" + pattern, "--benchmark_repetitions=%d" % reps,
               "--benchmark_enable_random_interleaving=true",
               "--benchmark_report_aggregates_only=true", "--benchmark_format=json"]
        data = json.loads(subprocess.run(cmd, check=True, capture_output=True, text=True).stdout)
        for b in data["benchmarks"]:
            if b.get("aggregate_name") == "median":
                name, n = b["run_name"].split("/")
                out[(name, int(n))] = b["real_time"]  # ns
    return out


def main():
    build = sys.argv[1]
    core = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    reps = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    t = medians(build, core, reps)
    us = lambda ns: ("%.1f µs" % (ns / 1e3)) if ns < 1e4 else ("%.0f µs" % (ns / 1e3))
    print("| n | mul | mpfr_mul | ratio | mpn_mul_n | ratio | array_mul | ratio to mpn_mul_n "
          "| div | mpfr_div | ratio | mpn_tdiv_qr | ratio |")
    print("|" + "---|" * 13)
    for n in SIZES:
        mul, mm, mn = t[("mul", n)], t[("mpfr_mul", n)], t[("mpn_mul_n", n)]
        am = t[("array_mul", n)]
        dv, md, mt = t[("BM_float_div", n)], t[("BM_mpfr_div", n)], t[("BM_mpn_tdiv_qr", n)]
        print("| %d | %s | %s | %.2f | %s | %.2f | %s | %.2f | %s | %s | %.2f | %s | %.2f |" % (
            n, us(mul), us(mm), mul / mm, us(mn), mul / mn, us(am), am / mn,
            us(dv), us(md), dv / md, us(mt), dv / mt))


if __name__ == "__main__":
    main()

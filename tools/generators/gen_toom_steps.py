#!/usr/bin/env python3
"""Writes kernels/products/toom_steps.h: the interpolation of Toom-6 and Toom-8, as a
list of exact operations on the point values, derived from the points.

    python3 tools/generators/gen_toom_steps.py           # rewrite the file
    python3 tools/generators/gen_toom_steps.py --check   # exit 1 when it is stale

Toom-r splits each operand into r pieces and the product polynomial has
N = 2r - 1 coefficients w0 .. w(N-1). Besides 0 and infinity (w0 and w(N-1)
directly) it is evaluated at pairs of points +-a and at one more point c,
each a power of two 2^e. A negative e stands for 2^-e with the value scaled
to an integer: the operands' pieces are weighted 2^(-e (r-1-i)), the
product's coefficients 2^(-e (N-1-i)).

The product of the values at +a and -a go into two rows, which one pass turns
into their sum and difference: twice the even and twice the odd part. Every
row is then an integer combination of the w's, and the steps below turn the
rows into single coefficients by
    div    row /= d (exact; d a power of two times an odd number; -1 negates)
    low    row -= c * w0 or c * w(N-1) (the value at 0 or infinity)
    mul    row *= c
    submul row -= c * other row
choosing at each column the pivot row that divides the most others, and
dividing a row by the common factor of its coefficients (exact, as the row
is that combination of integers) after each step or, in the lazy form, once
it is next a pivot or grows large. Of the single points, both forms and a
number of pivot orders, the list with the fewest passes by a rough cost of
each step is kept. The script checks every step on random coefficients with
Python's integers, and that no row ever exceeds 2^126 times the largest
coefficient (the rows have 128 bits above the pieces' products, one of them
the sign).
"""

import random
import sys
from math import gcd
from pathlib import Path

OUT = Path(__file__).resolve().parents[2] / "kernels" / "products" / "toom_steps.h"

# r: (exponents of the pairs, exponents tried for the single point)
PLANS = {6: ([0, 1, -1, 2], [-2, 3, -3]), 8: ([0, 1, -1, 2, -2, 3], [-3, 4, -4])}


def weights(r, e):
    n = 2 * r - 1
    return [2 ** (e * i) if e >= 0 else 2 ** (-e * (n - 1 - i)) for i in range(n)]


def first_rows(r, pairs, single):
    n = 2 * r - 1
    rows = []
    for e in pairs:
        c = weights(r, e)
        rows.append([2 * c[i] if i % 2 == 0 else 0 for i in range(n)])
        rows.append([2 * c[i] if i % 2 == 1 else 0 for i in range(n)])
    rows.append(weights(r, single))
    return rows


def derive(r, pairs, single, rng=None, lazy=False):
    n = 2 * r - 1
    rows = first_rows(r, pairs, single)
    steps = []
    bound = [min(i, n - 1 - i) + 1 for i in range(n)]  # w_i < bound_i * 2^(128k)

    def size(i):
        return sum(abs(c) * b for c, b in zip(rows[i], bound))

    def content(row):
        g = 0
        for c in row:
            g = gcd(g, c)
        return g

    def reduce(i):
        g = content(rows[i])
        if g > 1:
            rows[i] = [c // g for c in rows[i]]
            steps.append(("div", i, 0, g))

    def settle(i):
        # a lazy row is divided once it grows large, else with its next division
        if not lazy or size(i) >= 2**90 or max(abs(c) for c in rows[i]) >= 2**40:
            reduce(i)

    for i in range(len(rows)):
        for w, which in ((0, 0), (n - 1, 1)):
            if rows[i][w]:
                steps.append(("low", i, which, rows[i][w]))
                rows[i][w] = 0
        settle(i)
    pivots = {}
    remaining = set(range(1, n - 1))
    while remaining:
        best = None
        for col in sorted(remaining):
            for i in range(len(rows)):
                if i in pivots.values() or rows[i][col] == 0:
                    continue
                p = abs(rows[i][col]) // content(rows[i])
                misses = sum(1 for j in range(len(rows)) if j != i and rows[j][col] % p)
                key = (misses, p, sum(1 for c in rows[i] if c), rng.random() if rng else 0)
                if best is None or key < best[0]:
                    best = (key, col, i)
        _, col, p = best
        remaining.discard(col)
        pivots[col] = p
        reduce(p)
        pc = rows[p][col]
        for j in range(len(rows)):
            if j == p or rows[j][col] == 0:
                continue
            c = rows[j][col]
            if c % pc == 0:
                m = c // pc
            else:
                g = gcd(c, pc)
                a, m = abs(pc) // g, c // g * (1 if pc > 0 else -1)
                steps.append(("mul", j, 0, a))
                rows[j] = [a * x for x in rows[j]]
                assert size(j) < 2**126
            assert 0 < abs(m) < 2**63
            steps.append(("submul", j, p, m))
            rows[j] = [x - m * y for x, y in zip(rows[j], rows[p])]
            assert size(j) < 2**126
            settle(j)
    where = [0] * n
    for col, p in pivots.items():
        c = rows[p][col]
        if c != 1:
            steps.append(("div", p, 0, c))
        where[col] = p
    # a division right after another of the same row joins it
    merged = []
    for st in steps:
        if merged and st[0] == "div" and merged[-1][0] == "div" and merged[-1][1] == st[1]:
            merged[-1] = ("div", st[1], 0, merged[-1][3] * st[3])
        else:
            merged.append(st)
    steps = merged
    for kind, _, _, c in steps:
        assert 0 < abs(c) < 2**63 and (kind == "submul" or c > 0 or kind == "div")
    return steps, where


def odd_part(d):
    d = abs(d)
    return d // (d & -d)


# Rough cost of a step in passes over a row: the word loops of toom.h.
def cost(steps):
    total = 0.0
    for kind, _, _, c in steps:
        if kind == "div":
            o = odd_part(c)
            total += (1.0 if c < 0 else 0) + (0.8 if o != abs(c) else 0)
            total += 0 if o == 1 else 1.3 if (2**64 - 1) % o == 0 else 4.0
        elif kind == "low":
            total += 0.8
        elif kind == "mul":
            total += 1.3
        else:
            total += 1.0 if abs(c) == 1 else 1.5
    return total


# The cheapest plan over the single points and pivot orders tried.
def best_plan(r, pairs, singles, trials=100):
    best = None
    for single in singles:
        for lazy in (False, True):
            for seed in range(trials):
                steps, where = derive(r, pairs, single, random.Random(seed) if seed else None, lazy)
                c = cost(steps)
                if best is None or c < best[0]:
                    best = (c, single, steps, where)
    return best


def simulate(r, pairs, single, steps, where):
    n = 2 * r - 1
    rng = random.Random(r)
    for _ in range(300):
        w = [rng.randrange(2 ** rng.choice([1, 8, 64, 300])) for _ in range(n)]
        rows = [sum(c * x for c, x in zip(row, w)) for row in first_rows(r, pairs, single)]
        for kind, i, j, c in steps:
            if kind == "div":
                assert rows[i] % c == 0
                rows[i] //= c
            elif kind == "low":
                rows[i] -= c * w[0 if j == 0 else n - 1]
            elif kind == "mul":
                rows[i] *= c
            else:
                rows[i] -= c * rows[j]
        assert all(rows[where[i]] == w[i] for i in range(1, n - 1))


def render():
    out = [
        "// The interpolation steps of Toom-6 and Toom-8 (toom.h): written by",
        "// tools/generators/gen_toom_steps.py, which derives them from the points",
        "// and checks them. Do not edit.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace lumval::detail::toom {",
        "",
        "enum class Op : std::uint8_t { kDiv, kLow, kMul, kSubMul };",
        "",
        "// row = row / c, row -= c * (w0 if src is 0, else the top coefficient),",
        "// row *= c, row -= c * rows[src].",
        "struct Step {",
        "  Op op;",
        "  std::uint8_t row, src;",
        "  std::int64_t c;",
        "};",
        "",
        "// The plan of Toom-r: the exponents e of the pairs of points +-2^e and",
        "// of the single point (a negative e for 2^e scaled to integers), the",
        "// steps, and the row that ends holding each coefficient.",
        "template <int R>",
        "struct Plan;",
    ]
    ops = {"div": "Op::kDiv", "low": "Op::kLow", "mul": "Op::kMul", "submul": "Op::kSubMul"}
    for r, (pairs, singles) in PLANS.items():
        price, single, steps, where = best_plan(r, pairs, singles)
        simulate(r, pairs, single, steps, where)
        print(f"Toom-{r}: single point exponent {single}, {len(steps)} steps, cost {price:.1f}", file=sys.stderr)
        out += [
            "",
            "template <>",
            f"struct Plan<{r}> {{",
            f"  static constexpr int kPairs[] = {{{', '.join(map(str, pairs))}}};",
            f"  static constexpr int kSingle = {single};",
            "  static constexpr Step kSteps[] = {",
        ]
        for kind, i, j, c in steps:
            out.append(f"      {{{ops[kind]}, {i}, {j}, {c}}},")
        out += [
            "  };",
            f"  static constexpr int kRowOf[] = {{{', '.join(map(str, where))}}};",
            "};",
        ]
    out += ["", "}  // namespace lumval::detail::toom", ""]
    return "\n".join(out)


def main():
    text = render()
    if "--check" in sys.argv[1:]:
        if OUT.read_text() != text:
            print(f"{OUT} is stale: run {sys.argv[0]}")
            return 1
        return 0
    OUT.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

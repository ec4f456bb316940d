#!/usr/bin/env python3
"""Writes fortran/fortran_func.cpp: the Fortran entries of the library's
routines, from the table below.

    python3 tools/generators/gen_fortran_entries.py           # rewrite the file
    python3 tools/generators/gen_fortran_entries.py --check   # exit 1 when it is stale

Each row names a routine (its stem), the routine the entries lead to, and the
arguments of the Fortran entries in their order, each as name:kind:

    num    number, fixed-point array, work array or reciprocal table, written
    cnum   the same, only read
    i64    signed 64-bit integer by reference, read at 64 bits
    u64    unsigned 64-bit integer by reference
    outer  precision or row width by reference, read at the width of the
           routines outside the arithmetic core (32 bits in the Windows flavour)
    f64    double by reference
    ref    address passed on as it is (first_nonzero, an integer result)
    text   NUL-terminated input text
    out    character storage written by the routine

The f77 entry passes numbers on as they come and loads every scalar; the f90
entry takes every number through a cell and loads it as well.
"""

import sys
from pathlib import Path

BOTH = ("f77", "f90")
F77 = ("f77",)

CORE3 = "c:num a:cnum b:cnum n:i64"
FUNCTION = "r:num x:cnum n:outer work:num"
SERIES = "r:num x:cnum n:outer work:num table:num"


def row(stem, args, forms=BOTH, via=None, order=None):
    """via: the routine called when it is not the stem; order: its argument
    order when it is not the Fortran one."""
    return dict(stem=stem, args=[tuple(a.split(":")) for a in args.split()], forms=forms,
                via=via or stem, order=order.split() if order else None)


INTRINSIC = "lumval::fortran::float_"

TABLE = [
    # arithmetic core: every integer read at 64 bits
    row("morvel_float_add", CORE3),
    row("morvel_float_sub", CORE3),
    row("morvel_float_mul", CORE3),
    row("morvel_float_mul_h", CORE3),
    row("morvel_float_mul_k", CORE3),
    row("morvel_float_div", CORE3),
    row("morvel_float_imul", "c:num a:cnum k:i64 n:i64"),
    row("morvel_float_idiv", "c:num a:cnum k:i64 n:i64"),
    row("morvel_float_ltolv", "c:num v:i64 n:i64"),
    row("morvel_float_ulong", "c:num v:u64 n:i64"),
    row("morvel_float_lt", "a:cnum b:cnum n:i64"),
    row("morvel_float_round_near", "c:num g:u64 n:i64"),
    row("morvel_float_round_plus", "c:num g:u64 n:i64"),
    row("morvel_float_round_minus", "c:num g:u64 n:i64"),
    row("morvel_float_round_chop", "c:num g:u64 n:i64"),
    row("morvel_array_add", CORE3, F77),
    row("morvel_array_sub", CORE3, F77),
    row("morvel_array_mul", CORE3, F77),
    row("morvel_array_mul_h", CORE3, F77),
    row("morvel_array_mul_k", CORE3, F77),
    row("morvel_array_imul", "c:num a:cnum m:u64 n:i64", F77),
    row("morvel_array_idiv", "q:num a:cnum d:u64 n:i64 first_nonzero:ref", F77),
    # conversions: the result first
    row("morvel_float_etolv", "r:num text:text n:outer", order="text r n"),
    row("morvel_float_ctolv", "r:num name:text n:outer", order="name r n"),
    row("morvel_float_dtolv", "r:num d:f64 n:outer", order="d r n"),
    row("morvel_float_lvtod", "x:cnum"),
    # elementary functions: work arrays and reciprocal tables like numbers
    row("morvel_float_sqrt", FUNCTION),
    row("morvel_float_exp", FUNCTION),
    row("morvel_float_sin", FUNCTION),
    row("morvel_float_cos", FUNCTION),
    row("morvel_float_asin", FUNCTION),
    row("morvel_float_ceil", FUNCTION),
    row("morvel_float_floor", FUNCTION),
    row("morvel_float_log", SERIES),
    row("morvel_float_atan", SERIES),
    row("morvel_float_pow", "r:num x:cnum y:cnum n:outer work:num table:num"),
    row("morvel_float_pow_long", "r:num x:cnum e:i64 n:outer work:num"),
    row("morvel_float_fmod", "r:num x:cnum y:cnum n:outer work:num"),
    row("morvel_float_modf", "x:cnum ip:num fp:num n:outer"),
    row("morvel_init_reciprocal_table", "table:num w:outer"),
    # formatted output and the intrinsics of the number type
    row("morvel_float_fortran_format", "out:out instruction:text x:cnum n:i64 len:i64"),
    row("morvel_float_fabs", "r:num x:cnum n:outer", via=INTRINSIC + "fabs"),
    row("morvel_float_sign", "r:num a:cnum b:cnum n:outer", via=INTRINSIC + "sign"),
    row("morvel_float_exponent", "e:ref x:cnum", via=INTRINSIC + "exponent"),
    row("morvel_float_fraction", "r:num x:cnum n:outer", via=INTRINSIC + "fraction"),
    row("morvel_float_nearest", "r:num x:cnum s:cnum n:outer", via=INTRINSIC + "nearest"),
    row("morvel_float_set_exponent", "r:num x:cnum i:i64 n:outer", via=INTRINSIC + "set_exponent"),
]

# Entries that read no argument and return at once, as their routine does.
READS_NOTHING = {"morvel_float_round_chop"}

# The f77 entry of the unsigned conversion carries no form tag.
F77_NAME = {"morvel_float_ulong": "morvel_float_ulong_"}

TYPES = {
    "num": ("uint64_t *", "uint64_t *const *"),
    "cnum": ("const uint64_t *", "const uint64_t *const *"),
    "i64": ("const int64_t *",) * 2,
    "u64": ("const uint64_t *",) * 2,
    "outer": ("const int64_t *",) * 2,
    "f64": ("const double *",) * 2,
    "ref": ("int64_t *",) * 2,
    "text": ("const char *",) * 2,
    "out": ("char *",) * 2,
}

HEADER = """\
// The Fortran entries of the library's routines: for each routine an f77
// entry (numbers, arrays, work arrays and reciprocal tables by the address of
// their words) and an f90 entry (the same through a cell holding that
// address), both with every scalar by reference, each under one- and
// two-underscore names. Each entry loads what its form passes by reference
// and hands over to the routine, returning its result unchanged.
//
// Generated by tools/generators/gen_fortran_entries.py from its table: do
// not edit.
#include "fortran/fortran.h"

using lumval::fortran::load_outer;
using lumval::fortran::result_of;
"""


def load(name, kind, form):
    if kind in ("num", "cnum"):
        return "*" + name if form == "f90" else name
    if kind in ("i64", "u64", "f64"):
        return "*" + name
    if kind == "outer":
        return "load_outer(%s)" % name
    return name


def entry(r, form):
    stem, args = r["stem"], r["args"]
    name = F77_NAME.get(stem, stem + "_f77_") if form == "f77" else stem + "_f90_"
    params = "(%s)" % ", ".join("%s%s" % (TYPES[k][form == "f90"], n) for n, k in args)
    names = "(%s)" % ", ".join(n for n, _ in args)
    if stem in READS_NOTHING:
        text = "extern \"C\" LUMVAL_API void %s%s {}\n" % (name, params)
    else:
        kinds = dict(args)
        call = ", ".join(load(n, kinds[n], form) for n in (r["order"] or [n for n, _ in args]))
        text = ("extern \"C\" LUMVAL_API decltype(result_of(%s)) %s%s {\n"
                "  return %s(%s);\n}\n") % (r["via"], name, params, r["via"], call)
    return text + "LUMVAL_FORTRAN_ALIAS(%s_, %s, %s, %s)\n" % (name, name, params, names)


def generate():
    out = [HEADER]
    for r in TABLE:
        out.append("\n// %s\n" % r["stem"])
        out.extend(entry(r, form) for form in r["forms"])
    return "".join(out)


def main():
    target = Path(__file__).resolve().parents[2] / "fortran" / "fortran_func.cpp"
    text = generate()
    if "--check" in sys.argv[1:]:
        if not target.exists() or target.read_text() != text:
            print("%s is stale: run tools/generators/gen_fortran_entries.py" % target, file=sys.stderr)
            return 1
        return 0
    target.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env bash
# The Fortran names that the shared library exports: every entry of every
# routine that Fortran programs call, under both naming conventions, and no
# other name ending in an underscore.
#   symbols.sh <liblumval.so>  or  symbols.sh <lumval.dll> <objdump>
set -euo pipefail
lib=$1

# Routines with an f77 and an f90 entry.
both=(
  morvel_float_add morvel_float_sub morvel_float_div morvel_float_mul morvel_float_mul_h morvel_float_mul_k
  morvel_float_idiv morvel_float_imul morvel_float_ltolv morvel_float_lt
  morvel_float_round_plus morvel_float_round_minus morvel_float_round_near morvel_float_round_chop
  morvel_float_etolv morvel_float_ctolv morvel_float_dtolv morvel_float_lvtod morvel_float_fortran_format
  morvel_float_fabs morvel_float_sign morvel_float_exponent morvel_float_fraction morvel_float_nearest
  morvel_float_set_exponent
  morvel_float_sqrt morvel_float_sin morvel_float_cos morvel_float_exp morvel_float_asin
  morvel_float_ceil morvel_float_floor morvel_float_log morvel_float_atan morvel_float_pow
  morvel_float_pow_long morvel_float_fmod morvel_float_modf morvel_init_reciprocal_table
)
# Fixed-point array kernels: the f77 entry only.
arrays=(
  morvel_array_add morvel_array_sub morvel_array_imul morvel_array_idiv morvel_array_mul
  morvel_array_mul_h morvel_array_mul_k
)

expected=$(
  for s in "${both[@]}"; do printf '%s\n' "${s}_f77_" "${s}_f77__" "${s}_f90_" "${s}_f90__"; done
  for s in "${arrays[@]}"; do printf '%s\n' "${s}_f77_" "${s}_f77__"; done
  # the unsigned conversion's f77 entry has no form tag; the version routine
  # has only its two Fortran names
  printf '%s\n' morvel_float_ulong_ morvel_float_ulong__ morvel_float_ulong_f90_ morvel_float_ulong_f90__
  printf '%s\n' morvel_compiled_date_ morvel_compiled_date__
)
want_count=$(( ${#both[@]} * 4 + ${#arrays[@]} * 2 + 6 ))

if [[ $lib == *.dll ]]; then  # lumval.dll: its export table, read with the objdump given second
  exported=$("$2" -p "$lib" | awk '/\[Ordinal\/Name Pointer\] Table/ { t = 1; next } t && /^[[:space:]]*\[/ { print $NF; next } t { t = 0 }')
else
  exported=$(nm -D --defined-only "$lib" | awk '$2 == "T" { print $3 }')
fi
fortran=$(grep '_$' <<<"$exported" | sort)
status=0
missing=$(comm -23 <(sort <<<"$expected") <(cat <<<"$fortran"))
extra=$(comm -13 <(sort <<<"$expected") <(cat <<<"$fortran"))
if [ -n "$missing" ]; then echo "missing Fortran names:"; echo "$missing"; status=1; fi
if [ -n "$extra" ]; then echo "Fortran names that should not be exported:"; echo "$extra"; status=1; fi
count=$(grep -c . <<<"$fortran" || true)
if [ "$count" -ne "$want_count" ]; then echo "$count Fortran names, expected $want_count"; status=1; fi
for native in morvel_float_fortran_format morvel_version morvel_trim_c_null; do
  grep -qx "$native" <<<"$exported" || { echo "missing native routine $native"; status=1; }
done
[ "$status" = 0 ] && echo "$count Fortran names exported"
exit "$status"

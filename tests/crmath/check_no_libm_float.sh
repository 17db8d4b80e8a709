#!/usr/bin/env bash
# check_no_libm_float.sh NM FILE...
# Fails when a FILE (static library, object or executable) references a
# C-library math function whose result is rounded (not exact): the
# single-precision ones (sinf, cosf, sincosf, tanf, asinf, acosf, atanf,
# expf, powf, logf, sinhf, exp2f, cbrtf, hypotf, atan2f, ...) and their double
# and long double forms (the model computes in single precision; a double
# call on a float may also be narrowed by the compiler to the float
# function, which this check sees as the float symbol). Symbols are compared
# after removing glibc version suffixes (sinf@GLIBC_2.2.5, @@), leading
# underscores and the _finite suffix of old fast-math entry points
# (__sinf_finite). Exact functions (sqrt, fmod, round, fabs, frexp, ...)
# are allowed.
set -u
nm_tool=$1
shift
rounding="sin cos tan asin acos atan atan2 sincos sinh cosh tanh asinh acosh atanh
exp exp2 exp10 expm1 pow pown powr rootn log log2 log10 log1p cbrt hypot erf erfc
lgamma lgamma_r tgamma gamma j0 j1 jn y0 y1 yn sinpi cospi tanpi rsqrt compound"
declare -A banned=()
for base in $rounding; do
  for variant in "$base" "${base}f" "${base}l" "${base}f32" "${base}f64" "${base}f32x" "${base}f64x"; do
    banned[$variant]=1
  done
done
status=0
for file in "$@"; do
  if [ ! -e "$file" ]; then
    echo "missing: $file" >&2
    status=1
    continue
  fi
  symbols=$("$nm_tool" -u "$file" 2>/dev/null | awk 'NF >= 2 && $(NF-1) == "U" {print $NF}' | sort -u)
  if [ -z "$symbols" ] && ! "$nm_tool" -u "$file" >/dev/null 2>&1; then
    echo "nm failed on $file" >&2
    status=1
    continue
  fi
  for symbol in $symbols; do
    name=${symbol%%@*}
    name=${name##_}
    name=${name##_}
    name=${name%_finite}
    if [ -n "${banned[$name]+x}" ]; then
      echo "$file references $symbol (a rounding C-library math function; use model/crmath.h)" >&2
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "no rounding C-library math function referenced in $# files"
exit $status

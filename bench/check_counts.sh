#!/usr/bin/env bash
# Counts the instructions that each benchmark program takes under callgrind and compares them with
# baseline.txt: fails when a program takes more than NUV_COUNT_TOLERANCE percent (default 1) above
# its baseline count, as it does when a fast path quietly stops firing. Counts are steady however
# busy the machine is; this takes one to three minutes.
#
#   bench/check_counts.sh [--update-baseline] [BUILD_DIR]
#
# BUILD_DIR (default build) holds an optimised build; its English edition BUILD_DIR/en/nuv is
# counted. Each program's output must match its Lua version's. --update-baseline rewrites
# baseline.txt with the new counts and the build's compiler and flags, and does not fail.
#
# baseline.txt records the compiler and the compile flags it was counted with. A build made with
# others is still compared, and can still fail, but under a warning that names both: counts move
# with the compiler and its flags, so a failure there may not be nuv's. The baseline is kept for
# the build that .ci/run makes (Debian's g++, the default Release flags); remake it there.
#
# Needs valgrind and lua5.4, installed from Debian's packages if missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

update=0
build=build
for arg in "$@"; do
  case $arg in
    --update-baseline) update=1 ;;
    -*) echo "usage: $0 [--update-baseline] [BUILD_DIR]" >&2; exit 2 ;;
    *) build=$arg ;;
  esac
done
build=$(realpath "$build")
nuv=$build/en/nuv
[[ -x $nuv ]] || { echo "no nuv at $nuv: build first" >&2; exit 1; }
tolerance=${NUV_COUNT_TOLERANCE:-1}
baseline=$here/baseline.txt

missing=()
command -v valgrind >/dev/null || missing+=(valgrind)
command -v lua5.4 >/dev/null || missing+=(lua5.4)
source "$here/install_missing.sh"
install_missing "${missing[@]}"

# The compiler of the build, as CMake found it: "GNU 12.2.0".
build_compiler() {
  local files=("$build"/CMakeFiles/*/CMakeCXXCompiler.cmake)
  [[ -f ${files[0]} ]] || { echo unknown; return; }
  sed -n 's/^set(CMAKE_CXX_COMPILER_\(ID\|VERSION\) "\(.*\)")$/\2/p' "${files[0]}" | paste -sd ' '
}

# The flags that the interpreter's core is compiled with, without the warnings and the include
# folders, which change no instruction: "-O3 -DNDEBUG -flto=auto ... -std=c++20".
build_flags() {
  local line=
  if [[ -f $build/CMakeFiles/nuv_core.dir/flags.make ]]; then
    line=$(sed -n 's/^CXX_FLAGS = //p' "$build/CMakeFiles/nuv_core.dir/flags.make")
  elif [[ -f $build/build.ninja ]]; then
    line=$(awk '/^build CMakeFiles\/nuv_core\.dir\// {core = 1} core && /^  FLAGS = / {
      sub(/^  FLAGS = /, ""); print; exit}' "$build/build.ninja")
  fi
  [[ -n $line ]] || { echo unknown; return; }
  local kept=()
  for flag in $line; do
    [[ $flag == -W* || $flag == -I* ]] || kept+=("$flag")
  done
  echo "${kept[*]}"
}

# The value of a "# NAME: VALUE" line of the baseline.
baseline_field() { sed -n "s/^# $1: //p" "$baseline" 2>/dev/null | head -n 1; }

compiler=$(build_compiler)
flags=$(build_flags)
other_build=
if ((!update)); then
  for field in compiler flags; do
    recorded=$(baseline_field "$field")
    if [[ $recorded != "${!field}" ]]; then
      other_build+="  $field: baseline ${recorded:-(none recorded)}, this build ${!field}"$'\n'
    fi
  done
fi
if [[ -n $other_build ]]; then
  echo "WARNING: this build is not the one the baseline was counted with; counts move with the"
  echo "compiler and its flags, so a difference below may not be nuv's:"
  printf '%s' "$other_build"
fi

# A program is a .nuv file that is an app (a module only serves one), with its Lua version.
programs=()
for file in "$here"/*.nuv; do
  grep -q '^app ' "$file" || continue
  programs+=("$(basename "$file" .nuv)")
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$here"

# One callgrind run per program, two at a time. A run leaves its count, or why it has none, in a
# file: a failing background job must not end the script while the other still runs.
count_one() { # name
  local name=$1
  if ! valgrind --tool=callgrind --callgrind-out-file="$tmp/$name.cg" \
      "$nuv" "$name.nuv" >"$tmp/$name.out" 2>"$tmp/$name.err"; then
    echo "nuv failed under valgrind: $(tail -n 3 "$tmp/$name.err")" >"$tmp/$name.fail"
  elif ! cmp -s "$tmp/$name.out" "$tmp/$name.expected"; then
    echo "printed $(tail -n 1 "$tmp/$name.out"), expected $(tail -n 1 "$tmp/$name.expected")" \
      >"$tmp/$name.fail"
  else
    awk '/^summary:/ {print $2}' "$tmp/$name.cg" >"$tmp/$name.count"
  fi
}
for name in "${programs[@]}"; do
  lua5.4 "$name.lua" >"$tmp/$name.expected"
  if [[ $(tail -n 1 "$tmp/$name.expected") != "checksum "* ]]; then
    echo "FAILED: $name.lua printed no checksum line" >&2
    exit 1
  fi
  count_one "$name" &
  while (($(jobs -rp | wc -l) >= 2)); do wait -n || true; done
done
wait
failed=0
for name in "${programs[@]}"; do
  if [[ -f $tmp/$name.fail ]]; then
    echo "FAILED: $name: $(cat "$tmp/$name.fail")" >&2
    failed=1
  fi
done
((failed == 0)) || exit 1

above=()
below=()
printf '%-10s %16s %16s %9s\n' program baseline now change
for name in "${programs[@]}"; do
  now=$(cat "$tmp/$name.count")
  before=$(awk -v n="$name" '$1 == n {print $2}' "$baseline" 2>/dev/null || true)
  if [[ -n $before ]]; then
    change=$(awk -v a="$before" -v b="$now" 'BEGIN {printf "%+.2f%%", (b - a) * 100 / a}')
    verdict=$(awk -v a="$before" -v b="$now" -v t="$tolerance" \
      'BEGIN {d = (b - a) * 100 / a; print (d > t ? "above" : d < -t ? "below" : "within")}')
    [[ $verdict == above ]] && above+=("$name")
    [[ $verdict == below ]] && below+=("$name")
  else
    before=- change=-
  fi
  printf '%-10s %16s %16s %9s\n' "$name" "$before" "$now" "$change"
  printf '%s %s\n' "$name" "$now" >>"$tmp/counts"
done

if ((update)); then
  {
    echo "# Instructions of each benchmark program under callgrind (bench/check_counts.sh), counted"
    echo "# with the English edition of a build made with this compiler and these compile flags."
    echo "# compiler: $compiler"
    echo "# flags: $flags"
    cat "$tmp/counts"
  } >"$baseline"
  echo "baseline.txt rewritten (compiler: $compiler; flags: $flags)"
  exit 0
fi
if ((${#below[@]})); then
  echo "note: ${below[*]} took more than $tolerance% fewer instructions than the baseline;"
  echo "remake it (--update-baseline) so that later changes are measured from here"
fi
if ((${#above[@]})); then
  echo "FAILED: ${above[*]} took more than $tolerance% more instructions than the baseline" >&2
  [[ -z $other_build ]] || echo "(with another compiler or other flags than the baseline's)" >&2
  exit 1
fi
echo "every count within $tolerance% above the baseline"

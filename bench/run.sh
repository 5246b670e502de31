#!/usr/bin/env bash
# Benchmarks nuv against Python 3 and Lua 5.4 on the programs in this folder.
#
#   bench/run.sh [BUILD_DIR]
#       Checks that the three versions of each program print the same lines, times them with
#       hyperfine, measures their peak memory, prints a table with the geometric means of the
#       time ratios, then runs the scaling cases (scaling.py).
#   bench/run.sh --instructions [--update-baseline] [BUILD_DIR]
#       Counts the instructions of each nuv program with callgrind (steady on a busy machine)
#       and compares them with baseline.txt, or rewrites baseline.txt: check_counts.sh does it.
#
# BUILD_DIR defaults to build; the English edition BUILD_DIR/en/nuv is measured.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

instructions=0
update=0
build=build
for arg in "$@"; do
  case $arg in
    --instructions) instructions=1 ;;
    --update-baseline) update=1 ;;
    -*) echo "usage: $0 [--instructions [--update-baseline]] [BUILD_DIR]" >&2; exit 2 ;;
    *) build=$arg ;;
  esac
done
if ((update && !instructions)); then
  echo "--update-baseline goes with --instructions" >&2
  exit 2
fi
if ((instructions)); then
  options=()
  ((update)) && options+=(--update-baseline)
  exec "$here/check_counts.sh" "${options[@]}" "$build"
fi
nuv=$(realpath "$build/en/nuv")
[[ -x $nuv ]] || { echo "no nuv at $nuv: build first" >&2; exit 1; }

# Debian packages: hyperfine, lua5.4, valgrind, and GNU time (/usr/bin/time, package time).
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v lua5.4 >/dev/null || missing+=(lua5.4)
command -v valgrind >/dev/null || missing+=(valgrind)
[[ -x /usr/bin/time ]] || missing+=(time)
source "$here/install_missing.sh"
install_missing "${missing[@]}"

# The interpreter itself rather than a version manager's wrapper script, whose start-up would
# count against Python; and no bytecode files left beside the programs.
python=$(python3 -c 'import sys; print(sys.executable)')
export PYTHONDONTWRITEBYTECODE=1

# A program is a .nuv file that is an app (a module only serves one) with its two translations.
programs=()
for file in "$here"/*.nuv; do
  grep -q '^app ' "$file" || continue
  name=$(basename "$file" .nuv)
  for ext in py lua; do
    [[ -f $here/$name.$ext ]] || { echo "$name.nuv has no $name.$ext" >&2; exit 1; }
  done
  programs+=("$name")
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$here"

# The last line of a program's output must be its checksum.
check_checksum() { # name file
  if [[ $(tail -n 1 "$2") != "checksum "* ]]; then
    echo "FAILED: $1 printed no checksum line:" >&2
    cat "$2" >&2
    exit 1
  fi
}

# Same output from all three versions, or nothing is timed.
for name in "${programs[@]}"; do
  "$nuv" "$name.nuv" >"$tmp/$name.nuv.out"
  "$python" "$name.py" >"$tmp/$name.py.out"
  lua5.4 "$name.lua" >"$tmp/$name.lua.out"
  check_checksum "$name" "$tmp/$name.nuv.out"
  for lang in py lua; do
    if ! cmp -s "$tmp/$name.nuv.out" "$tmp/$name.$lang.out"; then
      echo "FAILED: $name.nuv and $name.$lang print different lines:" >&2
      diff "$tmp/$name.nuv.out" "$tmp/$name.$lang.out" >&2 || true
      exit 1
    fi
  done
done

# Peak resident memory in KiB: the median of three runs.
peak_rss() { # command...
  local runs=()
  for _ in 1 2 3; do
    /usr/bin/time -f %M -o "$tmp/rss" "$@" >/dev/null
    runs+=("$(tail -n 1 "$tmp/rss")")
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p
}

for name in "${programs[@]}"; do
  echo "timing $name" >&2
  # hyperfine's warnings about outliers on a busy machine are shown only if it fails.
  if ! hyperfine --shell=none --warmup 1 --runs 5 --style none --export-json "$tmp/$name.json" \
      "$nuv $name.nuv" "$python $name.py" "lua5.4 $name.lua" >/dev/null 2>"$tmp/hyperfine.err"; then
    cat "$tmp/hyperfine.err" >&2
    exit 1
  fi
  printf '%s %s %s %s\n' "$name" "$(peak_rss "$nuv" "$name.nuv")" \
    "$(peak_rss "$python" "$name.py")" "$(peak_rss lua5.4 "$name.lua")" >>"$tmp/rss.txt"
done

python3 - "$tmp" "${programs[@]}" <<'EOF'
import json, math, sys
tmp, programs = sys.argv[1], sys.argv[2:]
rss = {line.split()[0]: [int(k) / 1024 for k in line.split()[1:]]
       for line in open(f"{tmp}/rss.txt")}
print(f"{'program':<10} {'nuv s':>7} {'python s':>8} {'lua s':>7} {'nuv/py':>7} {'nuv/lua':>7}"
      f" {'nuv MB':>7} {'py MB':>7} {'lua MB':>7}")
ratios_py, ratios_lua = [], []
for name in programs:
    nuv, py, lua = (r["median"] for r in json.load(open(f"{tmp}/{name}.json"))["results"])
    ratios_py.append(nuv / py)
    ratios_lua.append(nuv / lua)
    print(f"{name:<10} {nuv:>7.3f} {py:>8.3f} {lua:>7.3f} {nuv / py:>7.2f} {nuv / lua:>7.2f}"
          + "".join(f" {mb:>7.1f}" for mb in rss[name]))
geomean = lambda xs: math.exp(sum(map(math.log, xs)) / len(xs))
print(f"{'geomean':<10} {'':>7} {'':>8} {'':>7} {geomean(ratios_py):>7.2f}"
      f" {geomean(ratios_lua):>7.2f}")
EOF
echo
python3 "$here/scaling.py" "$nuv"

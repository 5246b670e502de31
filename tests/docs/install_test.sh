#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses it as a learner would: with the prefix's bin on
# the PATH, runs an installed example with nuv (English) and a Korean one with nuv-ko from the
# examples' own folder, checks an installed exercise with nuv-exercise and nuv-ko-exercise,
# checks examples with nuv-check and nuv-ko-check, and checks that the manual pages and documents
# are in place.
#
#   install_test.sh BUILD_DIR SOURCE_DIR MESSAGES_KO
#
# MESSAGES_KO is the Korean catalogue listing (tests/tools/messages.cpp), for the usage line.
set -uo pipefail

build="$1"
source="$2"
korean_usage="$("$3" usage)" || { echo "cannot read the catalogue listing $3"; exit 2; }
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
failures=0

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1; then
  cat "$prefix/install.log"
  echo "FAIL cmake --install"
  exit 1
fi

for file in bin/nuv bin/nuv-ko bin/nuv-check bin/nuv-ko-check bin/nuv-exercise bin/nuv-ko-exercise; do
  [ -x "$prefix/$file" ] || fail "$file is not installed as a program"
done
for file in share/man/man1/nuv.1.gz share/man/man1/nuv-ko.1.gz share/man/man1/nuv-check.1.gz \
  share/man/man1/nuv-ko-check.1.gz share/doc/nuv/README.md \
  share/doc/nuv/README.ko.md share/doc/nuv/exercises/README.md share/doc/nuv/docs/guide.md \
  share/doc/nuv/docs/guide.ko.md share/doc/nuv/docs/errors.md \
  share/doc/nuv/docs/errors.ko.md; do
  [ -s "$prefix/$file" ] || fail "$file is not installed"
done

# run DIR EXPECTED COMMAND...: run the command in DIR with the installed programs on the PATH.
run() {
  local dir="$1" expected="$2"
  shift 2
  local got
  got="$(cd "$dir" && PATH="$prefix/bin:$PATH" "$@" </dev/null 2>&1)"
  if [ "$got" != "$(cat "$expected")" ]; then
    fail "$* in $dir printed:"
    echo "$got"
  fi
}

examples="$prefix/share/doc/nuv/examples"
run "$examples" "$source/examples/hello.out" nuv hello.nuv
run "$examples/ko" "$source/examples/ko/hello.out" nuv-ko hello.nuv
run "$examples/shop" "$source/examples/shop/shop.out" nuv shop.nuv
# The checkers have nothing to say about the examples.
run "$examples/shop" /dev/null nuv-check shop.nuv
run "$examples/ko/school" /dev/null nuv-ko-check school.nuv

# The installed exercise checkers run the model solutions of an installed exercise, each in its
# own language.
exercises="$prefix/share/doc/nuv/exercises"
for checker in nuv-exercise nuv-ko-exercise; do
  got="$(cd "$exercises" && PATH="$prefix/bin:$PATH" "$checker" 02_hello.exercise </dev/null 2>&1)"
  case "$checker:$got" in
    nuv-exercise:*"The model solution (ko) passes.") ;;
    nuv-ko-exercise:*"모범 답안(ko)이 통과합니다.") ;;
    *) fail "$checker 02_hello.exercise printed: $got" ;;
  esac
done

# The Korean edition speaks Korean: its usage line.
usage="$(PATH="$prefix/bin:$PATH" nuv-ko 2>&1)"
[ "$usage" = "$korean_usage" ] || fail "nuv-ko without a file printed: $usage"

# The manual pages format without warnings where a formatter is at hand.
if command -v groff >/dev/null; then
  for page in nuv.1 nuv-ko.1 nuv-check.1 nuv-ko-check.1; do
    warnings="$(zcat "$prefix/share/man/man1/$page.gz" | groff -k -man -Tutf8 -ww -z 2>&1)"
    [ -z "$warnings" ] || fail "$page: $warnings"
  done
fi

if [ "$failures" -eq 0 ]; then
  echo "installed into a fresh prefix: nuv, nuv-ko, their checkers and exercise checkers run, manual pages and documents in place"
fi
exit $((failures > 0))

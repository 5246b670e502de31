#!/usr/bin/env bash
# The checker's console program: its usage line, its exit status (0 only when it has nothing to
# say), an unreadable file reported as nuv reports it, hints in the edition's language, and
# output that cannot be written.
#
#   console_test.sh NUV_CHECK EDITION
set -uo pipefail

checker="$1"
edition="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# expect STATUS EXPECTED ARGS...: the checker run in the work folder with ARGS prints EXPECTED
# (and nothing on standard error) and exits with STATUS.
expect() {
  local status="$1" expected="$2" got code
  shift 2
  got="$(cd "$work" && "$checker" "$@" 2>"$work/stderr" </dev/null)"
  code=$?
  [ "$got" = "$expected" ] || fail "nuv-check $*: printed [$got], expected [$expected]"
  [ "$code" -eq "$status" ] || fail "nuv-check $*: exit status $code, expected $status"
  [ ! -s "$work/stderr" ] || fail "nuv-check $*: wrote to standard error: $(cat "$work/stderr")"
}

if [ "$edition" = ko ]; then
  usage="사용법: nuv-check 파일이름.nuv"
  missing="에러 helo.nuv: 파일을 열 수 없습니다"
  hint="typo.nuv:3: 힌트: 이 줄보다 앞에서 'scroe' 에 값을 넣는 곳이 없어서 none 입니다 (혹시 'score' 의 오타인가요?)"
else
  usage="usage: nuv-check FILENAME.nuv"
  missing="error helo.nuv: cannot open the file"
  hint="typo.nuv:3: hint: nothing gives 'scroe' a value before this line, so it is none (did you mean 'score'?)"
fi

expect 1 "$usage"
expect 1 "$usage" a.nuv b.nuv
expect 1 "$missing" helo.nuv

printf 'app good:\n    score = 1\n    print score\n' >"$work/good.nuv"
expect 0 "" good.nuv

printf 'app typo:\n    score = 10\n    print scroe\n' >"$work/typo.nuv"
expect 1 "$hint" typo.nuv
# Run from elsewhere, the file keeps the name it has in messages.
mkdir "$work/elsewhere"
got="$(cd "$work/elsewhere" && "$checker" ../typo.nuv)"
[ "$got" = "$hint" ] || fail "nuv-check ../typo.nuv printed [$got]"

# A reader that has gone: the checker ends by itself, with status 1 and no signal.
printf 'app many:\n' >"$work/many.nuv"
for i in $(seq 1 3000); do printf '    print v%d\n' "$i" >>"$work/many.nuv"; done
(cd "$work" && "$checker" many.nuv | head -1 >/dev/null; echo "${PIPESTATUS[0]}" >"$work/status")
[ "$(cat "$work/status")" = 1 ] || fail "nuv-check many.nuv | head -1: exit status $(cat "$work/status")"

if [ "$failures" -eq 0 ]; then
  echo "nuv-check ($edition): usage, exit statuses, unreadable files and hints as expected"
fi
exit $((failures > 0))

#!/usr/bin/env bash
# What the Windows console host does that a program can observe, for both editions under Wine:
# - a clear-screen request runs "cls" through the command processor (COMSPEC) after what was
#   printed before it has been written, and what is printed after it comes after its output;
# - a wait really waits;
# - a program printing for ever stops, with exit status 1, once its reader has gone;
# - an error ends the run with its error line and exit status 1;
# - a device or a folder given as the program is refused at once, without waiting for input;
# - in a console (Wine's, on a pseudo-terminal), UTF-8 output shows as the characters it spells,
#   the screen is cleared, and the console's output code page is set back after a run and after
#   the usage text.
# Usage: console.sh WINE WINDOWS_BUILD MESSAGES_EN MESSAGES_KO
# (the cross build, made with NUV_TESTS=ON, and the catalogue listings of the Linux build, which
# give the messages to look for)
set -u
wine=$1
build=$2
messages_en=$3
messages_ko=$4
programs=$build/tests/windows/programs
fake=$programs/nuv_fake_command_processor.exe
code_page=$programs/nuv_console_code_page.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# Writes the program app NAME with the given body lines to $work/NAME.nuv.
program() {
    local name=$1
    shift
    { echo "app $name:"; printf '    %s\n' "$@"; } >"$work/$name.nuv"
}

program clearing 'print "before"' 'clear' 'print "after"'
program waiting 'wait 1.5' 'print "done"'
program endless 'while true:' '    print "line"'
program failing 'print "first"' 'print 1 / 0'
program console 'print "héllo 한글"' 'clear' 'print "after"'

# Runs a cmd command line in a console of its own on a pseudo-terminal and writes what the
# terminal received to the file out, as it came and, in out.text, without the terminal's control
# sequences and with each line end a single LF.
in_console() {
    script -qec "$wine cmd /c \"$1\"" /dev/null >"$work/out" </dev/null
    # The console moves the cursor over blanks instead of writing them.
    perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[A-Za-z]//g' "$work/out" |
        tr -s '\r\n' '\n\n' >"$work/out.text"
}

for edition in en ko; do
    nuv=$build/$edition/nuv.exe
    messages=$messages_en
    [ "$edition" = ko ] && messages=$messages_ko
    cannot_open=$("$messages" cannot_open_file) && usage=$("$messages" usage) ||
        { fail "cannot read the catalogue listing $messages"; break; }
    [ -f "$fake" ] || { fail "$fake is missing: build the cross build with -DNUV_TESTS=ON"; break; }

    # The command processor is the one COMSPEC names; cmd sets it for the one run.
    # (The paths are given to cmd without quotes, which it would keep: they hold no blanks.)
    got=$("$wine" cmd /c "set COMSPEC=$(winepath -w "$fake")&& $(winepath -w "$nuv") $(winepath -w "$work/clearing.nuv")" | od -An -c | tr -s ' \n' ' ')
    want=$(printf 'before\r\n<command /c cls>after\r\n' | od -An -c | tr -s ' \n' ' ')
    [ "$got" = "$want" ] || fail "$edition clear: got [$got], want [$want]"

    start=$(date +%s%N)
    got=$("$wine" "$nuv" "$work/waiting.nuv" | tr -d '\r')
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    [ "$got" = done ] || fail "$edition wait: printed [$got]"
    [ "$elapsed_ms" -ge 1500 ] || fail "$edition wait 1.5 took only $elapsed_ms ms"

    timeout 60 "$wine" "$nuv" "$work/endless.nuv" | head -n 1 >"$work/out"
    status=${PIPESTATUS[0]}
    got=$(tr -d '\r' <"$work/out")
    [ "$got" = line ] || fail "$edition endless: printed [$got]"
    [ "$status" = 1 ] || fail "$edition endless: exit status $status once its reader had gone (124: it did not stop)"

    "$wine" "$nuv" "$work/failing.nuv" >"$work/out"
    status=$?
    got=$(tr -d '\r' <"$work/out")
    [ "$(echo "$got" | head -n 1)" = first ] || fail "$edition error: printed [$got]"
    [ "$(echo "$got" | wc -l)" = 2 ] || fail "$edition error: printed [$got]"
    case "$got" in *"failing.nuv:3: "*) ;; *) fail "$edition error: no error line in [$got]" ;; esac
    [ "$status" = 1 ] || fail "$edition error: exit status $status"

    # NUL reads as an empty file; the console (CON) and a folder are nothing to read a program
    # from. None of them may wait for input.
    for name in NUL CON "$(winepath -w "$work")"; do
        timeout 20 "$wine" "$nuv" "$name" </dev/null >"$work/out"
        status=$?
        lines=$(tr -d '\r' <"$work/out" | wc -l)
        [ "$status" = 1 ] && [ "$lines" = 1 ] ||
            fail "$edition $name: exit status $status (124: it waited), output [$(cat "$work/out")]"
    done
    tr -d '\r' <"$work/out" | grep -qF ": $cannot_open" ||
        fail "$edition folder: [$(cat "$work/out")]"

    in_console "$(winepath -w "$code_page") & $(winepath -w "$nuv") $(winepath -w "$work/console.nuv") & $(winepath -w "$code_page") & $(winepath -w "$nuv") & $(winepath -w "$code_page")"
    pages=$(grep -c "^output code page" "$work/out.text")
    distinct=$(grep "^output code page" "$work/out.text" | sort -u | wc -l)
    [ "$pages" = 3 ] && [ "$distinct" = 1 ] ||
        fail "$edition console: the code page changed: $(grep "^output code page" "$work/out.text" | tr '\n' ' ')"
    grep -qx "héllo 한글" "$work/out.text" || fail "$edition console: UTF-8 not shown as such: $(head -c 300 "$work/out.text")"
    grep -qF "$usage" "$work/out.text" || fail "$edition console: no usage text"
    # The clearing homes the cursor between the two lines.
    tr -d '\r\n' <"$work/out" | grep -q "한글.*"$'\x1b'"\[H.*after" || fail "$edition console: the screen was not cleared"
done
[ "$failures" = 0 ] && echo "console: all passed"
exit $((failures > 0))

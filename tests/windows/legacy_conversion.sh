#!/usr/bin/env bash
# Source files that are not UTF-8 are read alike by the Linux and the Windows editions: the same
# byte files go to both, and their output must be the same bytes (the Windows lines ending in
# CR LF). On Windows the conversion follows the system's ANSI code page whatever the edition, so
# each Windows edition is also run in the other code page, against the Linux edition that reads
# that encoding. The files hold every pair of bytes from 80 to FF, each lead byte of CP949 before
# the ASCII bytes (in and out of its trail ranges), the bytes that Windows-1252 leaves undefined,
# a lead byte before a line end and at the end of the file.
# Usage: legacy_conversion.sh WINE LINUX_EN LINUX_KO WINDOWS_EN WINDOWS_KO
set -u
wine=$1
linux_en=$2
linux_ko=$3
windows_en=$4
windows_ko=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Writes the byte of the given value.
byte() {
    local escape
    printf -v escape '\\x%x' "$1"
    printf "$escape"
}

# Every byte pair from 80 to FF, and every lead byte before printable ASCII but for the
# backslash, sixteen pairs to a print. Two spaces after each pair keep its closing quote: a stray
# lead byte takes at most the byte after it.
{
    echo "app pairs:"
    for first in {128..255}; do
        count=0
        for second in {128..255} {65..126}; do
            [ "$second" = 92 ] && continue
            if [ $((count % 16)) = 0 ]; then
                [ "$count" = 0 ] || echo
                printf '    print '
            else
                printf ', '
            fi
            printf '"'; byte "$first"; byte "$second"; printf '  "'
            count=$((count + 1))
        done
        echo
    done
} >"$work/pairs.nuv"

# A lead byte at the end of a comment takes the line end with it in CP949, which joins the next
# line to the comment; one at the end of the file stands alone.
{
    echo "app line_ends:"
    printf '    print "one"  # \x81\n'
    printf '    print "two"\n'
    printf '    print "\x80\xff \x81\x8d\x8f\x90\x9d "  # \x8d\n'
    printf '    print "three"\n'
    printf '# \xc9'
} >"$work/line_ends.nuv"

# Compares the output of one file: Linux edition against Windows edition in a locale.
compare() {
    local linux=$1 windows=$2 locale=$3 file=$4
    "$linux" "$work/$file" | LC_ALL=C sed 's/$/\r/' >"$work/linux.out"
    # Wine takes the code page from the locale it starts in.
    LC_ALL=$locale "$wine" "$windows" "$work/$file" >"$work/windows.out"
    if ! cmp -s "$work/linux.out" "$work/windows.out"; then
        echo "FAIL $file: $(basename "$(dirname "$linux")") on Linux and $windows in $locale differ:"
        cmp "$work/linux.out" "$work/windows.out" | head -n 1
        diff <(od -An -tx1 -v "$work/linux.out") <(od -An -tx1 -v "$work/windows.out") | head -n 6
        failures=$((failures + 1))
    fi
    [ -s "$work/linux.out" ] || { echo "FAIL $file: no output"; failures=$((failures + 1)); }
}

for file in pairs.nuv line_ends.nuv; do
    compare "$linux_en" "$windows_en" en_US.UTF-8 "$file" # Windows-1252
    compare "$linux_ko" "$windows_ko" ko_KR.UTF-8 "$file" # CP949
    compare "$linux_ko" "$windows_en" ko_KR.UTF-8 "$file" # the code page, not the edition
    compare "$linux_en" "$windows_ko" en_US.UTF-8 "$file"
done
[ "$failures" = 0 ] && echo "legacy conversion: all alike"
exit $((failures > 0))

#!/usr/bin/env bash
# The Windows installer, nuv-VERSION-windows-x64-setup.exe, made by CPack from the cross build of
# release/windows-build and run under Wine as a user without administrator rights would run it,
# in a Wine prefix of its own (a fresh Windows user):
# - before the installation a new command prompt does not find nuv;
# - an earlier version's installer, made the same way from the install tree with a program and
#   a page more, installs silently (/S), and a new command prompt finds its extra program too
#   through the PATH: whatever program the install tree holds is on the PATH;
# - this version's installer, run silently over it, leaves in %LOCALAPPDATA%\Programs\nuv
#   exactly the files of its install tree and the uninstaller (the earlier version's extra
#   files gone); a command prompt started afterwards finds every program of the tree through
#   the PATH, and nuv and nuv-ko run the examples from their own folders as the examples' .out
#   files show; the user's PATH in the registry is the folder alone, once, as the user had none;
#   the Start menu holds the guide and the error reference in both languages, each leading to
#   its HTML page; Windows' list of programs holds this version with its uninstaller;
# - the uninstaller (silent, as the list of programs names it) leaves the user's files, the
#   registry and the PATH exactly as they were before the first installation;
# and with a PATH the user already has, each installed and uninstalled again:
# - a long one (far beyond the installer's 1024-character strings), expandable, with %VARIABLE%
#   references and entries that only begin like the folder: the folder appended after a
#   separator, and afterwards the value exactly as before, of its type (Wine itself leaves out a
#   user's PATH that long when it makes a program's environment, so nuv is not run through it);
# - a plain string that ends in a separator: the folder appended before a separator, nuv found
#   through it, and the value back as it was;
# - one that names the folder already, in other letter case and with a backslash at its end:
#   not changed by the installation, and without that entry after the uninstallation;
# and an installation into a folder whose name holds a semicolon, the PATH's separator, is
# refused without a change.
#
#   installer_test.sh BUILD_DIR SOURCE_DIR VERSION
set -uo pipefail

build="$1"
source="$2"
version="$3"
cross="$build/tests/release/windows"

for tool in wine wineserver winepath makensis; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed (apt-get install wine wine64 nsis): skipped"
    exit 77
  fi
done
if [ ! -f "$cross/CPackConfig.cmake" ]; then
  echo "no Windows cross build in $cross (release/windows-build was skipped): skipped"
  exit 77
fi

work="$(mktemp -d)"
failures=0
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# No Mono or Gecko to install into the fresh prefix, and no desktop menu entries outside it.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The Wine server of this prefix alone is stopped; it keeps nothing of the machine's.
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# Waits until every program of the prefix has ended (the uninstaller goes on in a copy of itself
# after the one started has returned).
settle() {
  wineserver -w
}

# The type and value of the user's PATH, "REG_EXPAND_SZ    VALUE", or "none" without one.
path_value() {
  local value
  value="$(wine reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' | sed -n 's/^    Path    //p')"
  echo "${value:-none}"
}

set_path() {
  wine reg add 'HKCU\Environment' /v Path /t "$1" /d "$2" /f >/dev/null 2>&1 || fail "reg add Path $1 $2"
}

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\nuv'

# What the installation may change, as a listing to compare before and after: the user's PATH,
# the uninstall entry, the registry's lines that name nuv, and every file and folder of the
# users' folders (the uninstaller leaves the empty folder of its running copy in %TEMP%, as it
# does on Windows, where it is removed at the next start).
snapshot() {
  settle
  echo "PATH $(path_value)"
  wine reg query "$uninstall_key" >/dev/null 2>&1 && echo "$uninstall_key exists"
  grep -ih 'nuv' "$WINEPREFIX"/*.reg | sed 's/\] [0-9]*$/]/'
  (cd "$WINEPREFIX/drive_c/users" && find . -mindepth 1 \( ! -empty -o ! -name '~nsu*.tmp' \)) | sort
}

# run_in DIR COMMAND: COMMAND run by a new command prompt (cmd /c) in the Windows folder DIR,
# its output without carriage returns.
run_in() {
  (cd "$1" && wine cmd /c "$2" </dev/null 2>&1 | tr -d '\r')
}

# The lines that differ between two snapshots, a long line as its start and its end.
differences() {
  diff <(echo "$1") <(echo "$2") |
    awk '{ if (length($0) > 240) print substr($0, 1, 100) " ... " substr($0, length($0) - 119); else print }'
}

# installer_run [INSTALLER]: this version's installer, or the one given, run silently.
installer_run() {
  wine "${1:-$installer}" /S </dev/null >/dev/null 2>&1
  local status=$?
  [ "$status" -eq 0 ] || fail "the installer exited with $status"
}

# The program found by a new command prompt through the PATH for the name $1.
found_on_path() {
  run_in "$work" "for %i in ($1) do @echo %~\$PATH:i"
}

# Runs the uninstaller as Windows' list of programs names it for a silent run.
uninstaller_run() {
  local command
  command="$(wine reg query "$uninstall_key" /v QuietUninstallString 2>/dev/null | tr -d '\r' |
    sed -n 's/^    QuietUninstallString    REG_SZ    //p')"
  if [ "$command" != "\"$instdir_windows\\uninstall.exe\" /S" ]; then
    fail "the list of programs names no silent uninstaller in the installation folder: [$command]"
  fi
  wine "$instdir_windows\\uninstall.exe" /S </dev/null >/dev/null 2>&1
  local status=$?
  settle
  [ "$status" -eq 0 ] || fail "the uninstaller exited with $status"
}

# The installer and the install tree it takes, as CPack stages it.
if ! cpack --config "$cross/CPackConfig.cmake" -G External -B "$work/packages" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL cpack -G External"
  exit 1
fi
installer="$work/packages/nuv-$version-windows-x64-setup.exe"
tree="$work/packages/_CPack_Packages/windows-x64/External/nuv-$version-windows-x64"
[ -f "$installer" ] || { echo "FAIL cpack made no $(basename "$installer")"; exit 1; }
[ -f "$tree/nuv.exe" ] || { echo "FAIL no staged install tree at $tree"; exit 1; }
mapfile -t programs < <(cd "$tree" && find . -maxdepth 1 -name '*.exe' | sed 's|^\./||' | sort)

# An earlier version's installer, made by the same script from the install tree with a program
# (a copy of nuv.exe) and a page more.
earlier_tree="$work/earlier/tree"
mkdir -p "$work/earlier" && cp -r "$tree" "$earlier_tree"
cp "$tree/nuv.exe" "$earlier_tree/nuv-earlier-tool.exe"
echo '<!DOCTYPE html><title>gone</title>' >"$earlier_tree/docs/earlier.html"
if ! cmake -DCPACK_TEMPORARY_DIRECTORY="$earlier_tree" -DCPACK_TOPLEVEL_DIRECTORY="$work/earlier" \
  -DCPACK_PACKAGE_FILE_NAME=earlier -DCPACK_PACKAGE_VERSION=0.9.0 -DCPACK_NUV_PUBLISHER=nuv \
  -DCPACK_NUV_NSIS_SCRIPT="$source/packaging/windows/nuv.nsi" \
  -P "$source/packaging/windows/installer.cmake" >"$work/earlier.log" 2>&1; then
  cat "$work/earlier.log"
  echo "FAIL the earlier version's installer"
  exit 1
fi
earlier_installer="$work/earlier/earlier-setup.exe"

start=$SECONDS
mkdir -p "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
settle
localappdata="$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')"
instdir_windows="$localappdata\\Programs\\nuv"
instdir="$(winepath -u "$instdir_windows" 2>/dev/null)"
startmenu="$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs\\nuv" 2>/dev/null)"
echo "Wine prefix ready in $((SECONDS - start)) s; installing into $instdir_windows"

# --- A fresh user: no PATH of their own.
before="$(snapshot)"
[ "$(path_value)" = none ] || fail "the fresh user has a PATH already: $(path_value)"
case "$(run_in "$source/examples" 'nuv hello.nuv')" in
*Hello*) fail "nuv runs before the installation: the test cannot tell the PATH's part" ;;
esac

installer_run "$earlier_installer"
[ "$(found_on_path nuv-earlier-tool.exe)" = "$instdir_windows\\nuv-earlier-tool.exe" ] ||
  fail "a new command prompt does not find the earlier version's extra program through the PATH"

installer_run
if [ ! -d "$instdir" ]; then
  fail "nothing installed in $instdir_windows"
else
  difference="$(diff <(cd "$tree" && find . -mindepth 1 | sort) \
    <(cd "$instdir" && find . -mindepth 1 ! -path ./uninstall.exe | sort))"
  [ -z "$difference" ] || fail "the installation folder differs from the install tree:"$'\n'"$difference"
  while read -r file; do
    cmp -s "$tree/$file" "$instdir/$file" || fail "$file is not installed as the install tree has it"
  done < <(cd "$tree" && find . -type f)
  [ -f "$instdir/uninstall.exe" ] || fail "no uninstall.exe in the installation folder"
fi
[ "$(path_value)" = "REG_EXPAND_SZ    $instdir_windows" ] ||
  fail "the PATH after the installation over the earlier one is [$(path_value)], not the folder alone, once"

# A new command prompt finds every program of the install tree through the PATH.
for program in "${programs[@]}"; do
  found="$(found_on_path "$program")"
  [ "$found" = "$instdir_windows\\$program" ] ||
    fail "a new command prompt finds $program at [$found], not in $instdir_windows"
done
got="$(run_in "$instdir/examples" 'nuv hello.nuv')"
[ "$got" = "$(cat "$source/examples/hello.out")" ] || fail "nuv hello.nuv in a new command prompt printed: $got"
got="$(run_in "$instdir/examples/ko" 'nuv-ko hello.nuv')"
[ "$got" = "$(cat "$source/examples/ko/hello.out")" ] || fail "nuv-ko hello.nuv in a new command prompt printed: $got"
got="$(run_in "$instdir/examples/shop" 'nuv shop.nuv')"
[ "$got" = "$(cat "$source/examples/shop/shop.out")" ] || fail "nuv shop.nuv in a new command prompt printed: $got"

# The Start menu: each entry leads to its page, which is installed.
for entry in "Learning nuv:guide.html" "nuv error reference:errors.html" \
  "nuv 배우기:guide.ko.html" "nuv 에러 메시지 사전:errors.ko.html"; do
  link="$startmenu/${entry%%:*}.lnk"
  page="${entry#*:}"
  if [ ! -f "$link" ]; then
    fail "no Start menu entry ${entry%%:*}"
  elif ! iconv -f UTF-16LE -t UTF-8 "$link" 2>/dev/null | tr -d '\0' | grep -qF "Programs\\nuv\\docs\\$page" &&
    ! grep -qaF "Programs\\nuv\\docs\\$page" "$link"; then
    fail "the Start menu entry ${entry%%:*} does not lead to docs\\$page"
  fi
  [ -f "$instdir/docs/$page" ] || fail "docs/$page is not installed"
done
[ "$(find "$startmenu" -mindepth 1 2>/dev/null | wc -l)" = 4 ] || fail "the Start menu folder holds: $(ls "$startmenu" 2>&1)"

# Windows' list of programs.
entry="$(wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r')"
grep -qE "^    DisplayName    REG_SZ    nuv $version\$" <<<"$entry" || fail "the list of programs has no nuv $version: $entry"
grep -qF "    InstallLocation    REG_SZ    $instdir_windows" <<<"$entry" || fail "the list of programs has the wrong folder: $entry"

uninstaller_run
after="$(snapshot)"
[ "$before" = "$after" ] || fail "the uninstallation left the user's files or registry changed (<: before, >: after):"$'\n'"$(differences "$before" "$after")"
case "$(run_in "$source/examples" 'nuv hello.nuv')" in
*Hello*) fail "nuv still runs through the PATH after the uninstallation" ;;
esac

# --- A long expandable PATH, with entries that only begin like the folder.
long="%USERPROFILE%\\tools;$instdir_windows-old;$instdir_windows\\sub;$localappdata\\Programs\\nu"
for i in $(seq 1 60); do long+=";C:\\Program Files\\Some Teaching Tool $i\\bin"; done
set_path REG_EXPAND_SZ "$long"
before="$(snapshot)"
installer_run
[ "$(path_value)" = "REG_EXPAND_SZ    $long;$instdir_windows" ] ||
  fail "a PATH of ${#long} characters became [$(path_value)], not that PATH with the folder appended"
uninstaller_run
after="$(snapshot)"
[ "$before" = "$after" ] || fail "the uninstallation did not give the long PATH back as it was:"$'\n'"$(differences "$before" "$after")"

# --- A plain string that ends in a separator.
set_path REG_SZ 'C:\tools;'
before="$(snapshot)"
installer_run
[ "$(path_value)" = "REG_SZ    C:\\tools;$instdir_windows;" ] || fail "the PATH C:\\tools; became [$(path_value)]"
got="$(run_in "$source/examples" 'nuv hello.nuv')"
[ "$got" = "$(cat "$source/examples/hello.out")" ] || fail "with the PATH C:\\tools;, nuv hello.nuv printed: $got"
uninstaller_run
after="$(snapshot)"
[ "$before" = "$after" ] || fail "the uninstallation did not give the PATH C:\\tools; back:"$'\n'"$(differences "$before" "$after")"

# --- The folder on the PATH already, in other letter case and with a backslash at its end.
upper="$(tr '[:lower:]' '[:upper:]' <<<"$instdir_windows")\\"
set_path REG_EXPAND_SZ "C:\\tools;$upper;D:\\bin"
installer_run
[ "$(path_value)" = "REG_EXPAND_SZ    C:\\tools;$upper;D:\\bin" ] ||
  fail "a PATH naming the folder already became [$(path_value)]"
uninstaller_run
[ "$(path_value)" = 'REG_EXPAND_SZ    C:\tools;D:\bin' ] ||
  fail "after the uninstallation the PATH is [$(path_value)], not C:\\tools;D:\\bin"
[ ! -e "$instdir" ] || fail "the uninstallation left $instdir"

# --- A folder whose name holds the PATH's separator is refused, and nothing is changed.
set_path REG_SZ 'C:\tools'
before="$(snapshot)"
wine "$installer" /S "/D=$localappdata\Programs\nu;v" </dev/null >/dev/null 2>&1 &&
  fail "the installer accepted a folder with a semicolon in its name"
after="$(snapshot)"
[ "$before" = "$after" ] || fail "the refused installation changed the user's files or registry:"$'\n'"$(differences "$before" "$after")"

if [ "$failures" -eq 0 ]; then
  echo "the installer puts nuv on the user's PATH and in the Start menu, and the uninstaller takes all of it away, the PATH back as it was ($((SECONDS - start)) s)"
fi
exit $((failures > 0))

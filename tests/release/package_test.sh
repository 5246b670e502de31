#!/usr/bin/env bash
# Makes one release package with CPack, unpacks it and checks what a user gets: exactly the
# programs that the install rules install (both editions, under the names the documents use, and
# any program added to the rules), stripped of their symbols, and the README, the guides, the
# error references and every example as in the sources, with each link between the documents
# leading to a file in the package.
#   linux:         nuv-VERSION-linux-MACHINE.tar.gz from BUILD_DIR, with compressed manual pages
#                  that show the version, the copyright file and changelog Debian has, and
#                  programs that run; and nuv_VERSION_ARCH.deb where dpkg-dev is installed, which
#                  lintian passes without errors where lintian is installed. The packages, and an
#                  installation with cmake --install, are made under "umask 077" and must still
#                  be readable by all: folders and programs rwxr-xr-x, other files rw-r--r--.
#   windows-build: the cross build with mingw-w64 in BUILD_DIR/tests/release/windows that the
#                  Windows tests use; skipped (77) without mingw-w64 or Node.js (for the HTML
#                  documents).
#   windows:       nuv-VERSION-windows-x64.zip from that cross build, with the documents as HTML
#                  pages in place of Markdown and programs that need no DLL but those of Windows.
#
#   package_test.sh linux|windows-build|windows BUILD_DIR SOURCE_DIR VERSION MESSAGES_KO
#
# MESSAGES_KO is the Korean catalogue listing (tests/tools/messages.cpp): the Korean edition is
# told from the English one by its usage line.
set -uo pipefail

system="$1"
build="$2"
source="$3"
version="$4"
korean_usage="$("$5" usage)" || { echo "cannot read the catalogue listing $5"; exit 2; }
cross="$build/tests/release/windows"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# The README, the guides and error references and the examples, as paths below the README's folder.
documents() {
  (cd "$source" && find README.md README.ko.md docs/*.md examples exercises -type f) | sort
}

# The same with each Markdown document as its HTML page.
html_documents() {
  documents | sed 's/\.md$/.html/'
}

# expect_files DIR PATH...: DIR holds exactly these files.
expect_files() {
  local dir="$1"
  shift
  local difference
  difference="$(diff <(printf '%s\n' "$@" | sort) <(cd "$dir" && find . -type f | sed 's|^\./||' | sort))"
  [ -z "$difference" ] || fail "$dir: files missing (<) or not expected (>):"$'\n'"$difference"
}

# The README's links into web/ and editors/ and to CONTRIBUTING are for developers, and left out
# of packages.
developer_link='^(web|editors)/|^CONTRIBUTING\.(md|html)$'

# check_documents DIR: the Markdown documents and the examples in DIR are those of the sources,
# and the documents' links to files lead to files in DIR.
check_documents() {
  local dir="$1" file target
  while read -r file; do
    cmp -s "$source/$file" "$dir/$file" || fail "$file is not in the package as it is in the sources"
  done < <(documents)
  for file in "$dir"/README.md "$dir"/README.ko.md "$dir"/docs/*.md "$dir"/exercises/README.md; do
    while read -r target; do
      [ -e "$(dirname "$file")/$target" ] || fail "${file#"$dir"/} links to $target, which is not in the package"
    done < <(grep -oE '\]\([^)#]+' "$file" | cut -c3- | grep -vE "^[a-z]+:|$developer_link")
  done
}

# check_html_documents DIR: DIR holds the documents as HTML pages, in UTF-8, whose links lead to
# files in DIR and never to a Markdown file, and the examples as in the sources.
check_html_documents() {
  local dir="$1" file target
  while read -r file; do
    cmp -s "$source/$file" "$dir/$file" || fail "$file is not in the package as it is in the sources"
  done < <(documents | grep -v '\.md$')
  for file in "$dir"/README.html "$dir"/README.ko.html "$dir"/docs/*.html "$dir"/exercises/README.html; do
    grep -q '<meta charset="utf-8">' "$file" || fail "${file#"$dir"/} does not say it is UTF-8"
    while read -r target; do
      case "$target" in
      *.md) fail "${file#"$dir"/} links to the Markdown file $target" ;;
      *) [ -e "$(dirname "$file")/$target" ] || fail "${file#"$dir"/} links to $target, which is not in the package" ;;
      esac
    done < <(grep -oE '<a href="[^"#]+' "$file" | cut -c10- | grep -vE "^[a-z]+:|$developer_link")
  done
  grep -q '에러 메시지 사전' "$dir/docs/errors.ko.html" || fail "docs/errors.ko.html does not show its Korean title"
}

# check_modes DIR PROGRAM...: under DIR every folder and each PROGRAM (paths below DIR) is
# rwxr-xr-x and every other file rw-r--r--.
check_modes() {
  local dir="$1" path mode want
  shift
  while IFS=' ' read -r mode path; do
    path="${path#"$dir"}"
    path="${path#/}"
    if [ -d "$dir/$path" ]; then
      want=drwxr-xr-x
    elif printf '%s\n' "$@" | grep -qxF "$path"; then
      want=-rwxr-xr-x
    else
      want=-rw-r--r--
    fi
    [ "$mode" = "$want" ] || fail "${path:-the top folder} of $dir is $mode, not $want"
  done < <(find "$dir" -exec stat -c '%A %n' {} +)
}

# check_stripped FILE...: ELF programs without a symbol table or the compiler's notes.
check_stripped() {
  local file sections
  for file in "$@"; do
    if ! sections="$(readelf -SW "$file" 2>&1)"; then
      fail "${file##*/} is not an ELF program"
    elif grep -qE '\.(symtab|comment|debug)' <<<"$sections"; then
      fail "${file##*/} is not stripped"
    fi
  done
}

# cpack_one CONFIG GENERATOR FILE: makes the package FILE in the work folder under umask 077.
cpack_one() {
  if ! (umask 077 && cpack --config "$1" -G "$2" -B "$work") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack -G $2"
  elif [ ! -f "$work/$3" ]; then
    fail "cpack -G $2 made no $3 but: $(cd "$work" && echo *)"
  else
    return 0
  fi
  return 1
}

linux() {
  local name page program
  # cmake --install under umask 077, into a prefix that it makes: its bin/ tells which programs
  # the install rules install (nuv, nuv-ko and any other), and the packages must hold the same.
  local installed="$work/installed/prefix" programs=()
  if (umask 077 && cmake --install "$build" --prefix "$installed") >"$work/install.log" 2>&1; then
    mapfile -t programs < <(cd "$installed" && find bin -type f | sort)
    check_modes "$work/installed" "${programs[@]/#/prefix/}"
  else
    cat "$work/install.log"
    fail "cmake --install under umask 077"
  fi
  for program in bin/nuv bin/nuv-ko; do
    printf '%s\n' "${programs[@]}" | grep -qxF "$program" || fail "cmake --install installs no $program"
  done

  name="nuv-$version-linux-$(uname -m)"
  cpack_one "$build/CPackConfig.cmake" TGZ "$name.tar.gz" || return
  mkdir "$work/tgz" && tar xzf "$work/$name.tar.gz" -C "$work/tgz"
  local top="$work/tgz/$name" doc=share/doc/nuv
  local files=("${programs[@]}" share/man/man1/nuv.1.gz share/man/man1/nuv-ko.1.gz
    share/man/man1/nuv-check.1.gz share/man/man1/nuv-ko-check.1.gz "$doc/copyright"
    "$doc/changelog.gz")
  while read -r file; do files+=("$doc/$file"); done < <(documents)
  # A build with the HTML documents switched on adds them beside the Markdown files.
  if grep -q '^NUV_HTML_DOCS:BOOL=ON$' "$build/CMakeCache.txt"; then
    files+=("$doc/README.html" "$doc/README.ko.html" "$doc/exercises/README.html"
      "$doc/docs/guide.html" "$doc/docs/guide.ko.html" "$doc/docs/errors.html"
      "$doc/docs/errors.ko.html")
  fi
  expect_files "$top" "${files[@]}"
  check_documents "$top/$doc"
  check_modes "$top" "${programs[@]}"
  check_stripped "${programs[@]/#/$top/}"
  for page in nuv.1 nuv-ko.1 nuv-check.1 nuv-ko-check.1; do
    gzip -t "$top/share/man/man1/$page.gz" 2>/dev/null || fail "$page.gz is not compressed with gzip"
    zcat "$top/share/man/man1/$page.gz" 2>/dev/null | head -1 | grep -qF "\"nuv $version\"" ||
      fail "$page does not show version $version"
  done
  # The copyright file in Debian's machine-readable format, and the changelog's latest entry is
  # this version's.
  local copyright="$top/$doc/copyright"
  head -1 "$copyright" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$doc/copyright does not start with the Format line of Debian's copyright format"
  for field in 'Upstream-Name: nuv' 'Files: \*' 'Copyright: .+' 'License: .+'; do
    grep -qE "^$field\$" "$copyright" || fail "$doc/copyright has no field $field"
  done
  zcat "$top/$doc/changelog.gz" 2>/dev/null | head -1 | grep -qE "^nuv \\($version\\) " ||
    fail "the latest entry of $doc/changelog.gz is not version $version (packaging/debian/changelog)"
  local examples="$top/$doc/examples"
  [ "$(cd "$examples" && "$top/bin/nuv" hello.nuv 2>&1)" = "$(cat "$source/examples/hello.out")" ] ||
    fail "bin/nuv does not run examples/hello.nuv as examples/hello.out shows"
  [ "$("$top/bin/nuv-ko" 2>&1)" = "$korean_usage" ] || fail "bin/nuv-ko is not the Korean edition"
  [ -z "$(cd "$examples" && "$top/bin/nuv-check" hello.nuv 2>&1)" ] ||
    fail "bin/nuv-check gives hints for examples/hello.nuv"
  [ "$("$top/bin/nuv-ko-check" 2>&1)" = "사용법: nuv-check 파일이름.nuv" ] ||
    fail "bin/nuv-ko-check is not the Korean edition's checker"

  if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
    local deb
    deb="nuv_${version}_$(dpkg --print-architecture).deb"
    cpack_one "$build/CPackConfig.cmake" DEB "$deb" || return
    [ "$(dpkg-deb -f "$work/$deb" Package Version)" = $'Package: nuv\nVersion: '"$version" ] ||
      fail "$deb is not named nuv $version: $(dpkg-deb -f "$work/$deb" Package Version)"
    dpkg-deb -f "$work/$deb" Depends | grep -q 'libc6 (>= ' ||
      fail "$deb does not depend on libc6: $(dpkg-deb -f "$work/$deb" Depends)"
    dpkg-deb -x "$work/$deb" "$work/deb"
    expect_files "$work/deb/usr" "${files[@]}"
    # The modes and owners as the package records them, not as unpacking here makes them.
    local line allowed='^(drwxr-xr-x root/root \./(.*/)?|-rwxr-xr-x root/root \./usr/bin/[^/]+|-rw-r--r-- root/root \./usr/share/.*[^/])$'
    while read -r line; do
      [[ "$line" =~ $allowed ]] || fail "$deb holds a file of the wrong mode or owner: $line"
    done < <(dpkg-deb -c "$work/$deb" | awk '{ print $1, $2, $6 }')
    while read -r line; do
      [[ "$line" =~ ^-rw-r--r--\ root/root\ \./(control|md5sums)$ ]] ||
        fail "$deb's control part holds: $line"
    done < <(dpkg-deb --ctrl-tarfile "$work/$deb" | tar tvf - | awk '$6 != "./" { print $1, $2, $6 }')
    check_stripped "${programs[@]/#/$work/deb/usr/}"
    if command -v lintian >/dev/null; then
      echo "lintian $deb:"
      lintian --fail-on error --display-info "$work/$deb" 2>&1 | grep -v 'running with root privileges' |
        sed 's/^/  /'
      [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian finds errors in $deb"
    else
      echo "lintian is not installed (apt-get install lintian): the Debian package was not checked with it"
    fi
  fi
}

windows_build() {
  if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    echo "no mingw-w64 cross compiler (x86_64-w64-mingw32-g++-posix): skipped"
    exit 77
  fi
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "no Node.js and npm, which render the Windows packages' HTML documents: skipped"
    exit 77
  fi
  if ! { cmake -S "$source" -B "$cross" --toolchain "$source/cmake/mingw-w64-x86_64.cmake" \
    -DNUV_TESTS=OFF -DNUV_HTML_DOCS=ON && cmake --build "$cross" -j2; } >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    fail "the Windows cross build"
  fi
}

windows() {
  if [ ! -f "$cross/CPackConfig.cmake" ]; then
    echo "no Windows cross build in $cross (release/windows-build was skipped): skipped"
    exit 77
  fi
  local name="nuv-$version-windows-x64" exe dlls others programs=()
  # The programs the install rules install (nuv.exe, nuv-ko.exe and any other), at the top.
  if cmake --install "$cross" --prefix "$work/installed" >"$work/install.log" 2>&1; then
    mapfile -t programs < <(cd "$work/installed" && find . -maxdepth 1 -name '*.exe' | sed 's|^\./||' | sort)
  else
    cat "$work/install.log"
    fail "cmake --install of the cross build"
  fi
  for exe in nuv.exe nuv-ko.exe; do
    printf '%s\n' "${programs[@]}" | grep -qxF "$exe" || fail "the cross build installs no $exe"
  done
  cpack_one "$cross/CPackConfig.cmake" ZIP "$name.zip" || return
  mkdir "$work/zip" && (cd "$work/zip" && cmake -E tar xf "../$name.zip")
  local top="$work/zip" files=("${programs[@]}")
  while read -r file; do files+=("$file"); done < <(html_documents)
  expect_files "$top" "${files[@]}"
  check_html_documents "$top"
  for exe in "${programs[@]}"; do
    dlls="$(x86_64-w64-mingw32-objdump -p "$top/$exe" | sed -n 's/^\s*DLL Name: //p')"
    others="$(grep -viE '^(kernel32|msvcrt|ucrtbase|user32|advapi32|shell32|ws2_32|api-ms-win-.*)\.dll$' <<<"$dlls")"
    [ -n "$dlls" ] && [ -z "$others" ] ||
      fail "$exe needs DLLs that are not part of Windows: ${others:-(none listed at all)}"
    x86_64-w64-mingw32-objdump -f "$top/$exe" | grep -qE 'HAS_SYMS|HAS_DEBUG' && fail "$exe is not stripped"
  done
  grep -qF "$korean_usage" "$top/nuv-ko.exe" && ! grep -qF "$korean_usage" "$top/nuv.exe" ||
    fail "nuv-ko.exe is not the Korean edition or nuv.exe not the English one"
}

case "$system" in
linux) linux ;;
windows-build) windows_build ;;
windows) windows ;;
*) fail "unknown system $system" ;;
esac
if [ "$failures" -eq 0 ]; then
  case "$system" in
  windows-build) echo "the Windows cross build is made" ;;
  *) echo "the $system release packages hold both editions, the documents and the examples" ;;
  esac
fi
exit $((failures > 0))

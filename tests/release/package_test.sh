#!/usr/bin/env bash
# Makes one release package with CPack, unpacks it and checks what a user gets: exactly the two
# editions and their checkers, under the names the documents use, and the README, the guides, the error references
# and every example, byte for byte as in the sources, with each link between the documents
# leading to a file in the package.
#   linux:   nuv-VERSION-linux-MACHINE.tar.gz from BUILD_DIR, with manual pages that show the
#            version and programs that run; and nuv_VERSION_ARCH.deb where dpkg-dev is installed.
#   windows: nuv-VERSION-windows-x64.zip from a cross build in BUILD_DIR/tests/release/windows,
#            with programs that need no DLL but those of Windows; skipped (77) without mingw-w64.
#
#   package_test.sh linux|windows BUILD_DIR SOURCE_DIR VERSION
set -uo pipefail

system="$1"
build="$2"
source="$3"
version="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# The README, the guides and error references and the examples, as paths below the README's folder.
documents() {
  (cd "$source" && find README.md docs/*.md examples -type f) | sort
}

# expect_files DIR PATH...: DIR holds exactly these files.
expect_files() {
  local dir="$1"
  shift
  local difference
  difference="$(diff <(printf '%s\n' "$@" | sort) <(cd "$dir" && find . -type f | sed 's|^\./||' | sort))"
  [ -z "$difference" ] || fail "$dir: files missing (<) or not expected (>):"$'\n'"$difference"
}

# check_documents DIR: the documents in DIR are those of the sources, and their links to files
# lead to files in DIR (except the README's links into web/ and editors/, left out of packages).
check_documents() {
  local dir="$1" file target
  while read -r file; do
    cmp -s "$source/$file" "$dir/$file" || fail "$file is not in the package as it is in the sources"
  done < <(documents)
  for file in "$dir"/README.md "$dir"/docs/*.md; do
    while read -r target; do
      [ -e "$(dirname "$file")/$target" ] || fail "${file#"$dir"/} links to $target, which is not in the package"
    done < <(grep -oE '\]\([^)#]+' "$file" | cut -c3- | grep -vE '^[a-z]+:|^(web|editors)/')
  done
}

# cpack_one CONFIG GENERATOR FILE: makes the package FILE in the work folder.
cpack_one() {
  if ! cpack --config "$1" -G "$2" -B "$work" >"$work/cpack.log" 2>&1; then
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
  local name page
  name="nuv-$version-linux-$(uname -m)"
  cpack_one "$build/CPackConfig.cmake" TGZ "$name.tar.gz" || return
  mkdir "$work/tgz" && tar xzf "$work/$name.tar.gz" -C "$work/tgz"
  local top="$work/tgz/$name"
  local files=(bin/nuv bin/nuv-ko bin/nuv-check bin/nuv-ko-check share/man/man1/nuv.1
    share/man/man1/nuv-ko.1 share/man/man1/nuv-check.1 share/man/man1/nuv-ko-check.1)
  while read -r file; do files+=("share/doc/nuv/$file"); done < <(documents)
  expect_files "$top" "${files[@]}"
  check_documents "$top/share/doc/nuv"
  for page in nuv.1 nuv-ko.1 nuv-check.1 nuv-ko-check.1; do
    head -1 "$top/share/man/man1/$page" | grep -qF "\"nuv $version\"" ||
      fail "$page does not show version $version: $(head -1 "$top/share/man/man1/$page")"
  done
  local examples="$top/share/doc/nuv/examples"
  [ "$(cd "$examples" && "$top/bin/nuv" hello.nuv 2>&1)" = "$(cat "$source/examples/hello.out")" ] ||
    fail "bin/nuv does not run examples/hello.nuv as examples/hello.out shows"
  [ "$("$top/bin/nuv-ko" 2>&1)" = "사용법: nuv 파일이름.nuv" ] || fail "bin/nuv-ko is not the Korean edition"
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
  fi
}

windows() {
  if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    echo "no mingw-w64 cross compiler (x86_64-w64-mingw32-g++-posix): skipped"
    exit 77
  fi
  local cross="$build/tests/release/windows" name="nuv-$version-windows-x64" exe dlls others
  if ! { cmake -S "$source" -B "$cross" --toolchain "$source/cmake/mingw-w64-x86_64.cmake" &&
    cmake --build "$cross" -j2; } >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    fail "the Windows cross build"
    return
  fi
  cpack_one "$cross/CPackConfig.cmake" ZIP "$name.zip" || return
  mkdir "$work/zip" && (cd "$work/zip" && cmake -E tar xf "../$name.zip")
  local top="$work/zip" files=(nuv.exe nuv-ko.exe nuv-check.exe nuv-ko-check.exe)
  while read -r file; do files+=("$file"); done < <(documents)
  expect_files "$top" "${files[@]}"
  check_documents "$top"
  for exe in nuv.exe nuv-ko.exe nuv-check.exe nuv-ko-check.exe; do
    dlls="$(x86_64-w64-mingw32-objdump -p "$top/$exe" | sed -n 's/^\s*DLL Name: //p')"
    others="$(grep -viE '^(kernel32|msvcrt|ucrtbase|user32|advapi32|shell32|ws2_32|api-ms-win-.*)\.dll$' <<<"$dlls")"
    [ -n "$dlls" ] && [ -z "$others" ] ||
      fail "$exe needs DLLs that are not part of Windows: ${others:-(none listed at all)}"
  done
  grep -q "사용법" "$top/nuv-ko.exe" && ! grep -q "사용법" "$top/nuv.exe" ||
    fail "nuv-ko.exe is not the Korean edition or nuv.exe not the English one"
  grep -q "힌트" "$top/nuv-ko-check.exe" && ! grep -q "힌트" "$top/nuv-check.exe" ||
    fail "nuv-ko-check.exe is not the Korean edition's checker or nuv-check.exe not the English one"
}

case "$system" in
linux) linux ;;
windows) windows ;;
*) fail "unknown system $system" ;;
esac
if [ "$failures" -eq 0 ]; then
  echo "the $system release package holds both editions and their checkers, the documents and the examples"
fi
exit $((failures > 0))

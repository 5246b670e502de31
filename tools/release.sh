#!/usr/bin/env bash
# Makes the release packages in OUTDIR (default dist/ at the project's root):
#   nuv-VERSION-linux-x86_64.tar.gz and nuv_VERSION_amd64.deb from a native build, and
#   nuv-VERSION-windows-x64.zip and the installer nuv-VERSION-windows-x64-setup.exe (made with
#   makensis) from a cross build with mingw-w64, whose documents are HTML pages rendered with
#   Node.js (tools/docs),
# each with both editions, the README, the guides, the error references and the examples. The
# version is the one in the root CMakeLists.txt. Optimised builds without tests go to
# build-release/ and build-release-win/, so the usual build folders stay as they are. The
# packages are readable by all, whatever the umask.
#
#   tools/release.sh [OUTDIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/dist}")"

missing=()
for tool in cmake make g++ x86_64-w64-mingw32-g++-posix dpkg-shlibdeps makensis node npm; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "release.sh: missing ${missing[*]} (on Debian: apt-get install cmake make g++" \
    "g++-mingw-w64-x86-64-posix dpkg-dev nsis nodejs npm)" >&2
  exit 1
fi

# package BUILD_DIR CMAKE_ARGS...: configures and builds BUILD_DIR, then packs it into OUTDIR.
package() {
  local build="$1"
  shift
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DNUV_TESTS=OFF "$@"
  cmake --build "$build" -j2
  rm -rf "$build/packages"
  cpack --config "$build/CPackConfig.cmake" -B "$build/packages"
  mkdir -p "$out"
  # The packages only (CPack's External generator also leaves a description of its own).
  find "$build/packages" -maxdepth 1 -type f \( -name '*.tar.gz' -o -name '*.deb' -o -name '*.zip' \
    -o -name '*.exe' \) -exec install -m 644 -t "$out" {} +
}

package "$root/build-release"
package "$root/build-release-win" --toolchain "$root/cmake/mingw-w64-x86_64.cmake" -DNUV_HTML_DOCS=ON
# The checksums that a school's administrator compares before allowing the programs.
(cd "$out" && rm -f SHA256SUMS && sha256sum -- *.tar.gz *.deb *.zip *.exe >SHA256SUMS && chmod 644 SHA256SUMS)
echo "release packages in $out:"
ls -l "$out"

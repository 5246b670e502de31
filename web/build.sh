#!/usr/bin/env bash
# Builds the playground into web/dist: the WebAssembly module of each edition (the interpreter
# core with the browser's host and one message catalogue, built with Debian's emscripten package
# into build-web/) and the static page around them.
#
#   web/build.sh
#
# Needs emscripten, cmake and make (apt-get install emscripten cmake make) and Node with npm;
# web/test.sh installs them. Warnings are errors when CI is set.
set -euo pipefail
web="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$web")"

# emscripten's JavaScript optimiser loads acorn, which Debian installs under /usr/share/nodejs.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

werror=OFF
if [ -n "${CI:-}" ]; then
  werror=ON
fi
emcmake cmake -S "$web" -B "$root/build-web" -DNUV_WERROR=$werror >/dev/null
cmake --build "$root/build-web" -j2

cd "$web"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
node scripts/bundle.mjs --modules "$root/build-web"

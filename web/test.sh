#!/usr/bin/env bash
# The playground's and the editor grammar's checks, from a fresh machine: installs what they
# need (emscripten, chromium, cmake, make from Debian; the pinned npm packages with npm ci),
# checks that the JavaScript is formatted (prettier) and passes the linter (eslint), builds the
# modules and the page, runs the grammar tests (vscode-tmgrammar-test on
# editors/nuv/tests) and then the tests of node's test runner: the playground's colouring against
# a TextMate engine, and in headless chromium every example in both editions and the page's
# behaviour. Screenshots of both editions are left in web/test-output/.
set -euo pipefail
web="$(cd "$(dirname "$0")" && pwd)"

missing=()
command -v emcc >/dev/null || missing+=(emscripten)
[ -x /usr/bin/chromium ] || missing+=(chromium)
command -v cmake >/dev/null || missing+=(cmake)
command -v make >/dev/null || missing+=(make)
command -v node >/dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

cd "$web"
npm ci --no-audit --no-fund

echo "== formatting and lint (npm run format fixes the formatting)"
npm run --silent format:check
npm run --silent lint

./build.sh
# The examples' expected output comes from the native test runner, built here when no build of
# the project's tests has made it yet (that needs g++ and libgtest-dev as well).
if [ -z "${NUV_TEST_RUNNER:-}" ] && [ ! -x ../build/tests/nuv_test_runner ]; then
  cmake -S .. -B ../build -DNUV_TESTS=ON >/dev/null
  cmake --build ../build -j2 --target nuv_test_runner nuv_message_listings
fi

echo "== grammar tests"
npm run --silent test:grammar

echo "== colouring and browser tests"
timeout 900 node --test --test-concurrency=1 tests/

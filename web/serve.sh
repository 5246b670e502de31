#!/usr/bin/env bash
# Serves the playground on http://127.0.0.1:8080/ (or the port given with --port N), with the
# cross-origin isolation headers that running programs need. Builds it first when web/dist is
# missing. Stop it with Ctrl-C.
set -euo pipefail
web="$(cd "$(dirname "$0")" && pwd)"
if [ ! -f "$web/dist/index.html" ]; then
  "$web/build.sh"
fi
exec node "$web/scripts/serve.mjs" "$@"

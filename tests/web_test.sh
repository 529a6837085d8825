#!/bin/sh
# The web page in headless Chromium (Debian's), driven by playwright-core:
# builds the page and the native valdoric-cli it is compared with, installs
# playwright-core from the lock file, and runs web/tests/web_test.mjs.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/build-web.sh" >/dev/null
[ -x build/native/valdoric-cli ] || "$root/scripts/build.sh" >/dev/null
(cd web/tests && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
timeout 600 node web/tests/web_test.mjs build/web/page build/native/valdoric-cli build/web-test-output

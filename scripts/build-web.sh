#!/bin/sh
# Builds the web page with emscripten into build/web/page.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" web
# Debian's emscripten runs its JavaScript tools with the system's Node.js,
# which finds Debian's node packages (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/web

#!/bin/sh
# Builds the web page and serves it on this machine for a browser:
# http://127.0.0.1:8000/ (another port as the first argument).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build-web.sh" >/dev/null
port=${1:-8000}
echo "Valdoric in the browser: http://127.0.0.1:$port/  (Ctrl+C ends the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build/web/page"

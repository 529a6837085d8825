#!/bin/sh
# Installs the Debian packages a group of tasks needs, skipping what is
# already there. Usage: install-deps.sh build|run|test
set -eu

native="cmake ninja-build g++ libgtest-dev libgmock-dev googletest libbenchmark-dev"
cross="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools"
wine="wine wine64 xvfb xdotool openbox imagemagick x11-apps x11-utils"
print="cups cups-bsd cups-client printer-driver-cups-pdf poppler-utils"

case "${1:-test}" in
    build) wanted="$native $cross" ;;
    run) wanted="$native $cross $wine" ;;
    test) wanted="$native $cross $wine $print" ;;
    *) echo "usage: $0 build|run|test" >&2; exit 2 ;;
esac

missing=""
for package in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
else
    sudo=""
fi
echo "Installing:$missing"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing

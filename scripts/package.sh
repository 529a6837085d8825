#!/bin/sh
# Builds what a user installs, with CPack, into build/packages:
#   Valdoric-<version>-win64.zip   valdoric.exe, README.md, LICENSE
#   Valdoric-<version>-setup.exe   the NSIS installer (64-bit)
#   valdoric-cli_<version>_amd64.deb
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" package
"$root/scripts/build.sh" >/dev/null
rm -rf build/packages build/windows/packages build/native/packages
mkdir -p build/packages
(cd build/windows && cpack >/dev/null)
(cd build/native && cpack >/dev/null)
cp build/windows/packages/* build/native/packages/* build/packages/
ls -l build/packages

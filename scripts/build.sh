#!/bin/sh
# Builds the native tree (library, tests, benchmarks) and the Windows tree
# (the program and the Windows build of the tests).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/windows

#!/bin/sh
# Builds the program and lets a seeded random user loose on it under Wine.
# Usage: monkey.sh [ACTIONS] [SEED]   (defaults: 500 actions, a seed from the clock)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" test
"$root/scripts/build.sh" >/dev/null
actions=${1:-500}
seed=${2:-$(date +%s)}
echo "monkey: $actions actions, seed $seed"
exec "$root/tests/e2e/monkey_driver.sh" "$actions" "$seed"

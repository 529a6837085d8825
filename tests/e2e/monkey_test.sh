#!/bin/sh
# A short random GUI run with a fixed seed (scripts/monkey.sh runs longer ones).
exec "$(dirname "$0")/monkey_driver.sh" 30 20261212

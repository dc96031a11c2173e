#!/usr/bin/env bash
# Runs a program under `xvfb-run -a` on a 1280x1024x24 screen. Two `xvfb-run -a` started at the
# same moment (tests of other builds on the machine) can take the same display number; the later
# one's program then cannot connect. A start whose display does not answer is retried on a fresh
# number; the program's own result is passed on.
#   under_xvfb.sh <program> [<arguments>...]
set -uo pipefail
command -v xvfb-run >/dev/null || { echo "under_xvfb: xvfb-run is missing (scripts/install-deps installs it)"; exit 1; }
check='command -v xwininfo >/dev/null && { xwininfo -root >/dev/null 2>&1 || exit 75; }; exec "$0" "$@"'
for attempt in 1 2 3 4 5; do
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$check" "$@"
    code=$?
    [ "$code" -ne 75 ] && exit "$code"
    echo "under_xvfb: the virtual display did not answer (attempt $attempt); starting another"
    sleep "$attempt"
done
exit 1

#!/usr/bin/env bash
# Runs the end-to-end driver, which starts the built Halvetor.exe and drives
# it from outside, on a private display. Arguments go to the driver
# (e.g. --gtest_filter=...). HALVETOR_EXE picks another Halvetor.exe.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$ROOT"
# A prefix of its own: its wineserver can be ended at the end without
# touching what other test runs have going in the shared one.
export WINEPREFIX="$ROOT/build/wineprefix-e2e"

if [[ -z ${HALVETOR_ON_DISPLAY:-} ]]; then
  HALVETOR_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

wine_prefix_ready
if [[ ${HALVETOR_EXE:-} == /* ]]; then
  HALVETOR_EXE=$(winepath -w "$HALVETOR_EXE")
  export HALVETOR_EXE
fi

status=0
wine build/win/bin/e2e_driver.exe --gtest_color=no "$@" || status=$?
# The driver ends what it started; this ends anything a crash left behind.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
exit "$status"

#!/usr/bin/env bash
# Runs the Wine-run GoogleTest programs through CTest on a private display.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$ROOT"
if [[ -z ${HALVETOR_ON_DISPLAY:-} ]]; then
  HALVETOR_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
wine_prefix_ready
cd build/win && ctest --output-on-failure "$@"

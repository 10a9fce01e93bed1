#!/usr/bin/env bash
# Starts build/Halvetor.exe under Wine. With no display, on a private virtual
# one, leaving a screenshot at build/screenshot.png.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$ROOT"

if [[ -n ${DISPLAY:-} && -z ${HALVETOR_SCREENSHOT:-} ]]; then
  wine_prefix_ready
  exec wine build/Halvetor.exe
fi

if [[ -z ${HALVETOR_ON_DISPLAY:-} ]]; then
  HALVETOR_ON_DISPLAY=1 HALVETOR_SCREENSHOT=1 exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi

wine_prefix_ready
# Wine's virtual desktop draws the window frame where no window manager runs.
wine explorer /desktop=Halvetor,640x360 build/Halvetor.exe >/dev/null 2>&1 &
pid=$!
sleep "${HALVETOR_SHOT_DELAY:-6}"
import -window root -crop 640x360+0+0 +repage build/screenshot.png
wineserver -k || true
wait "$pid" 2>/dev/null || true
echo "No display: Halvetor ran on a virtual one; its window is in build/screenshot.png"

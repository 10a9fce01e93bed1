#!/usr/bin/env bash
# Runs the Wine-run GoogleTest programs through CTest on a private display,
# for each build this machine runs, natively or through qemu-i386
# (HALVETOR_BUILDS="x64" picks builds). Arguments go to CTest, e.g. -R name.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$ROOT"
if [[ -z ${HALVETOR_ON_DISPLAY:-} ]]; then
  HALVETOR_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
wine_prefix_ready
# The tests' own keys, none left from an earlier run, and the remembered
# time of make run's Halvetor.
WINELOADER=$WINE64 "$WINE64" reg delete 'HKCU\Software\HalvetorTests' /f >/dev/null 2>&1 || true
keys=('HKCU\Software\HalvetorTests' 'HKCU\Software\Dravelo')
before=$(registry_state "${keys[@]}")
status=0
for build in ${HALVETOR_BUILDS:-$(testable_builds)}; do
  use_build "$build"
  echo "== win: $build build (${BUILD_DIR#"$ROOT"/}, ${HALVETOR#"$ROOT"/}), $BUILD_HOW"
  started=$SECONDS
  (cd "$BUILD_DIR" && in_build ctest --output-on-failure "$@") || status=1
  echo "== win: $build build, $BUILD_HOW: $((SECONDS - started)) s"
done
registry_as_found win "$before" "${keys[@]}" || status=1
exit "$status"

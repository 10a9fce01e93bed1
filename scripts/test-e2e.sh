#!/usr/bin/env bash
# Runs the end-to-end driver, which starts the built Halvetor.exe and drives
# it from outside, on a private display: the window tests once, then the
# countdown tests under a 24-hour (Slovak) and a 12-hour (US English) locale.
# With arguments the driver runs once with them (e.g. --gtest_filter=...), in
# the caller's locale. Each build this machine runs (the 32-bit one through
# qemu-i386 where the kernel runs no 32-bit programs) is driven by its own
# driver (HALVETOR_BUILDS="x64" picks builds). HALVETOR_EXE picks another
# Halvetor.exe.
#
# The one-minute countdown, measured by hand:
#   LC_ALL=sk_SK.UTF-8 scripts/test-e2e.sh --gtest_also_run_disabled_tests \
#     --gtest_filter=Countdown.DISABLED_MeasureOneMinute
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
  HALVETOR_EXE=$(WINELOADER=$WINE64 "$WINE64" winepath -w "$HALVETOR_EXE" | tr -d '\r')
  export HALVETOR_EXE
fi

# The driver ends what it started; this ends anything a crash left behind,
# and lets the next run's processes take their locale afresh.
end_wineserver() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

# The remembered time, the scale and the browser the tests set for a while,
# and the tests' own keys.
keys=('HKCU\Software\Dravelo' 'HKCU\Control Panel\Desktop|LogPixels'
  'HKLM\Software\Classes\https\shell\open\command' 'HKCU\Software\HalvetorTests')
before=$(registry_state "${keys[@]}")
end_wineserver

# drive [VAR=value...] -- driver arguments...
status=0
drive() {
  local vars=()
  while [[ $1 != -- ]]; do vars+=("$1"); shift; done
  shift
  echo "== e2e ($build build, ${HALVETOR_EXE:-${HALVETOR#"$ROOT"/}}, $BUILD_HOW): ${vars[*]:-locale as set} $*"
  local out
  out=$(mktemp)
  in_build env "${vars[@]}" "$WINE" "$BUILD_DIR/bin/e2e_driver.exe" --gtest_color=no "$@" | tee "$out" || status=1
  # A driver that ends early, with whatever exit code, has not run all its tests.
  if ! tr -d '\r' <"$out" | grep -q '^\[  PASSED  \] [0-9]* tests\?\.'; then
    echo "== e2e: the driver ended without GoogleTest's summary"
    status=1
  fi
  rm -f "$out"
  end_wineserver
}

for build in ${HALVETOR_BUILDS:-$(testable_builds)}; do
  use_build "$build"
  started=$SECONDS
  if (($#)); then
    drive -- "$@"
  else
    drive -- '--gtest_filter=-Countdown*'
    # The tests check the clock against HALVETOR_E2E_CLOCK.
    drive LC_ALL=sk_SK.UTF-8 HALVETOR_E2E_CLOCK=24 -- '--gtest_filter=Countdown*'
    drive LC_ALL=en_US.UTF-8 HALVETOR_E2E_CLOCK=12 -- '--gtest_filter=Countdown*'
  fi
  echo "== e2e: $build build, $BUILD_HOW: $((SECONDS - started)) s"
done
registry_as_found e2e "$before" "${keys[@]}" || status=1
end_wineserver
exit "$status"

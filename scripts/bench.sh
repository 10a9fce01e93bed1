#!/usr/bin/env bash
# Runs the benchmarks on a private virtual display. They get a Wine prefix of
# their own: others' windows would skew the figures, and ending the Wine
# server at the end must not end anyone else's programs.
#   HALVETOR_BENCH_CPU=N     the one CPU everything runs on (default 0);
#   HALVETOR_BENCH_CPU=all   no pinning (figures then vary a lot in a VM)
# Arguments name benchmarks to run alone, e.g. scripts/bench.sh bench_shown;
# HALVETOR_BUILDS="x64" picks builds.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$ROOT"
export WINEPREFIX="$ROOT/build/wineprefix-bench"

if [[ -z ${HALVETOR_ON_DISPLAY:-} ]]; then
  # On one CPU the round trips to the Wine server don't wait for another
  # CPU to wake up; that made single timings scatter tenfold.
  pin=()
  cpu=${HALVETOR_BENCH_CPU:-0}
  if [[ $cpu != all ]] && command -v taskset >/dev/null; then
    pin=(taskset -c "$cpu")
  fi
  HALVETOR_ON_DISPLAY=1 HALVETOR_BENCH_PINNED="${pin[*]:-no}" \
    exec "${pin[@]}" xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

benches=("$@")
((${#benches[@]})) || benches=(bench_rebuild bench_startup bench_shown bench_idle)

wine_prefix_ready
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

status=0
echo "Halvetor benchmarks: $(date '+%Y-%m-%d %H:%M'), $("$WINE64" --version), $(nproc --all) CPUs, pinned: ${HALVETOR_BENCH_PINNED}"
echo "Executables (stripped, unused sections left out):"
for exe in build/Halvetor.exe build/x64/Halvetor.exe; do
  [[ -f $exe ]] || { echo "    $exe not built"; continue; }
  printf '    %-24s %8.1f KiB\n' "$exe" "$(($(stat -c %s "$exe") * 10 / 1024))e-1"
done
native=$(runnable_builds)
for build in ${HALVETOR_BUILDS:-$native}; do
  if ! grep -qx "$build" <<<"$native"; then
    echo "$build build not measured: it does not run natively here"
    continue
  fi
  use_build "$build"
  echo
  echo "=== $build build ==="
  for bench in "${benches[@]}"; do
    # Wine writes console lines with CR LF.
    if ! "$WINE" "$BUILD_DIR/bin/$bench.exe" | tr -d '\r'; then
      status=1
    fi
    # Nothing of one benchmark lingers into the next.
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
  done
done
x86_mode
case $X86_MODE in
qemu)
  echo
  echo "32-bit build not measured: it runs here only through $QEMU_VERSION, and emulated timings mean nothing"
  ;;
none)
  echo
  echo "32-bit build not measured: $WHY_NO_32"
  ;;
esac
exit "$status"

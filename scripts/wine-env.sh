# Sourced: a private Wine prefix under build/, never the user's own, and the
# Wine loader for each of the two builds.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="$ROOT/build/wineprefix"
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers popping up in the prefix.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

# Debian's wine and wineboot wrappers pick the 32-bit loader whenever it is
# installed, even on a kernel that can't run it: the loaders are named here.
WINE64=/usr/lib/wine/wine64
WINE32=/usr/lib/wine/wine
export WINELOADER=$WINE64

# Whether this machine runs 32-bit programs, found by starting the loader.
# Sets WHY_NO_32 when it doesn't.
can_run_32() {
  local out
  if [[ ! -x $WINE32 ]]; then
    WHY_NO_32="$WINE32 is not installed"
    return 1
  fi
  if ! out=$("$WINE32" --version 2>&1); then
    WHY_NO_32="its loader $WINE32 does not start here: ${out##*: }"
    return 1
  fi
}

# The builds this machine runs, 64-bit first: x64 [x86].
runnable_builds() {
  echo x64
  if can_run_32; then echo x86; fi
}

# use_build x64|x86: WINE (the loader to start programs with), BUILD_DIR (its
# CMake tree), HALVETOR (its exe, absolute) for that build.
use_build() {
  case $1 in
  x64)
    WINE=$WINE64
    BUILD_DIR="$ROOT/build/x64/win"
    HALVETOR="$ROOT/build/x64/Halvetor.exe"
    ;;
  x86)
    WINE=$WINE32
    BUILD_DIR="$ROOT/build/win"
    HALVETOR="$ROOT/build/Halvetor.exe"
    ;;
  *)
    echo "unknown build: $1" >&2
    return 1
    ;;
  esac
  export WINELOADER=$WINE
}

# The one line a run ends with where the 32-bit build was built but not run.
report_32() {
  if ! can_run_32; then
    echo "32-bit build built but not run: this machine runs no 32-bit programs ($WHY_NO_32)"
  fi
}

# Creates the prefix once; later calls return at once.
wine_prefix_ready() {
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    mkdir -p "$WINEPREFIX"
    echo "wine: creating the private prefix $WINEPREFIX"
    WINELOADER=$WINE64 "$WINE64" wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  # Debian's Wine does not find fonts-wine's fonts by itself: Tahoma for the
  # window, Marlett for the caption buttons.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if [[ -d /usr/share/wine/fonts && ! -f "$fonts/tahoma.ttf" ]]; then
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/*.ttf "$fonts/"
  fi
}

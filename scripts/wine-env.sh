# Sourced: a private Wine prefix under build/, never the user's own.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="$ROOT/build/wineprefix"
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers popping up in the prefix.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

# Creates the prefix once; later calls return at once.
wine_prefix_ready() {
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    mkdir -p "$WINEPREFIX"
    echo "wine: creating the private prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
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

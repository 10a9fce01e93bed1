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

# qemu-i386 for kernels that run no 32-bit programs (scripts/qemu-i386.sh
# fetches it, scripts/qemu-ns.sh runs programs through it).
QEMU_I386="$ROOT/build/qemu/qemu-i386"

# Whether build/qemu/qemu-i386 is there and 9 or later (older ones run Wine
# far too slowly). Sets QEMU_VERSION ("qemu-i386 11.1.3"), or WHY_NO_QEMU.
qemu_i386_ready() {
  local out v
  if [[ ! -x $QEMU_I386 ]]; then
    WHY_NO_QEMU=$(cat "$ROOT/build/qemu/why-not" 2>/dev/null) ||
      WHY_NO_QEMU="build/qemu/qemu-i386 is not fetched (make test fetches it)"
    return 1
  fi
  out=$("$QEMU_I386" --version 2>&1 | head -n 1) || true
  v=${out#qemu-i386 version }
  v=${v%% *}
  if [[ ! $v =~ ^[0-9]+\. ]] || ((${v%%.*} < 9)); then
    WHY_NO_QEMU="build/qemu/qemu-i386 is not version 9 or later: $out"
    return 1
  fi
  QEMU_VERSION="qemu-i386 $v"
}

# How the 32-bit build runs here, found once per shell: X86_MODE is native,
# qemu (only through qemu-i386 in a private namespace) or none, with
# WHY_NO_32 saying why.
x86_mode() {
  local out
  [[ -z ${X86_MODE:-} ]] || return 0
  X86_MODE=none
  if can_run_32; then
    X86_MODE=native
  elif [[ $WHY_NO_32 == *"Exec format error"* ]]; then
    WHY_NO_32="this machine runs no 32-bit programs"
    if ! out=$("$ROOT/scripts/qemu-ns.sh" --check 2>&1); then
      WHY_NO_32+=" and can't make a private namespace for qemu-i386: $(tail -n 1 <<<"$out")"
    elif ! qemu_i386_ready; then
      WHY_NO_32+=" and $WHY_NO_QEMU"
    elif ! out=$("$ROOT/scripts/qemu-ns.sh" "$WINE32" --version 2>&1); then
      WHY_NO_32+=" and its loader $WINE32 does not start through $QEMU_VERSION either: $(tail -n 1 <<<"$out")"
    else
      X86_MODE=qemu
    fi
  fi
}

# The builds this machine runs natively, 64-bit first: x64 [x86].
runnable_builds() {
  echo x64
  if can_run_32; then echo x86; fi
}

# The builds the test tiers run: the 32-bit one also through qemu-i386.
testable_builds() {
  echo x64
  x86_mode
  if [[ $X86_MODE != none ]]; then echo x86; fi
}

# use_build x64|x86: WINE (the loader to start programs with), BUILD_DIR (its
# CMake tree), HALVETOR (its exe, absolute), BUILD_HOW (native or the qemu
# it runs through) for that build; in_build runs a command for it.
use_build() {
  case $1 in
  x64)
    WINE=$WINE64
    BUILD_DIR="$ROOT/build/x64/win"
    HALVETOR="$ROOT/build/x64/Halvetor.exe"
    BUILD_HOW=native
    ;;
  x86)
    WINE=$WINE32
    BUILD_DIR="$ROOT/build/win"
    HALVETOR="$ROOT/build/Halvetor.exe"
    x86_mode
    BUILD_HOW=native
    if [[ $X86_MODE == qemu ]]; then BUILD_HOW=$QEMU_VERSION; fi
    ;;
  *)
    echo "unknown build: $1" >&2
    return 1
    ;;
  esac
  export WINELOADER=$WINE
}

# in_build COMMAND [ARG...]: runs a command that starts the chosen build's
# programs, through qemu-i386 where that build runs only so.
in_build() {
  if [[ $BUILD_HOW == native ]]; then
    "$@"
  else
    "$ROOT/scripts/qemu-ns.sh" "$@"
  fi
}

# The line a test run ends with: how each build ran, or why it did not.
report_builds() {
  x86_mode
  case $X86_MODE in
  native) echo "x64: native; x86: native" ;;
  qemu) echo "x64: native; x86: $QEMU_VERSION" ;;
  *) echo "x64: native; x86: not run ($WHY_NO_32)" ;;
  esac
}

# registry_state KEY[|VALUE]...: each key as reg lists it, all under it, or
# only the value named; or that it is not there. A test run leaves what it
# writes to as it found it: the tiers compare this before and after.
registry_state() {
  local key what listed
  for key in "$@"; do
    what=(/s)
    if [[ $key == *'|'* ]]; then what=(/v "${key#*|}"); fi
    echo "$key:"
    # Wine's reg says on its output that a key is not there.
    if listed=$(WINELOADER=$WINE64 "$WINE64" reg query "${key%%|*}" "${what[@]}" 2>/dev/null); then
      tr -d '\r' <<<"$listed"
    else
      echo "(not there)"
    fi
  done
}

# registry_as_found TIER BEFORE KEY[|VALUE]...: fails, saying what changed,
# unless the keys are as BEFORE (registry_state's) had them.
registry_as_found() {
  local tier=$1 before=$2 after
  shift 2
  after=$(registry_state "$@")
  if [[ $after == "$before" ]]; then
    echo "== $tier: the registry as the tests found it (${*})"
    return 0
  fi
  echo "== $tier: the tests left the registry changed:"
  diff <(echo "$before") <(echo "$after") || true
  return 1
}

# Creates the prefix once, with its 32-bit side where the 32-bit build runs
# here at all; later calls return at once.
wine_prefix_ready() {
  local boot=()
  x86_mode
  # The 32-bit side is filled in only when a prefix is made, and only where
  # the 32-bit loader starts: one made without it is made anew.
  if [[ $X86_MODE != none && $WINEPREFIX == "$ROOT"/build/* && -f "$WINEPREFIX/system.reg" &&
    ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]]; then
    echo "wine: $WINEPREFIX has no 32-bit side; making it anew"
    rm -rf "$WINEPREFIX"
  fi
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    mkdir -p "$WINEPREFIX"
    echo "wine: creating the private prefix $WINEPREFIX"
    if [[ $X86_MODE == qemu ]]; then boot=("$ROOT/scripts/qemu-ns.sh"); fi
    "${boot[@]}" env WINELOADER="$WINE64" "$WINE64" wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  # No window manager runs on the private displays, and Wine waits up to 2 s
  # for one to withdraw each managed window as it goes: a destroyed test
  # window, a program closed at zero. Windows has no such wait. The shared
  # prefix also shows Halvetor on a real desktop (make run): there only the
  # test programs' windows go unmanaged.
  local key='HKCU\Software\Wine\X11 Driver'
  if [[ $WINEPREFIX == "$ROOT/build/wineprefix" ]]; then
    key='HKCU\Software\Wine\AppDefaults\testprog.exe\X11 Driver'
  fi
  if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    if [[ $X86_MODE == qemu ]]; then boot=("$ROOT/scripts/qemu-ns.sh"); fi
    "${boot[@]}" env WINELOADER="$WINE64" "$WINE64" reg add "$key" /v Managed /d N /f >/dev/null 2>&1 || true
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

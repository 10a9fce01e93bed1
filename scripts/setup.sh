#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12. Quick and
# silent when everything is there already.
set -euo pipefail

packages=(
  make cmake ninja-build g++ googletest clang-format
  g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
  wine wine32 wine64 fonts-wine
  xvfb xauth imagemagick zip unzip
  zlib1g-dev
  locales
)
if [[ ${1:-} == --fuzz ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
# wine32 is an i386 package: the architecture must be known first.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  missing+=(i386-architecture)
fi

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=()
  if [[ $(id -u) -ne 0 ]]; then SUDO=(sudo); fi
  "${SUDO[@]}" dpkg --add-architecture i386
  "${SUDO[@]}" apt-get update -q
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${packages[@]}"
fi

# Locales the countdown tests run Halvetor under.
if ! locale -a 2>/dev/null | grep -qix 'sk_SK.utf8' || ! locale -a 2>/dev/null | grep -qix 'en_US.utf8'; then
  SUDO=()
  if [[ $(id -u) -ne 0 ]]; then SUDO=(sudo); fi
  "${SUDO[@]}" sed -i -E 's/^# *(sk_SK.UTF-8 UTF-8|en_US.UTF-8 UTF-8)/\1/' /etc/locale.gen
  "${SUDO[@]}" locale-gen >/dev/null
fi

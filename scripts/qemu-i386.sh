#!/usr/bin/env bash
# Fetches qemu-i386 (9 or later) once into build/qemu/, for machines whose
# kernel runs no 32-bit Linux programs: Debian sid's qemu-user package, taken
# from the machine's own Debian mirror through a private apt configuration
# under build/qemu/apt. The machine's apt sources, lists and state stay as
# they are. Quiet where the binary is there already or not needed; where it
# can't be had, says why in one line and leaves build/qemu/why-not, and still
# exits 0: the 32-bit build is then not run.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"

dir="$ROOT/build/qemu"
why_file="$dir/why-not"

if [[ ! -x $WINE32 ]] || can_run_32; then
  exit 0
fi
# qemu-i386 mends only a kernel that runs no 32-bit programs, and only where
# a private namespace can be made (where not, the test run's last line says
# so).
if [[ $WHY_NO_32 != *"Exec format error"* ]] || ! "$ROOT/scripts/qemu-ns.sh" --check >/dev/null 2>&1; then
  exit 0
fi
if qemu_i386_ready; then
  rm -f "$why_file"
  exit 0
fi

apt_dir="$dir/apt"
log="$dir/fetch.log"

cannot() {
  mkdir -p "$dir"
  echo "qemu-i386 can't be had: $*" | tee "$why_file"
  exit 0
}

# apt's first error or warning in the log, as a cause.
apt_said() {
  grep -m 1 -E '^(E|W): ' "$log" | sed -E 's/^(E|W): //; s/ +/ /g' || echo "see build/qemu/fetch.log"
}

# The mirror that serves the machine's own release: the one whose sources
# name its codename as a suite (security, backports and third-party
# repositories name other suites). apt reads both source formats.
debian_mirror() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [[ -n $codename ]] || return 1
  # Prints what an update would fetch; fetches, locks and runs nothing.
  apt-get update --print-uris 2>/dev/null |
    sed -n -E "s|^'(.*)/dists/$codename/(In)?Release' .*|\1|p" | head -n 1 | grep .
}

mkdir -p "$dir"
: >"$log"
mirror=$(debian_mirror) || cannot "no Debian mirror for this release found in the apt sources"
echo "qemu-i386: this machine runs no 32-bit programs; fetching qemu-user from Debian sid once (about 85 MB) from $mirror"

rm -rf "$apt_dir/lists" "$apt_dir/download"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" \
  "$apt_dir/sources.list.d" "$apt_dir/preferences.d" "$apt_dir/download"
echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror sid main" >"$apt_dir/sources.list"
# Read after the machine's own configuration (its proxies stay in force):
# only sid, only this architecture, private lists and cache, and none of the
# machine's update hooks.
cat >"$apt_dir/apt.conf" <<CONF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::Etc::Preferences "$apt_dir/preferences";
Dir::Etc::PreferencesParts "$apt_dir/preferences.d";
Dir::State "$apt_dir";
Dir::State::Lists "$apt_dir/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$apt_dir/cache";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
Acquire::Languages "none";
#clear APT::Architectures;
APT::Architectures { "$(dpkg --print-architecture)"; };
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
CONF
apt=(-c "$apt_dir/apt.conf" -q)

# sid's Release file is checked against Debian's archive keyring.
apt-get "${apt[@]}" update --error-on=any >>"$log" 2>&1 ||
  cannot "apt-get update of sid from $mirror failed: $(apt_said)"
# apt downloads as its own user where it runs as root.
if [[ $(id -u) -eq 0 ]] && id _apt >/dev/null 2>&1; then
  chown _apt "$apt_dir/download"
fi
(cd "$apt_dir/download" && apt-get "${apt[@]}" download qemu-user) >>"$log" 2>&1 ||
  cannot "apt-get download qemu-user from sid failed: $(apt_said)"
deb=("$apt_dir"/download/qemu-user_*.deb)
dpkg-deb --fsys-tarfile "${deb[0]}" | tar -x -O ./usr/bin/qemu-i386 >"$dir/qemu-i386.new" ||
  cannot "no usr/bin/qemu-i386 in ${deb[0]##*/}"
chmod 755 "$dir/qemu-i386.new"
mv "$dir/qemu-i386.new" "$QEMU_I386"
rm -rf "$apt_dir"

qemu_i386_ready || cannot "$WHY_NO_QEMU"
rm -f "$why_file"
echo "qemu-i386: $QEMU_VERSION in build/qemu/qemu-i386"

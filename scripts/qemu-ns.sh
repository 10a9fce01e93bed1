#!/usr/bin/env bash
# qemu-ns.sh COMMAND [ARG...] runs COMMAND in a private user and mount
# namespace whose own binfmt_misc hands i386 Linux programs to
# build/qemu/qemu-i386 (scripts/qemu-i386.sh fetches it), so Wine's 32-bit
# loader starts on a kernel that runs no 32-bit programs. Since Linux 6.7 a
# user namespace mounts a binfmt_misc of its own: the machine's stays as it
# is. A Wine server started in there is ended before the namespace goes.
# qemu-ns.sh --check only tells whether such a namespace can be made here.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
QEMU_I386="$ROOT/build/qemu/qemu-i386"
mnt="$ROOT/build/qemu/binfmt"

namespaces() { echo "$(readlink /proc/self/ns/user) $(readlink /proc/self/ns/mnt)"; }

if [[ -z ${QEMU_NS_OUTSIDE:-} ]]; then
  mkdir -p "$mnt"
  QEMU_NS_OUTSIDE=$(namespaces) exec unshare --user --map-root-user --mount --fork -- \
    "$0" "$(id -u)" "$(id -g)" "$@"
fi

# Everything below mounts, registers and ends processes: only ever in a
# namespace of its own, never in the caller's (nor the machine's).
read -r outer_user outer_mnt <<<"$QEMU_NS_OUTSIDE"
read -r user_ns mnt_ns <<<"$(namespaces)"
read -r _ _ map_count <<<"$(head -n 1 /proc/self/uid_map)"
if [[ $user_ns == "$outer_user" || $mnt_ns == "$outer_mnt" || $map_count != 1 ]]; then
  echo "qemu-ns: not in a namespace of its own; nothing done" >&2
  exit 1
fi
unset QEMU_NS_OUTSIDE
uid=$1 gid=$2
shift 2

if ! err=$(mount -t binfmt_misc binfmt_misc "$mnt" 2>&1); then
  echo "a user namespace can't mount its own binfmt_misc here (Linux $(uname -r); 6.7 or later needed): ${err##*: }" >&2
  exit 1
fi
if [[ ${1:-} == --check ]]; then
  exit 0
fi
if [[ ! -x $QEMU_I386 ]]; then
  echo "$QEMU_I386 is missing (scripts/qemu-i386.sh fetches it)" >&2
  exit 1
fi

# The i386 ELF magic and mask of Debian's qemu binfmt files. F: the kernel
# opens qemu-i386 now, so it is found whatever the program's mounts.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
printf '%s\n' ":qemu-i386:M::$magic:$mask:$QEMU_I386:F" >"$mnt/register"

# In here the caller is root; a caller who isn't gets their own ids back in
# a nested namespace (the registration above still serves it): Wine keeps
# its server's socket under /tmp/.wine-<uid> and wants the prefix's owner.
as_caller() {
  if [[ $uid != 0 ]]; then
    unshare --user --map-user="$uid" --map-group="$gid" -- "$@"
  else
    "$@"
  fi
}

# Processes in this private mount namespace other than unshare waiting for
# this shell, this shell and the subshell asking.
leftovers() {
  local p
  for p in /proc/[0-9]*; do
    p=${p#/proc/}
    [[ $p != "$PPID" && $p != "$$" && $p != "$BASHPID" ]] || continue
    if [[ $(readlink "/proc/$p/ns/mnt" 2>/dev/null) == "$mnt_ns" ]]; then
      echo "$p"
    fi
  done
}

status=0
as_caller "$@" || status=$?

# The Wine server leaves by itself seconds after its last program; one kept
# longer by a program left running is made to end it.
if [[ -n $(leftovers) ]]; then
  as_caller timeout 20 wineserver -w 2>/dev/null || true
fi
if [[ -n $(leftovers) ]]; then
  as_caller wineserver -k 2>/dev/null || true
  as_caller timeout 20 wineserver -w 2>/dev/null || true
  left=$(leftovers)
  if [[ -n $left ]]; then
    echo "qemu-ns: still running after the command and its Wine server ended: ${left//$'\n'/ }" >&2
  fi
fi
exit "$status"

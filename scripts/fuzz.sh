#!/usr/bin/env bash
# Fuzzes the time text parser for a bounded time (FUZZ_SECONDS, default 30).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build/fuzz"
seconds="${FUZZ_SECONDS:-30}"
cxx="${CXX_FUZZ:-clang++}"
flags=(-std=c++20 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -g -O1 -I"$root")

# True when the compiler can link a fuzz target.
can_fuzz() {
    command -v "$cxx" >/dev/null 2>&1 || return 1
    local probe
    probe="$(mktemp -d)"
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
        >"$probe/probe.cpp"
    "$cxx" "${flags[@]}" "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
    local status=$?
    rm -rf "$probe"
    return $status
}

if ! can_fuzz; then
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y clang libclang-rt-14-dev
    can_fuzz || { echo "fuzz.sh: $cxx still cannot build a fuzz target" >&2; exit 1; }
fi

mkdir -p "$out/corpus"
"$cxx" "${flags[@]}" \
    "$root/tests/fuzz/time_text_fuzz.cpp" "$root/core/time_text.cpp" \
    -o "$out/time_text_fuzz"

# Seeds: first byte picks flags and markers, second the separators.
seed() { printf "$2" >"$out/corpus/seed_$1"; }
seed plain '\x00\x09'"1:02:03.500"
seed twelve '\x0a\x09'"12:01:00 PM"
seed prefix '\x0e\x09'"AM 01:00:00"
seed dotted '\x00\x12'"1.02.03,040"

cd "$out"
"$out/time_text_fuzz" -max_total_time="$seconds" -max_len=64 "$out/corpus"

#!/usr/bin/env bash
# Formats the C++ sources with the tree's .clang-format; with --check, says
# which files differ and fails, changing nothing. Debian 12's clang-format
# (version 14) is the one the tree is formatted with.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $format ]]; then
  echo "format: clang-format is not installed (make setup installs it)" >&2
  exit 1
fi
mapfile -t files < <(find core system ui app tests tools -name '*.cpp' -o -name '*.h' | sort)
if [[ ${1:-} == --check ]]; then
  if ! "$format" --dry-run --Werror "${files[@]}"; then
    echo "format: the files above are not formatted: run make format" >&2
    exit 1
  fi
else
  "$format" -i "${files[@]}"
fi

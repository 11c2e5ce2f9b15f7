#!/usr/bin/env bash
# Configures and builds into build/ (Release), in parallel: the targets named
# as arguments, or everything (every test and benchmark too) without any.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build build -j "$(nproc)" "${targets[@]}"

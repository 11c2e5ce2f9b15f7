#!/usr/bin/env bash
# Configures and builds everything (the program, every test and benchmark) with
# clang 14 into build-clang/ (Release); installs clang 14 when it is missing.
# Arguments are passed to the build (targets: --target NAME).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh clang-14
cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build-clang -j "$(nproc)" "$@"

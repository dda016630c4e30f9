#!/usr/bin/env bash
# Builds the module with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors, into
# build/ and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug -DPT_SANITIZE=ON -DPT_BUILD_BENCH=OFF -DPT_WERROR=ON
cmake --build build -j"$(nproc)"
cd build
ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$(nproc)"

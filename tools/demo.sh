#!/usr/bin/env bash
# Builds the module and the reference host into build/ and runs the demo order.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DPT_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target pt_Incoming pt-host >/dev/null
./build/pt-host demo

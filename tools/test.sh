#!/usr/bin/env bash
# Builds the module with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors, into
# build/ and runs every test. The storage and scenario tests run on both database engines: on a
# file and on the PostgreSQL server PT_TEST_PG names, or else on a temporary server of their own
# (tools/pg_cluster.sh), stopped at the end however the tests end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug -DPT_SANITIZE=ON -DPT_BUILD_BENCH=OFF -DPT_WERROR=ON
cmake --build build -j"$(nproc)"
if [ -z "${PT_TEST_PG:-}" ]; then
  cluster=$(mktemp -d /tmp/pt-test-pg.XXXXXX)
  pg_cluster="$(pwd)/tools/pg_cluster.sh"
  trap 'bash "$pg_cluster" stop "$cluster"' EXIT
  PT_TEST_PG=$(bash "$pg_cluster" start "$cluster")
  export PT_TEST_PG
fi
cd build
ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j"$(nproc)"

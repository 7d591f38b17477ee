#!/usr/bin/env bash
# Sets up, builds and runs every test; then builds the display-free tests with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake --build build
(cd build && ctest --output-on-failure -j2)

scripts/setup.sh build-sanitize -DQUILLMERE_SANITIZE=ON -DQUILLMERE_BENCHMARKS=OFF
cmake --build build-sanitize --target logic_tests
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -L logic -j2)

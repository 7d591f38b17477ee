#!/usr/bin/env bash
# Sets up, builds and starts Quillmere.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake --build build
exec build/bin/quillmere "$@"

#!/usr/bin/env bash
# Builds everything and runs every test; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
cd build
# In-process tests run on virtual time and in parallel; the lab tests (network namespaces, the USB
# VM) use real time and short time-outs, so they run one at a time, away from that load.
ctest --output-on-failure -j"$(nproc)" -LE '^lab$'
ctest --output-on-failure -L '^lab$'

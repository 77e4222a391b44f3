#!/usr/bin/env bash
# Builds everything and runs every test, then builds the Debian package, installs it, checks it
# and removes it again; exits non-zero on any failure. CI runs this (.ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j"$(nproc)"
# In-process tests run on virtual time and in parallel; the lab tests (network namespaces, the USB
# VM) use real time and short time-outs, so they run one at a time, away from that load.
(cd build && ctest --output-on-failure -j"$(nproc)" -LE '^lab$')
(cd build && ctest --output-on-failure -L '^lab$')
# 77: skipped (no root or sudo, or an installation of the user's own that stays untouched).
status=0
bash tests/packaging/check-installed-package.sh build "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)" ||
  status=$?
[ $status -eq 0 ] || [ $status -eq 77 ] || exit $status

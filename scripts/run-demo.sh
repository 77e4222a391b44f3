#!/usr/bin/env bash
# Builds the program and starts the demo: the window with a virtual printer of the family on a
# virtual USB bus, and the printer's front panel beside it. The installed wrt84-servokit uses the
# real platform and real printers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
mkdir -p run && cd run
exec ../build/demo/wrt84-servokit-demo

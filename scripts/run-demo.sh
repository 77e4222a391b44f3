#!/usr/bin/env bash
# Builds the demo and starts it: the window with a virtual printer of the family on a virtual USB
# bus, and the printer's front panel beside it. Installs and builds only what the demo needs
# (no tests); its settings stay in run/ (the installed wrt84-servokit uses the real platform and
# keeps its settings in ~/.config/wrt84-servokit). Options go to the demo (--help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh demo
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build --target wrt84-servokit-demo -j"$(nproc)"
mkdir -p run && cd run
exec ../build/demo/wrt84-servokit-demo "$@"

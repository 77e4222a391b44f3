#!/bin/bash
# Screenshots of a LAN scan (in progress, result) under Xvfb in a lab of three family printers,
# one of another make and one SNMP-only host. Root only.
# Usage: sudo tests/net/shots/lan-shots.sh BUILD-DIR OUTPUT-FOLDER
set -eu
build="$1"
out=$(mkdir -p "$2" && cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
exec bash "$here/../../lab/netns-lab.sh" run --printers 3 --foreign 1 --snmp-only 1 \
    --printer-bin "$build/sim/wrt84-virtual-printer" -- \
    xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb "$build/tests/net/lan_shots" "$out"

#!/bin/bash
# The window's stall benchmark on the namespace LAN (tests/lab/netns-lab.sh), root only: each
# case with the session on its own thread and, for the comparison, inline as before.
#   - a LAN poll of a printer that answers ping but whose SNMP agent is silent (powered off)
#   - start-up with a saved LAN printer that is off (an address where nobody answers), its
#     longest stall and its time to the first paint against a plain Qt window, side by side
#   - a nozzle-pattern wait on the in-process USB printer
#   - a LAN scan of COUNT virtual printers (default 250), on bench/scan-bench.sh's LAN
# Usage: sudo bench/window-bench.sh BUILD-DIR [COUNT]
set -u
build="${1:?usage: window-bench.sh BUILD-DIR [COUNT]}"
count="${2:-250}"
here="$(cd "$(dirname "$0")" && pwd)"
bench="$build/bench/window_bench"
printer="$build/sim/wrt84-virtual-printer"
[ "$(id -u)" = 0 ] || { echo "window-bench: needs root (network namespaces)" >&2; exit 2; }
[ -x "$bench" ] && [ -x "$printer" ] || { echo "window-bench: build with -DSERVOKIT_BENCHMARKS=ON first" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen

profile=$(mktemp /tmp/wrt84-window-bench.XXXXXX)
trap 'rm -f "$profile"' EXIT
echo "power = off" >"$profile"

status=0
"$here/../tests/lab/netns-lab.sh" run --printers 1 --profile "$profile" --printer-bin "$printer" -- \
    bash -c '
        b="$0"
        for mode in "" --inline; do
            "$b" poll "$WRT84_LAB_PRINTER1" $mode
            "$b" startup-stall "$WRT84_LAB_FREE_ADDR" $mode
        done
        "$b" startup "$WRT84_LAB_FREE_ADDR"
        "$b" startup "$WRT84_LAB_FREE_ADDR" --inline
    ' "$bench" || status=1
for mode in "" --inline; do
    "$bench" nozzle $mode || status=1
done
for inline in 0 1; do
    WINDOW_BENCH_INLINE=$inline SCAN_BENCH_BIN="$bench" "$here/scan-bench.sh" "$build" "$count" || status=1
done
exit "$status"

#!/usr/bin/env bash
# The exporter's benchmark against one virtual printer:
#   bench/exporter-bench.sh BUILD-DIR [RUNS] [DELAY-MS]
# Without DELAY-MS the printer runs on a loopback address of this run with an SNMP port of its
# own (no root needed): the query then takes some 40 microseconds, and the probe's fixed HTTP
# exchange weighs against it as it never does on a network. With DELAY-MS (root) it runs in the
# namespace LAN of tests/lab/netns-lab.sh, its link delaying every frame by DELAY-MS each way,
# as a printer on a site's network is.
set -euo pipefail
build=$(realpath "${1:?usage: exporter-bench.sh BUILD-DIR [RUNS] [DELAY-MS]}")
runs=${2:-200}
delay=${3:-}
if [ -n "$delay" ]; then
  exec "$(dirname "$0")/../tests/lab/netns-lab.sh" run --printers 1 --delay "$delay" \
    --printer-bin "$build/sim/wrt84-virtual-printer" -- \
    bash -c "\"$build/bench/exporter_bench\" \"\$WRT84_LAB_PRINTER1\" 161 $runs"
fi
address="127.84.$((($$ >> 8) & 255)).$(( ($$ & 255) > 0 ? ($$ & 255) : 1 ))"
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
tcp=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
log=$(mktemp)
"$build/sim/wrt84-virtual-printer" --address "$address" --no-broadcast --snmp-port "$port" --tcp-port "$tcp" \
  </dev/null >/dev/null 2>"$log" &
printer=$!
trap 'kill $printer 2>/dev/null; wait $printer 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 100); do grep -q "serving TCP port" "$log" && break; sleep 0.05; done
"$build/bench/exporter_bench" "$address" "$port" "$runs"

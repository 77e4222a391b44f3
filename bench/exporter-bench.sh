#!/usr/bin/env bash
# The exporter's benchmark: a virtual printer on a loopback address of this run with an SNMP port
# of its own (no root needed), then exporter_bench against it.
#   bench/exporter-bench.sh BUILD-DIR [RUNS]
set -euo pipefail
build=$(realpath "${1:?usage: exporter-bench.sh BUILD-DIR [RUNS]}")
runs=${2:-200}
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

#!/bin/bash
# The scan benchmark: a namespace LAN of COUNT virtual printers of the family (25 to a
# namespace, each on its own address), and the window's scan run in the program's namespace
# (build/bench/scan_bench). Root only; everything it creates is removed on exit.
#
# Each count is scanned with the program's own receive queue and with a desktop's maximum.
#
# With --silent, two printers of the family among each count of hosts that answer the probe but
# never the family check (all in one namespace, one process answering for them): the scan is to
# list both within the 5 s probe and 3 s.
#
# Usage: sudo bench/scan-bench.sh BUILD-DIR [COUNT...]   (default counts: 50 250)
#        sudo bench/scan-bench.sh BUILD-DIR --silent [SILENT-COUNT...]   (default: 150 2000)
set -u
build="${1:?usage: scan-bench.sh BUILD-DIR [COUNT...] | --silent [SILENT-COUNT...]}"
shift
silent_mode=0
if [ "${1:-}" = --silent ]; then
    silent_mode=1
    shift
fi
counts=("$@")
if [ "$silent_mode" = 1 ]; then
    silent_counts=("$@")
    [ ${#silent_counts[@]} -eq 0 ] && silent_counts=(150 2000)
    counts=(2)
fi
[ ${#counts[@]} -eq 0 ] && counts=(50 250)
# SCAN_BENCH_BIN: another scan to run there (bench/window-bench.sh runs the window's).
bench="${SCAN_BENCH_BIN:-$build/bench/scan_bench}"
printer="$build/sim/wrt84-virtual-printer"
[ "$(id -u)" = 0 ] || { echo "scan-bench: needs root (network namespaces)" >&2; exit 2; }
[ -x "$bench" ] && [ -x "$printer" ] || { echo "scan-bench: build with -DSERVOKIT_BENCHMARKS=ON first" >&2; exit 2; }

id=$(od -An -N4 -tx1 /dev/urandom | tr -d ' \n')
base="wrt84scan-$id"
dir=$(mktemp -d "/tmp/wrt84-scan-$id.XXXXXX")
namespaces=()
pids=()
cleanup() {
    trap - EXIT INT TERM HUP
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    for ns in "${namespaces[@]}"; do ip netns del "$ns" 2>/dev/null; done
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The printers of a real LAN do not run on the program's machine: here they keep off the
# scan's processor, so that a thousand of them waking at once do not stand for the program.
cpus=$(nproc)
scan_cpu=0
printer_cpus="1-$((cpus - 1))"
[ "$cpus" -lt 2 ] && printer_cpus=0

newns() { ip netns add "$1" && namespaces+=("$1") && ip -n "$1" link set lo up; }
port=0
join() { # namespace address...
    local ns="$1"
    shift
    port=$((port + 1))
    ip -n "$base-sw" link add "p$port" type veth peer name eth0 netns "$ns"
    ip -n "$base-sw" link set "p$port" master br0 up
    for address in "$@"; do ip -n "$ns" addr add "$address/16" dev eth0; done
    ip -n "$ns" link set eth0 up
}

newns "$base-sw"
ip -n "$base-sw" link add br0 type bridge
ip -n "$base-sw" link set br0 up
newns "$base-host"
join "$base-host" 10.85.0.1
# The switch, too, is no work of the program's machine: the probe's flood to every port is
# handled on the printers' processors, not on the scan's.
ip netns exec "$base-sw" sh -c "printf '%x' $(( (1 << cpus) - 2 )) >/sys/class/net/p1/queues/rx-0/rps_cpus" ||
    echo "scan-bench: the switch's flood stays on the scan's processor" >&2

status=0
started=0
all=()
for count in "${counts[@]}"; do
    # Printers are added to those of the previous count.
    while [ "$started" -lt "$count" ]; do
        group=$((started / 25))
        ns="$base-g$group"
        addresses=()
        for k in $(seq "$started" $((started + 24))); do
            [ "$k" -ge "$count" ] && break
            addresses+=("10.85.$((1 + k / 200)).$((10 + k % 200))")
        done
        newns "$ns"
        join "$ns" "${addresses[@]}"
        for address in "${addresses[@]}"; do
            started=$((started + 1))
            printf 'serial = TV84SCAN%05d\n' "$started" >"$dir/p$started.profile"
            ip netns exec "$ns" taskset -c "$printer_cpus" "$printer" --address "$address" --profile "$dir/p$started.profile" \
                </dev/null >/dev/null 2>"$dir/p$started.log" &
            pids+=($!)
            all+=("$address")
        done
    done
    for k in $(seq "$count"); do
        for _ in $(seq 200); do grep -q "serving TCP port" "$dir/p$k.log" 2>/dev/null && break; sleep 0.05; done
    done
    if [ "$silent_mode" = 1 ]; then
        # The silent crowd from 10.85.100.1 on, in a namespace of its own; more for each count.
        newns "$base-silent"
        join "$base-silent"
        have=0
        for silent in "${silent_counts[@]}"; do
            for k in $(seq "$have" $((silent - 1))); do
                echo "addr add 10.85.$((100 + k / 250)).$((1 + k % 250))/16 dev eth0"
            done | ip -n "$base-silent" -batch - || status=1
            [ "$silent" -gt "$have" ] && have="$silent"
            [ -n "${answerer:-}" ] && kill -TERM "$answerer" 2>/dev/null && wait "$answerer" 2>/dev/null
            ip netns exec "$base-silent" taskset -c "$printer_cpus" "$bench" --answer-probes \
                </dev/null >"$dir/silent.log" 2>&1 &
            answerer=$!
            pids+=("$answerer")
            for _ in $(seq 200); do grep -q "answering" "$dir/silent.log" 2>/dev/null && break; sleep 0.05; done
            echo "== $count printers among $silent silent hosts, the program's receive queue"
            SCAN_BENCH_SILENT="$silent" SCAN_BENCH_PRINTERS="${all[*]}" ip netns exec "$base-host" \
                taskset -c "$scan_cpu" "$bench" || status=1
            tail -n 1 "$dir/silent.log"
        done
        continue
    fi
    echo "== $count printers, the program's receive queue"
    SCAN_BENCH_PRINTERS="${all[*]}" ip netns exec "$base-host" taskset -c "$scan_cpu" "$bench" || status=1
    echo "== $count printers, a desktop's maximum receive queue (212992 bytes)"
    SCAN_BENCH_QUEUE=212992 SCAN_BENCH_PRINTERS="${all[*]}" ip netns exec "$base-host" taskset -c "$scan_cpu" "$bench" ||
        status=1
done
exit "$status"

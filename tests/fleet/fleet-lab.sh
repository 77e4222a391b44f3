#!/bin/bash
# Two subnets joined by a router, in network namespaces: the program's host and one fleet of
# virtual printers (wrt84-virtual-printer --printers N) on 10.84.1.0/24, another fleet behind the
# router on 10.84.2.0/24. Broadcast and multicast stay in the first subnet; unicast is routed.
# Names follow netns-lab.sh (wrt84-PID-RANDOM-ROLE), so its sweep removes what a killed run left.
# Everything is removed on exit.
#
# Usage: fleet-lab.sh PRINTER_BIN COUNT -- COMMAND [ARG...]
# COMMAND runs as root in the host's namespace with
#   WRT84_FLEET_LAB_HOST      10.84.1.1 (its default route is the router, 10.84.1.254)
#   WRT84_FLEET_LAB_LOCAL     the first printer of the local subnet (10.84.1.11), COUNT in a row
#   WRT84_FLEET_LAB_REMOTE    the first printer behind the router (10.84.2.11), COUNT in a row
#   WRT84_FLEET_LAB_COUNT     COUNT
#   WRT84_FLEET_LAB_LOCAL_CTL, WRT84_FLEET_LAB_REMOTE_CTL  control FIFOs of the two fleets
# Exit status: COMMAND's; 77 when the lab cannot run here (not root, no namespaces); 2 when it
# could not be set up.

set -u
bin="$1" count="$2"
shift 2
[ "${1:-}" = "--" ] && shift
if [ "$(id -u)" != 0 ] || ! ip netns list >/dev/null 2>&1; then
    echo "fleet-lab: needs root and ip netns; skipped"
    exit 77
fi
id="$$-$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')"
base="wrt84-$id"
dir=$(mktemp -d "/tmp/wrt84-lab-$id.XXXXXX")
namespaces=() pids=() holders=()
cleanup() {
    trap - EXIT INT TERM
    local pid ns
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    for fd in "${holders[@]}"; do exec {fd}>&- 2>/dev/null; done
    for ns in "${namespaces[@]}"; do ip netns del "$ns" 2>/dev/null; done
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
fail() { echo "fleet-lab: $*" >&2; exit 2; }
newns() {
    ip netns add "$1" || fail "cannot create namespace $1"
    namespaces+=("$1")
    ip -n "$1" link set lo up
}

router="$base-router" host="$base-host" local="$base-local" remote="$base-remote"
newns "$router"; newns "$host"; newns "$local"; newns "$remote"
ip netns exec "$router" sysctl -q -w net.ipv4.ip_forward=1
for side in 1 2; do
    ip -n "$router" link add "br$side" type bridge
    ip -n "$router" addr add "10.84.$side.254/24" dev "br$side"
    ip -n "$router" link set "br$side" up
done
port=0
plug() { # namespace side address
    port=$((port + 1))
    ip -n "$router" link add "p$port" type veth peer name eth0 netns "$1" || fail "cannot create veth for $1"
    ip -n "$router" link set "p$port" master "br$2" up
    ip -n "$1" addr add "$3/24" dev eth0
    ip -n "$1" link set eth0 up
    ip -n "$1" route add default via "10.84.$2.254"
}
plug "$host" 1 10.84.1.1
plug "$local" 1 10.84.1.10
plug "$remote" 2 10.84.2.10

start_fleet() { # namespace name first-address
    local i last=$((10 + count))
    for i in $(seq 11 "$last"); do ip -n "$1" addr add "${3%.*}.$i/32" dev eth0; done
    mkfifo "$dir/$2.ctl"
    local holder
    exec {holder}<>"$dir/$2.ctl"
    holders+=("$holder")
    ip netns exec "$1" "$bin" --address "$3" --printers "$count" <"$dir/$2.ctl" >"$dir/$2.out" 2>"$dir/$2.log" &
    pids+=($!)
    for _ in $(seq 100); do grep -q "serving" "$dir/$2.log" 2>/dev/null && return 0; sleep 0.05; done
    fail "the $2 fleet did not start: $(tail -n 3 "$dir/$2.log")"
}
start_fleet "$local" local 10.84.1.11
start_fleet "$remote" remote 10.84.2.11

export WRT84_FLEET_LAB_HOST=10.84.1.1 WRT84_FLEET_LAB_LOCAL=10.84.1.11 WRT84_FLEET_LAB_REMOTE=10.84.2.11
export WRT84_FLEET_LAB_COUNT="$count" WRT84_FLEET_LAB_LOCAL_CTL="$dir/local.ctl" WRT84_FLEET_LAB_REMOTE_CTL="$dir/remote.ctl"
ip netns exec "$host" "$@"
status=$?
if [ $status -ne 0 ]; then
    echo "fleet-lab: the local fleet's log ends:"; tail -n 5 "$dir/local.log"
    echo "fleet-lab: the remote fleet's log ends:"; tail -n 5 "$dir/remote.log"
fi
exit $status

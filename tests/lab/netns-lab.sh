#!/bin/bash
# A LAN lab in network namespaces: one namespace for the program under test, one per virtual
# printer, all joined by a bridge that lives in a namespace of its own, so nothing of the host's
# own network is touched. Names carry a random run id, so runs can overlap. Everything is removed
# on exit, also after a failure or a signal.
#
# Usage:
#   netns-lab.sh run [options] -- COMMAND [ARG...]
#   netns-lab.sh check        exit 0 when the lab can run here (root, ip netns), else 1 with why
#   netns-lab.sh sweep        remove what runs killed without their clean-up (SIGKILL) left behind
#   netns-lab.sh --help
#
# Options of run:
#   --printers N        family printers (wrt84-virtual-printer), default 1
#   --foreign M         virtual printers with another make's identity, default 0
#   --snmp-only K       hosts that answer SNMP but are no printers (net-snmp's snmpd), default 0
#   --snmpd-device-id TEXT  the SNMP-only hosts publish TEXT as their device-ID string (a
#                       real agent, not ours, for checking the program's query)
#   --profile FILE      profile for every family printer (see wrt84-virtual-printer --help);
#                       each printer still gets its own serial number first
#   --printer-bin PATH  the virtual printer executable (default: $WRT84_VIRTUAL_PRINTER, or
#                       wrt84-virtual-printer on PATH)
#   --keep-dir DIR      keep logs and control files in DIR (default: a temporary folder, removed)
#   --delay MS          each family printer's link delays every frame by MS milliseconds in each
#                       direction (a round trip of twice MS), through vde_switch and wirefilter
#                       (Debian packages vde-switch, vde-wirefilter); this kernel has no netem
#
# COMMAND runs as root inside the program's namespace with these variables:
#   WRT84_LAB_HOST_ADDR     the program's address (10.84.0.1)
#   WRT84_LAB_NETMASK       255.255.255.0 (prefix in WRT84_LAB_PREFIX, 24)
#   WRT84_LAB_PRINTERS      family printers' addresses, blank-separated (10.84.0.11 ...)
#   WRT84_LAB_PRINTER1 ...  each family printer's address
#   WRT84_LAB_SERIAL1 ...   each family printer's serial number (TV84LAB00001 ...)
#   WRT84_LAB_FOREIGN       addresses of the other make's printers (10.84.0.101 ...)
#   WRT84_LAB_SNMP_ONLY     addresses of the SNMP-only hosts (10.84.0.151 ...)
#   WRT84_LAB_FREE_ADDR     an address of the subnet where nobody answers (10.84.0.250)
#   WRT84_LAB_NETNS         the program's namespace; WRT84_LAB_PRINTER_NETNS1 ... the printers'
#   WRT84_LAB_DIR           the run's folder: printerN.log (the printer's log, one line per
#                           command and datagram), printerN.out (answers to control commands),
#                           printerN.ctl (write control lines here, e.g. echo cancel > ...ctl)
# COMMAND is root in its namespace: it may change that namespace's settings, for example
# sysctl -w net.ipv4.ping_group_range="0 2147483647" for unprivileged ICMP sockets.
# The exit status is COMMAND's, or 2 when the lab could not be set up.

set -u

PREFIX=10.84.0
HOST_ADDR=$PREFIX.1
FREE_ADDR=$PREFIX.250
MCAST_GROUP=224.0.1.60

usage() { sed -n '2,/^$/p' "$0" | sed 's/^# \{0,1\}//'; }

check() {
    if [ "$(id -u)" != 0 ]; then
        echo "netns-lab: needs root (network namespaces)"
        return 1
    fi
    if ! command -v ip >/dev/null || ! ip netns list >/dev/null 2>&1; then
        echo "netns-lab: ip netns is not available"
        return 1
    fi
    local probe="wrt84-check-$$-$RANDOM"
    if ! ip netns add "$probe" 2>/dev/null; then
        echo "netns-lab: cannot create a network namespace"
        return 1
    fi
    ip netns del "$probe"
    return 0
}

# Namespaces are named wrt84-PID-RANDOM-ROLE, PID being the run's own: a run whose process is
# gone can be recognised and swept.
sweep() {
    local ns pid run
    for ns in $(ip netns list 2>/dev/null | awk '{print $1}' | grep -E '^wrt84-[0-9]+-[0-9a-f]+-'); do
        pid=${ns#wrt84-}
        pid=${pid%%-*}
        kill -0 "$pid" 2>/dev/null && continue
        ip netns pids "$ns" 2>/dev/null | xargs -r kill -KILL 2>/dev/null
        ip netns del "$ns" && echo "removed $ns"
        run=${ns#wrt84-}
        run=${run%-*}
        rm -rf "/tmp/wrt84-lab-$run".*
    done
    return 0
}

case "${1:-}" in
    check) check; exit $? ;;
    sweep) check >/dev/null || { check; exit 1; }; sweep; exit 0 ;;
    run) shift ;;
    -h|--help|help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
esac

printers=1 foreign=0 snmponly=0 profile="" keepdir="" snmpd_id="" delay=0
bin="${WRT84_VIRTUAL_PRINTER:-}"
while [ $# -gt 0 ]; do
    case "$1" in
        --printers) printers="$2"; shift 2 ;;
        --foreign) foreign="$2"; shift 2 ;;
        --snmp-only) snmponly="$2"; shift 2 ;;
        --snmpd-device-id) snmpd_id="$2"; shift 2 ;;
        --profile) profile="$2"; shift 2 ;;
        --printer-bin) bin="$2"; shift 2 ;;
        --keep-dir) keepdir="$2"; shift 2 ;;
        --delay) delay="$2"; shift 2 ;;
        --) shift; break ;;
        *) echo "netns-lab: unknown option $1" >&2; exit 2 ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "netns-lab: no command given (run [options] -- COMMAND)" >&2
    exit 2
fi
for n in "$printers" "$foreign" "$snmponly" "$delay"; do
    case "$n" in ''|*[!0-9]*) echo "netns-lab: counts must be numbers" >&2; exit 2 ;; esac
done
if [ "$printers" -gt 80 ] || [ "$foreign" -gt 40 ] || [ "$snmponly" -gt 40 ]; then
    echo "netns-lab: at most 80 printers, 40 foreign, 40 SNMP-only hosts" >&2
    exit 2
fi
if ! why=$(check); then
    echo "$why" >&2
    exit 2
fi
[ -z "$bin" ] && bin=$(command -v wrt84-virtual-printer || true)
if [ $((printers + foreign)) -gt 0 ] && [ ! -x "$bin" ]; then
    echo "netns-lab: virtual printer executable not found (--printer-bin or WRT84_VIRTUAL_PRINTER)" >&2
    exit 2
fi
if [ "$delay" -gt 0 ] && { ! command -v vde_switch >/dev/null || ! command -v wirefilter >/dev/null; }; then
    echo "netns-lab: --delay needs vde_switch and wirefilter (Debian packages vde-switch, vde-wirefilter)" >&2
    exit 2
fi
if [ "$snmponly" -gt 0 ] && ! command -v snmpd >/dev/null; then
    echo "netns-lab: --snmp-only needs snmpd (Debian package snmpd)" >&2
    exit 2
fi

id="$$-$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')"
ns_base="wrt84-$id"
switch="$ns_base-sw"
hostns="$ns_base-host"
if [ -n "$keepdir" ]; then
    mkdir -p "$keepdir" && dir=$(cd "$keepdir" && pwd)
else
    dir=$(mktemp -d "/tmp/wrt84-lab-$id.XXXXXX")
fi
namespaces=()
pids=()
holders=()

command_pid=""
cleanup() {
    trap - EXIT INT TERM HUP
    local pid
    if [ -n "$command_pid" ]; then
        kill -TERM "$command_pid" 2>/dev/null
        wait "$command_pid" 2>/dev/null
    fi
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    for fd in "${holders[@]}"; do exec {fd}>&- 2>/dev/null; done
    # The delay's switches and filters run detached in the lab's own switch namespace.
    if [ "$delay" -gt 0 ]; then
        for pid in $(ip netns pids "$switch" 2>/dev/null); do kill -TERM "$pid" 2>/dev/null; done
    fi
    local ns
    for ns in "${namespaces[@]}"; do ip netns del "$ns" 2>/dev/null; done
    [ -z "$keepdir" ] && rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
    echo "netns-lab: $*" >&2
    exit 2
}

newns() {
    ip netns add "$1" || fail "cannot create namespace $1"
    namespaces+=("$1")
    ip -n "$1" link set lo up
}

# A node joins the bridge through a veth pair: "eth0" in the node, "pN" in the switch.
port=0
join() {
    local ns="$1" address="$2"
    port=$((port + 1))
    ip -n "$switch" link add "p$port" type veth peer name eth0 netns "$ns" || fail "cannot create veth for $ns"
    ip -n "$switch" link set "p$port" master br0 up
    ip -n "$ns" addr add "$address/24" dev eth0
    ip -n "$ns" link set eth0 up
}

# A printer's link with a delay: the printer's veth end on a bridge of its own with tap A; a hub
# (vde_switch) on A; wirefilter between the hub and tap B, which is on the lab's bridge.
join_delayed() {
    local ns="$1" address="$2"
    port=$((port + 1))
    local a="ta$port" b="tb$port" bridge="b$port" sock="$dir/vde$port"
    ip -n "$switch" link add "p$port" type veth peer name eth0 netns "$ns" || fail "cannot create veth for $ns"
    ip -n "$switch" link add "$bridge" type bridge
    ip -n "$switch" tuntap add "$a" mode tap || fail "cannot create tap $a"
    ip -n "$switch" tuntap add "$b" mode tap || fail "cannot create tap $b"
    ip -n "$switch" link set "p$port" master "$bridge" up
    ip -n "$switch" link set "$a" master "$bridge" up
    ip -n "$switch" link set "$b" master br0 up
    ip -n "$switch" link set "$bridge" up
    ip netns exec "$switch" vde_switch --daemon --hub --tap "$a" --sock "$sock" \
        </dev/null >"$dir/vde$port.log" 2>&1 || fail "vde_switch for $ns did not start"
    for _ in $(seq 100); do [ -S "$sock/ctl" ] && break; sleep 0.05; done
    ip netns exec "$switch" setsid -f sh -c "sleep infinity | wirefilter -v '$sock:tap://$b' -d $delay" \
        </dev/null >"$dir/wirefilter$port.log" 2>&1
    ip -n "$ns" addr add "$address/24" dev eth0
    ip -n "$ns" link set eth0 up
}

waitfor() { # file pattern what
    for _ in $(seq 100); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "$3 did not start; its log: $(tail -n 5 "$1" 2>/dev/null)"
}

newns "$switch"
ip -n "$switch" link add br0 type bridge
ip -n "$switch" link set br0 up
newns "$hostns"
join "$hostns" "$HOST_ADDR"

start_printer() { # name address profile-text...
    local name="$1" address="$2" ns="$ns_base-$1"
    shift 2
    newns "$ns"
    if [ "$delay" -gt 0 ] && [ "${name#printer}" != "$name" ]; then
        join_delayed "$ns" "$address"
    else
        join "$ns" "$address"
    fi
    { printf '%s\n' "$@"; [ -n "$profile" ] && [ "${name#printer}" != "$name" ] && cat "$profile"; } >"$dir/$name.profile"
    mkfifo "$dir/$name.ctl"
    local holder
    exec {holder}<>"$dir/$name.ctl" # keeps the control channel open between writers
    holders+=("$holder")
    ip netns exec "$ns" "$bin" --address "$address" --profile "$dir/$name.profile" \
        <"$dir/$name.ctl" >"$dir/$name.out" 2>"$dir/$name.log" &
    pids+=($!)
    waitfor "$dir/$name.log" "serving TCP port" "$name ($address)"
}

export WRT84_LAB_HOST_ADDR="$HOST_ADDR" WRT84_LAB_NETMASK=255.255.255.0 WRT84_LAB_PREFIX=24
export WRT84_LAB_FREE_ADDR="$FREE_ADDR" WRT84_LAB_NETNS="$hostns" WRT84_LAB_DIR="$dir"
WRT84_LAB_PRINTERS="" WRT84_LAB_FOREIGN="" WRT84_LAB_SNMP_ONLY=""

for i in $(seq "$printers"); do
    address="$PREFIX.$((10 + i))"
    serial=$(printf 'TV84LAB%05d' "$i")
    start_printer "printer$i" "$address" "serial = $serial"
    WRT84_LAB_PRINTERS="${WRT84_LAB_PRINTERS:+$WRT84_LAB_PRINTERS }$address"
    export "WRT84_LAB_PRINTER$i=$address" "WRT84_LAB_SERIAL$i=$serial" "WRT84_LAB_PRINTER_NETNS$i=$ns_base-printer$i"
done
for i in $(seq "$foreign"); do
    address="$PREFIX.$((100 + i))"
    start_printer "foreign$i" "$address" "manufacturer = Orvald" "model = LX200" "description = Orvald LX200 office printer" "$(printf 'serial = OR%06d' "$i")"
    WRT84_LAB_FOREIGN="${WRT84_LAB_FOREIGN:+$WRT84_LAB_FOREIGN }$address"
done
for i in $(seq "$snmponly"); do
    address="$PREFIX.$((150 + i))"
    ns="$ns_base-snmp$i"
    newns "$ns"
    join "$ns" "$address"
    ip -n "$ns" addr add "$MCAST_GROUP/32" dev eth0 autojoin
    mkdir -p "$dir/snmp$i"
    printf 'agentAddress udp:161\nrocommunity public default\n' >"$dir/snmp$i/snmpd.conf"
    if [ -n "$snmpd_id" ]; then
        case "$snmpd_id" in *'"'*|*$'\n'*) fail "--snmpd-device-id must not hold a quote or a line break" ;; esac
        printf 'override .1.3.6.1.4.1.11.2.3.9.1.1.7.0 octet_str "%s"\n' "$snmpd_id" >>"$dir/snmp$i/snmpd.conf"
    fi
    SNMP_PERSISTENT_DIR="$dir/snmp$i" ip netns exec "$ns" snmpd -f -Lf "$dir/snmp$i.log" -C \
        -c "$dir/snmp$i/snmpd.conf" -m "" -p "$dir/snmp$i/snmpd.pid" >/dev/null 2>&1 &
    pids+=($!)
    waitfor "$dir/snmp$i.log" "NET-SNMP version" "snmpd $i ($address)"
    WRT84_LAB_SNMP_ONLY="${WRT84_LAB_SNMP_ONLY:+$WRT84_LAB_SNMP_ONLY }$address"
done
export WRT84_LAB_PRINTERS WRT84_LAB_FOREIGN WRT84_LAB_SNMP_ONLY

# In the background, so that a signal to the lab is handled at once and not after COMMAND ends.
ip netns exec "$hostns" "$@" <&0 &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=""
exit "$status"

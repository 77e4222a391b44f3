#!/bin/bash
# Screenshots of the fleet window with 50 virtual printers, in English and German, for review
# (not a test; the pictures are not kept in the tree). Root: the printers and the program run in
# a network namespace of their own, on a virtual display (Xvfb).
#
# Usage: fleet-shots.sh BUILD-DIR OUT-DIR
set -eu
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
ns="wrt84-$$-$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')-shots"
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    # $! of a backgrounded `run` is its subshell: what ip netns exec started lives on in the namespace.
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
    sleep 0.3
    ip netns del "$ns" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
ip netns add "$ns"
ip -n "$ns" link set lo up
run() { ip netns exec "$ns" "$@"; }

mkfifo "$work/ctl"
exec {holder}<>"$work/ctl"
run "$build/sim/wrt84-virtual-printer" --address 10.50.0.1 --printers 50 --no-broadcast <"$work/ctl" \
    >"$work/printers.out" 2>/dev/null &
pids+=($!)
run ip route add local 10.50.0.0/26 dev lo
sleep 0.5
# A site's day: two jams, low and missing cartridges, a printhead fault, three printers off.
for line in "at 3 jam" "at 17 jam" "at 5 set ink.C 6" "at 8 set ink.Y 3" "at 11 set ink.K.present off" \
    "at 22 set ink.M 9" "at 29 set ink.K.health 2" "at 35 set state 17" "all set ink.M 64"; do
    echo "$line" >"$work/ctl"
done
settings="$work/settings"
mkdir -p "$settings/wRT84Ref"
cli=("$build/cli/wrt84-servokit-cli" --settings-dir "$settings")
{
    echo "serial,address,name,location,site"
    floors=("Floor 1" "Floor 2" "Floor 3" "Basement")
    sites=("North" "South")
    names=(Reception Accounts Lab Workshop Office Library Print-room Meeting Archive Warehouse)
    for i in $(seq 1 50); do
        echo ",10.50.0.$i,${names[$((i % 10))]} $i,${floors[$((i % 4))]},${sites[$((i % 2))]}"
    done
} >"$work/fleet.csv"
run "${cli[@]}" fleet import "$work/fleet.csv" >/dev/null
run "${cli[@]}" fleet status >/dev/null
# A few rounds with falling levels, so that the chart of the worst printer has a line.
for level in 60 45 30 18 6; do
    echo "at 3 set ink.K $level" >"$work/ctl"
    echo "at 3 set ink.C $((level + 10))" >"$work/ctl"
    sleep 0.2
    run "${cli[@]}" fleet status >/dev/null
done
for n in 41 42 43; do echo "at $n power-off" >"$work/ctl"; done
run "${cli[@]}" fleet list >"$out/fleet-list.txt"

Xvfb "$display" -screen 0 1600x900x24 >/dev/null 2>&1 &
pids+=($!)
sleep 1
for language in EN DE; do
    printf '%s\r\n' "$language" >"$settings/wRT84Ref/Language.txt"
    # ip netns exec runs the program in its own process: $! is the program.
    DISPLAY=$display QT_QPA_PLATFORM=xcb ip netns exec "$ns" "$build/app/wrt84-servokit" --settings-dir "$settings" \
        --fleet >"$work/app-$language.log" 2>&1 &
    app=$!
    title="Fleet of printers"
    [ "$language" = DE ] && title="Druckerflotte"
    window=""
    for _ in $(seq 50); do
        window=$(DISPLAY=$display xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -z "$window" ]; then
        echo "fleet-shots: no fleet window ($language); the windows shown:"
        for w in $(DISPLAY=$display xdotool search --onlyvisible --name . 2>/dev/null); do
            DISPLAY=$display xdotool getwindowname "$w"
        done
        cat "$work/app-$language.log"
        exit 1
    fi
    sleep 5 # the first round (three printers off: one deadline)
    # No window manager: the fleet window goes on top of the main window by hand.
    DISPLAY=$display xdotool windowmove "$window" 0 0 windowraise "$window"
    sleep 3 # one more round repaints the whole table on top

    DISPLAY=$display import -window "$window" "$out/fleet-window-$language.png"
    echo "fleet-shots: $out/fleet-window-$language.png"
    # The program in the namespace (ip may have forked it), and only that one.
    for pid in $(ip netns pids "$ns"); do
        grep -qa "app/wrt84-servokit" "/proc/$pid/cmdline" 2>/dev/null && kill "$pid"
    done
    wait "$app" 2>/dev/null || true
    sleep 1
    run "${cli[@]}" fleet list >"$out/fleet-list-after-$language.txt"
done

#!/usr/bin/env bash
# Starts the program under a virtual X display and saves a PNG of its window, for review.
#   scripts/screenshot.sh [OUT.png] [EN] [PAGE]
# EN switches the window to English before the picture; PAGE (0 to 7) selects a page by
# clicking its tab. The program runs in a scratch working folder with a scratch $XDG_CONFIG_HOME,
# so no settings are touched.
# SERVOKIT_BINARY overrides the program (default: build/app/wrt84-servokit, built if missing).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/out/window.png}")"
language="${2:-DE}"
page="${3:-0}"
binary="$(realpath -m "${SERVOKIT_BINARY:-$root/build/app/wrt84-servokit}")"
if [ ! -x "$binary" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root/build" --target wrt84-servokit -j"$(nproc)"
fi
mkdir -p "$(dirname "$out")"
work="$(mktemp -d)"
trap 'kill "$program" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

display=":$((RANDOM % 400 + 100))"
Xvfb "$display" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display" QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

(cd "$work" && XDG_CONFIG_HOME="$work/config" exec "$binary") >"$work/program.log" 2>&1 &
program=$!
window=""
for _ in $(seq 100); do
  window="$(xdotool search --onlyvisible --name "Tarvelin wRT84 Servokit" 2>/dev/null | head -n1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "screenshot: the window did not appear" >&2
  cat "$work/program.log" >&2
  exit 1
fi
sleep 1
# Places inside the client area: the EN button, and the tab items (150 x 63, from y 38 + 2).
if [ "$language" = "EN" ]; then
  xdotool mousemove --window "$window" 120 17 click 1
  sleep 0.3
fi
if [ "$page" != "0" ]; then
  xdotool mousemove --window "$window" 85 $((38 + 2 + 63 * page + 31)) click 1
  sleep 0.5
fi
xdotool mousemove --window "$window" 810 20
sleep 0.3
import -window "$window" "$out"
echo "$out"

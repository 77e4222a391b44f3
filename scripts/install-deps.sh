#!/usr/bin/env bash
# Installs the Debian packages of one group and says which:
#   scripts/install-deps.sh demo   what building and starting the demo needs (scripts/run-demo.sh)
#   scripts/install-deps.sh test   the demo's, and the tests', labs' and package checks' (scripts/run-tests.sh)
# Idempotent: packages already present are left alone. apt-get as root, sudo otherwise.
set -euo pipefail

group=${1:-}
demo=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libsodium-dev libudev-dev
  qt6-httpserver-dev qt6-websockets-dev
  libqt6sql6-sqlite
  fonts-dejavu-core fonts-liberation
)
test=(
  libgtest-dev libgmock-dev googletest
  xvfb xdotool imagemagick xauth
  snmp snmpd iproute2 iputils-ping procps
  vde-switch vde-wirefilter
  clang-14 libclang-rt-14-dev clang-format-14
  qemu-system-x86 busybox-static cpio
  desktop-file-utils appstream udev dpkg-dev man-db
  python3
  poppler-utils
  prometheus
)
case $group in
  demo) packages=("${demo[@]}") ;;
  test) packages=("${demo[@]}" "${test[@]}") ;;
  *) echo "usage: scripts/install-deps.sh demo|test" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
echo "install-deps: group \"$group\": ${packages[*]}"
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages are installed already"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

# The lab starts net-snmp's agent itself, in its own namespaces; the system service that the
# package starts is not needed, and it would answer on this machine's port 161.
if [[ " ${missing[*]} " == *" snmpd "* ]] && command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
  "${sudo[@]}" systemctl disable --now snmpd.service >/dev/null 2>&1 &&
    echo "install-deps: stopped and disabled the snmpd service that its package started (the tests run their own agent)"
fi
# Likewise the exporter's tests start a Prometheus of their own on a free loopback port.
if [[ " ${missing[*]} " == *" prometheus "* ]] && command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
  "${sudo[@]}" systemctl disable --now prometheus.service >/dev/null 2>&1 &&
    echo "install-deps: stopped and disabled the prometheus service that its package started (the tests run their own)"
fi
exit 0

#!/usr/bin/env bash
# Installs every Debian package that the build, the program, the tests and the labs need.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libsodium-dev libudev-dev
  libgtest-dev libgmock-dev googletest
  xvfb xdotool imagemagick xauth
  snmp snmpd iproute2 iputils-ping procps
  fonts-dejavu-core fonts-liberation
  clang-14 libclang-rt-14-dev
  qemu-system-x86 busybox-static cpio
  desktop-file-utils appstream udev
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# A real USB printer on a machine without USB: boots Debian's kernel in QEMU, plugs a USB printer
# gadget into the kernel's dummy host controller, so that the kernel's printer driver gives a real
# /dev/usb/lp0, and runs a command against it. The host's root file system is shared read-only, so
# the command is any program of this machine (the project's test programs with their libraries).
#
#   usb-lab.sh [--timeout SECONDS] [--printer "CMD"] [--device-id TEXT] -- COMMAND [ARGS...]
#
#   --printer    program that plays the printer on /dev/g_printer0 inside the VM (it is run as
#                CMD --device /dev/g_printer0); without it the gadget is plugged in but silent
#   --device-id  the gadget's IEEE 1284 device-ID string (default: CMD --print-device-id, or a
#                fixed family string)
#
# Inside the VM the command runs as root with USBLAB_GADGET (the gadget's configfs folder) and
# USBLAB_UDC (the controller name) set; `sh $USBLAB_DIR/gadget.sh unplug|plug` unbinds and binds
# the gadget. Its output and exit status come back as this script's. Exit 77: QEMU cannot start
# here (a skip for ctest); 124: the time limit ended the VM.
set -euo pipefail

timeout_seconds=240
printer_command=""
device_id=""
while [ $# -gt 0 ]; do
  case "$1" in
    --timeout) timeout_seconds="$2"; shift 2 ;;
    --printer) printer_command="$2"; shift 2 ;;
    --device-id) device_id="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "usb-lab: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: usb-lab.sh [options] -- COMMAND [ARGS...]" >&2; exit 2; }

cache="${USBLAB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/wrt84-usblab}"
mkdir -p "$cache"
here="$(cd "$(dirname "$0")" && pwd)"

skip() { echo "usb-lab: SKIP: $*" >&2; exit 77; }

ensure_tools() {
  local missing=()
  command -v qemu-system-x86_64 >/dev/null || missing+=(qemu-system-x86)
  [ -x /bin/busybox ] && /bin/busybox --list 2>/dev/null | grep -qx insmod || missing+=(busybox-static)
  command -v cpio >/dev/null || missing+=(cpio)
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
      DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2 \
        || { apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2; } \
        || skip "cannot install ${missing[*]}"
    else
      skip "missing ${missing[*]} and not root to install them"
    fi
  fi
}

# The kernel package that linux-image-amd64 depends on, unpacked once into the cache.
ensure_kernel() {
  if [ -f "$cache/vmlinux" ] && [ -d "$cache/modules" ]; then return; fi
  local package
  package=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/{print $2; exit}')
  if [ -z "$package" ]; then
    [ "$(id -u)" -eq 0 ] && apt-get update -q >&2
    package=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/{print $2; exit}')
  fi
  [ -n "$package" ] || skip "no Debian kernel package found"
  local work; work=$(mktemp -d "$cache/kernel.XXXXXX")
  (cd "$work" && apt-get download "$package" >&2) || skip "cannot download $package"
  dpkg-deb -x "$work"/*.deb "$work/root"
  local release; release=$(ls "$work/root/lib/modules" | head -n 1)
  # Booting the uncompressed kernel saves seconds per boot: pull the XZ stream out of the bzImage.
  python3 - "$work/root/boot/vmlinuz-$release" "$work/vmlinux" <<'PY'
import lzma, sys
data = open(sys.argv[1], "rb").read()
start = data.find(b"\xfd7zXZ\x00")
if start < 0:
    sys.exit("no XZ stream in the kernel image")
out = lzma.LZMADecompressor().decompress(data[start:])
open(sys.argv[2], "wb").write(out)
PY
  mkdir -p "$work/modules"
  local modules=usb-common\ usbcore\ udc-core\ configfs\ libcomposite\ dummy_hcd\ usb_f_printer\ usblp
  modules+=" virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci 9pnet 9pnet_virtio netfs fscache 9p"
  local module file
  for module in $modules; do
    file=$(find "$work/root/lib/modules/$release" -name "$module.ko" | head -n 1)
    [ -n "$file" ] || skip "kernel module $module missing from $package"
    cp "$file" "$work/modules/"
  done
  echo "$modules" > "$work/modules/order"
  rm -rf "$cache/modules" && mv "$work/modules" "$cache/modules"
  mv "$work/vmlinux" "$cache/vmlinux"
  rm -rf "$work"
}

ensure_initramfs() {
  if [ -f "$cache/initrd.gz" ] && [ "$cache/initrd.gz" -nt "$here/vm-init.sh" ]; then return; fi
  local work; work=$(mktemp -d "$cache/initrd.XXXXXX")
  mkdir -p "$work"/{bin,dev,proc,sys,host,modules}
  cp /bin/busybox "$work/bin/busybox"
  local applet
  for applet in sh mount umount insmod mkdir ln echo cat sleep poweroff chroot ls head printf test grep; do
    ln -s busybox "$work/bin/$applet"
  done
  cp "$cache/modules/"* "$work/modules/"
  cp "$here/vm-init.sh" "$work/init"
  chmod +x "$work/init"
  (cd "$work" && find . | cpio -o -H newc --quiet | gzip -1 > "$cache/initrd.gz.new")
  mv "$cache/initrd.gz.new" "$cache/initrd.gz"
  rm -rf "$work"
}

ensure_tools
ensure_kernel
ensure_initramfs

# One folder for this run, shared writable with the VM: the command, the device ID, the results.
run_dir=$(mktemp -d "$cache/run.XXXXXX")
[ -n "${USBLAB_KEEP:-}" ] && echo "usb-lab: keeping $run_dir" >&2 || trap 'rm -rf "$run_dir"' EXIT
{
  printf 'cd %q\n' "$PWD"
  printf 'exec'; printf ' %q' "$@"; printf '\n'
} > "$run_dir/command.sh"
if [ -n "$printer_command" ]; then
  printf 'exec %s --device /dev/g_printer0\n' "$printer_command" > "$run_dir/printer.sh"
  [ -n "$device_id" ] || device_id=$($printer_command --print-device-id)
fi
[ -n "$device_id" ] || device_id="MFG:Tarvelin;MDL:wRT84;CMD:PCL3GUI;CLS:PRINTER;DES:wRT84;SN:LAB0001;"
# This kernel's gadget drops the last two characters of the string: pad it.
printf '%s  ' "$device_id" > "$run_dir/device-id"
cp "$here/gadget.sh" "$run_dir/gadget.sh"

set +e
timeout --kill-after=10 "$timeout_seconds" qemu-system-x86_64 -accel tcg -m 768 -nographic -no-reboot -nic none \
  -kernel "$cache/vmlinux" -initrd "$cache/initrd.gz" \
  -append "console=ttyS0 quiet panic=-1 usblab_dir=/run/usblab" \
  -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
  -virtfs "local,path=$run_dir,mount_tag=usblab,security_model=none" \
  </dev/null > "$run_dir/console.log" 2>&1
qemu_status=$?
set -e

if [ -f "$run_dir/output" ]; then cat "$run_dir/output"; fi
if [ $qemu_status -eq 124 ] || [ $qemu_status -eq 137 ]; then
  echo "usb-lab: the VM did not finish within ${timeout_seconds} s; its console:" >&2
  tail -n 40 "$run_dir/console.log" >&2
  exit 124
fi
if [ ! -f "$run_dir/status" ]; then
  if grep -q "USBLAB-SETUP-FAILED" "$run_dir/console.log"; then
    echo "usb-lab: the printer gadget could not be set up; console:" >&2
    tail -n 40 "$run_dir/console.log" >&2
    exit 1
  fi
  if [ $qemu_status -ne 0 ] && ! grep -q "Linux version" "$run_dir/console.log"; then
    tail -n 20 "$run_dir/console.log" >&2
    skip "QEMU could not start (exit $qemu_status)"
  fi
  echo "usb-lab: the command left no exit status; console:" >&2
  tail -n 40 "$run_dir/console.log" >&2
  exit 1
fi
exit "$(cat "$run_dir/status")"

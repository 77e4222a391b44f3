#!/bin/bash
# Runs the full-disk test on a real full file system: a 256 KiB tmpfs as TMPDIR in a mount
# namespace of its own, gone with the namespace. Root only; exits 77 (skipped) otherwise.
# Usage: full-disk.sh TEST-BINARY
set -eu
binary="${1:?usage: full-disk.sh TEST-BINARY}"
if [ "$(id -u)" != 0 ] || ! unshare -m true 2>/dev/null; then
    echo "full-disk: needs root and mount namespaces; skipped" >&2
    exit 77
fi
exec unshare -m sh -c '
    mount --make-rprivate /
    disk=$(mktemp -d)
    mount -t tmpfs -o size=256k,mode=0700 servokit-full-disk "$disk"
    SERVOKIT_FULL_DISK=1 TMPDIR="$disk" QT_QPA_PLATFORM=offscreen "$1" --gtest_filter="FullDisk.*FileSystem"
    status=$?
    umount "$disk"
    rmdir "$disk"
    exit $status' full-disk "$binary"

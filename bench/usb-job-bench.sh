#!/bin/bash
# The USB print-job benchmark in the USB lab's virtual machine (tests/usblab/usb-lab.sh): the
# program's writer against a plain 64 KiB write loop to the same /dev/usb/lp0. The printer side
# is the virtual printer, or with --drain a program that only takes the bytes.
#
# Usage: bench/usb-job-bench.sh BUILD-DIR [--drain]   (USB_JOB_BENCH_RUNS=N: N of each, at least 5)
set -eu
build="${1:?usage: usb-job-bench.sh BUILD-DIR [--drain]}"
build="$(cd "$build" && pwd)"
drain=""
[ "${2:-}" = "--drain" ] && drain=" --drain"
here="$(cd "$(dirname "$0")" && pwd)"
bench="$build/bench/usb_job_bench"
printer="$build/sim/gadget/wrt84-gadget-printer"
[ -x "$bench" ] && [ -x "$printer" ] || { echo "usb-job-bench: build with -DSERVOKIT_BENCHMARKS=ON first" >&2; exit 2; }
exec "$here/../tests/usblab/usb-lab.sh" --timeout 1000 --printer "$printer$drain" \
    -- env USB_JOB_BENCH_RUNS="${USB_JOB_BENCH_RUNS:-7}" "$bench"

#!/bin/bash
# run-in-lan-lab.sh LAB-SCRIPT [lab options] -- COMMAND...: runs COMMAND in a fresh LAN lab, or
# reports a skip (exit 77) where the lab cannot run (not root, no network namespaces).
lab="$1"
shift
if ! why=$(bash "$lab" check 2>&1); then
    echo "SKIPPED: $why"
    exit 77
fi
exec bash "$lab" run "$@"

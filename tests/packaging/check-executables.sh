#!/usr/bin/env bash
# Every executable answers --help and --version on standard output and exits 0 without a
# display (a window or application object that needs one would fail here), and refuses an
# unknown option with exit 2 and a message that names it.
#
#   check-executables.sh VERSION PROGRAM...
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: check-executables.sh VERSION PROGRAM..." >&2; exit 2; }
version=$1
shift
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for program in "$@"; do
  name=$(basename "$program")
  for option in --help --version; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" "$option" 2>&1 </dev/null); status=$?
    case $option in
      --help) expected="Usage: $name" ;;
      --version) expected="$name $version " ;;
    esac
    if [ $status -ne 0 ] || [ "${out#"$expected"}" = "$out" ]; then
      fail "$name $option: exit $status, output begins \"$(head -c 80 <<<"$out")\", expected \"$expected\""
    else
      echo "ok: $name $option"
    fi
  done
  grep -q -- '--version' <<<"$(env -u DISPLAY "$program" --help 2>/dev/null)" || fail "$name --help does not list --version"
  err=$(QT_QPA_PLATFORM=offscreen "$program" --no-such-option 2>&1 >/dev/null </dev/null); status=$?
  if [ $status -eq 2 ] && grep -q -- '"--no-such-option"' <<<"$err"; then
    echo "ok: $name refuses an unknown option"
  else
    fail "$name --no-such-option: exit $status, \"$err\""
  fi
done
[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }

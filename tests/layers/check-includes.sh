#!/usr/bin/env bash
# The folders depend one way. A file may include its own folder and the folders below it:
#   platform, resources  <  state  <  link  <  net  <  functions  <  session  <  report, fleet  <  ui, fleetwindow, exporter  <  app
# The virtual printer (sim/) stands on the seams and resources/ alone: it shares nothing of the
# program's decoders. Prints every include that runs the other way and fails when there is one.
set -euo pipefail
root="${1:-$(dirname "$0")/../..}"
cd "$root"

# Each folder's rank; a folder not named here is not checked.
declare -A rank=(
  [platform]=0 [resources]=0 [state]=1 [link]=2 [net]=3 [functions]=4 [session]=5
  [report]=6 [fleet]=6 [ui]=7 [fleetwindow]=7 [exporter]=7 [app]=8
)

bad=0
for folder in platform resources state link net functions session report fleet ui fleetwindow exporter app sim; do
  while IFS= read -r line; do
    file="${line%%:*}"
    target="${line#*#include \"}"
    target="${target%%/*}"
    [ "$target" = "$folder" ] && continue
    if [ "$folder" = sim ]; then
      case "$target" in platform|resources|sim) continue ;; esac
      echo "$file includes $target/: the virtual printer stands on the seams and resources alone"
      bad=1
      continue
    fi
    # The Linux and Qt implementations of the seams sit beside them; only the headers count.
    case "$file" in platform/linux/*|platform/fakes/*) continue ;; esac
    own="${rank[$folder]:-}"
    theirs="${rank[$target]:-}"
    [ -z "$theirs" ] && continue
    if [ "$theirs" -gt "$own" ]; then
      echo "$file includes $target/, a folder above $folder/"
      bad=1
    fi
  done < <(grep -rHE '^#include "[a-z]+/' "$folder" --include='*.h' --include='*.cpp' || true)
done
exit "$bad"

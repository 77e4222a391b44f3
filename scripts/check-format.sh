#!/usr/bin/env bash
# The C++ sources follow the repository's own .clang-format. Names each file that differs and how to
# mend it; fails when there is one. The test command runs it (ctest: source_format).
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
format=$(command -v clang-format-14 || true)
if [ -z "$format" ]; then
  echo "clang-format-14 is missing: scripts/install-deps.sh test installs it" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
# One run over every file; its complaints start with the file's name.
if report=$("$format" --dry-run -Werror "${files[@]}" 2>&1); then
  echo "all ${#files[@]} C++ files follow .clang-format"
  exit 0
fi
differ=$(grep -oE '^[^: ]+\.(cpp|h):[0-9]+:[0-9]+: (error|warning)' <<<"$report" | cut -d: -f1 | sort -u)
echo "$differ"
echo "$(wc -l <<<"$differ") of ${#files[@]} C++ files differ from .clang-format; mend them with:" \
  "clang-format-14 -i FILE..." >&2
exit 1

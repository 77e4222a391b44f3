#!/usr/bin/env bash
# Checks the files a desktop installation and the Debian package carry:
#
#   check-packaging.sh SOURCE_DIR VERSION [BUILD_DIR]
#
# On the sources: the desktop entry and the metainfo pass their validators; the newest release,
# the man pages and the change log name VERSION; the package's copyright file holds LICENSE's
# text; the man pages format without warnings and the change log parses. With BUILD_DIR: installs it into a scratch prefix and checks the tree
# (metainfo against its desktop entry, the icon's sizes, the udev rule, and for every installed
# executable a man page and no run path). Exit 77 (skipped) without desktop-file-validate or
# appstreamcli.
set -uo pipefail

[ $# -ge 2 ] || { echo "usage: check-packaging.sh SOURCE_DIR VERSION [BUILD_DIR]" >&2; exit 2; }
source_dir=$1 version=$2 build_dir=${3:-}
packaging=$source_dir/packaging
app_id=de.tarvelin.Wrt84Servokit

missing=()
command -v desktop-file-validate >/dev/null || missing+=(desktop-file-utils)
command -v appstreamcli >/dev/null || missing+=(appstream)
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: install the Debian packages ${missing[*]} for these checks"
  exit 77
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# desktop-file-validate exits 0 on warnings; a warning is a fault here too, a hint is not.
report=$(desktop-file-validate "$packaging/$app_id.desktop" 2>&1); status=$?
[ -n "$report" ] && echo "$report"
if [ $status -ne 0 ] || grep -qE ': (error|warning):' <<<"$report"; then
  fail "desktop-file-validate $app_id.desktop"
else
  pass "desktop-file-validate $app_id.desktop"
fi

if appstreamcli validate --no-net --explain "$packaging/$app_id.metainfo.xml"; then
  pass "appstreamcli validate $app_id.metainfo.xml"
else
  fail "appstreamcli validate $app_id.metainfo.xml"
fi

# The release list is newest first (the validator insists), so the first entry is this version.
newest=$(grep -o -m1 '<release [^>]*version="[^"]*"' "$packaging/$app_id.metainfo.xml" | sed 's/.*version="\([^"]*\)".*/\1/')
if [ "$newest" = "$version" ]; then
  pass "newest metainfo release is $version"
else
  fail "newest metainfo release is \"$newest\", the project's version is $version: add a <release>"
fi

# The package's change log opens with this version (any Debian revision).
if head -n 1 "$packaging/debian/changelog" | grep -qE "^wrt84-servokit \\($(sed 's/\./\\./g' <<<"$version")-[0-9]+\\) "; then
  pass "debian/changelog opens with version $version"
else
  fail "debian/changelog opens with \"$(head -n 1 "$packaging/debian/changelog")\", not version $version"
fi
if command -v dpkg-parsechangelog >/dev/null; then
  if dpkg-parsechangelog -l "$packaging/debian/changelog" >/dev/null; then
    pass "debian/changelog parses"
  else
    fail "debian/changelog does not parse"
  fi
fi

for page in "$packaging"/man/*.1; do
  name=$(basename "$page")
  if grep -q "^\.TH .*\"wRT84 Servokit $version\"" "$page"; then
    pass "$name names version $version"
  else
    fail "$name: its .TH line does not name \"wRT84 Servokit $version\""
  fi
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -l "$page" 2>&1 >/dev/null)
    if [ -z "$warnings" ]; then pass "$name formats without warnings"; else echo "$warnings"; fail "$name: formatter warnings"; fi
  fi
done

# The package's copyright file carries the licence in Debian's indented form.
licence_text=$(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE")
copyright_text=$(awk 'seen && /^ /{line = substr($0, 2); print (line == "." ? "" : line)} /^License: Expat$/{n++; seen = (n == 2)}' \
  "$packaging/copyright")
if [ -n "$licence_text" ] && [ "$licence_text" = "$copyright_text" ]; then
  pass "packaging/copyright holds the text of LICENSE"
else
  fail "packaging/copyright and LICENSE differ in the licence text"
  diff <(echo "$licence_text") <(echo "$copyright_text")
fi

if [ -n "$build_dir" ]; then
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  if ! cmake --install "$build_dir" --prefix "$root/usr" >"$root/install.log" 2>&1; then
    cat "$root/install.log"
    fail "cmake --install $build_dir (build every target first)"
  else
    if appstreamcli validate-tree --no-net --explain "$root"; then
      pass "appstreamcli validate-tree of the installed files"
    else
      fail "appstreamcli validate-tree of the installed files"
    fi

    icon=$(sed -n 's/^Icon=//p' "$root/usr/share/applications/$app_id.desktop" 2>/dev/null)
    [ "$icon" = "$app_id" ] || fail "the desktop entry's icon is \"$icon\", not $app_id"
    [ -s "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
    for size in 16 32 48 64 128 256; do
      png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
      # A PNG's width and height are the big-endian words at bytes 16 and 20.
      read -r width height < <(od -An -tu1 -j16 -N8 "$png" 2>/dev/null |
        awk '{print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8}')
      if [ "$(head -c 8 "$png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] &&
        [ "${width:-}" = "$size" ] && [ "${height:-}" = "$size" ]; then
        pass "icon ${size}x${size}"
      else
        fail "icon ${size}x${size}: $png is missing or ${width:-?}x${height:-?}"
      fi
    done

    for file in lib/udev/rules.d/70-wrt84-servokit.rules share/doc/wrt84-servokit/copyright \
      share/doc/wrt84-servokit/changelog.Debian.gz share/bash-completion/completions/wrt84-servokit-cli \
      share/zsh/vendor-completions/_wrt84-servokit-cli; do
      if [ -s "$root/usr/$file" ]; then pass "$file installed"; else fail "$file not installed"; fi
    done

    for program in "$root"/usr/bin/*; do
      name=$(basename "$program")
      if command -v readelf >/dev/null; then
        if readelf -d "$program" 2>/dev/null | grep -qE '\((RPATH|RUNPATH)\)'; then
          fail "$name is installed with a run path: $(readelf -d "$program" | grep -E 'R(UN)?PATH')"
        else
          pass "$name has no run path"
        fi
      fi
      if [ -s "$root/usr/share/man/man1/$name.1.gz" ] || [ -s "$root/usr/share/man/man1/$name.1" ]; then
        pass "man page of $name"
      else
        fail "$name is installed without a man page in packaging/man/"
      fi
    done
  fi
fi

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all packaging checks passed"

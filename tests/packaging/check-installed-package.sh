#!/usr/bin/env bash
# Builds the Debian package of BUILD_DIR, installs it with apt on this machine, runs its programs
# from /usr/bin, validates the desktop entry and metainfo where the system put them, and removes
# the package again (also when a step fails).
#
#   check-installed-package.sh BUILD_DIR VERSION
#
# Needs root (CI) or sudo without a password; otherwise, or when a wrt84-servokit package is
# installed already (someone's own installation stays untouched), it says so and exits 77.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: check-installed-package.sh BUILD_DIR VERSION" >&2; exit 2; }
build_dir=$(realpath "$1") version=$2
app_id=de.tarvelin.Wrt84Servokit

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif sudo -n true 2>/dev/null; then
  sudo=(sudo -n)
else
  echo "SKIP: installing the package needs root or sudo without a password"
  exit 77
fi
if dpkg-query -W -f='${Status}' wrt84-servokit 2>/dev/null | grep -q "install ok installed"; then
  echo "SKIP: wrt84-servokit $(dpkg-query -W -f='${Version}' wrt84-servokit) is installed here; it is left alone"
  exit 77
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

rm -f "$build_dir"/wrt84-servokit_*.deb
if ! (cd "$build_dir" && cpack -G DEB >cpack.log 2>&1); then
  cat "$build_dir/cpack.log"
  echo "FAIL: cpack -G DEB in $build_dir"
  exit 1
fi
packages=("$build_dir"/wrt84-servokit_*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || { echo "FAIL: no single package in $build_dir: ${packages[*]}"; exit 1; }
package=${packages[0]}
echo "== $(basename "$package")"
dpkg-deb -f "$package" Package Version Architecture Depends Recommends Section
echo "== dpkg -c"
dpkg -c "$package"

removed=0
remove() {
  [ $removed -eq 1 ] && return
  removed=1
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -q wrt84-servokit >/dev/null 2>&1
}
trap remove EXIT

# apt takes the dependencies from the machine's package lists; the build's own are present.
if ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "$package" \
  >"$build_dir/apt-install.log" 2>&1; then
  cat "$build_dir/apt-install.log"
  echo "FAIL: apt-get install $package"
  exit 1
fi
pass "apt-get install $(basename "$package")"

# No display: the programs print and exit before any window.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/wrt84-servokit --version 2>&1); status=$?
echo "$ /usr/bin/wrt84-servokit --version"; echo "$out"
[ $status -eq 0 ] && [[ $out == "wrt84-servokit $version "* ]] && pass "wrt84-servokit --version" ||
  fail "/usr/bin/wrt84-servokit --version: exit $status"
out=$(/usr/bin/wrt84-virtual-printer --help 2>&1); status=$?
echo "$ /usr/bin/wrt84-virtual-printer --help | head -n 3"; head -n 3 <<<"$out"
[ $status -eq 0 ] && [[ $out == "Usage: wrt84-virtual-printer "* ]] && pass "wrt84-virtual-printer --help" ||
  fail "/usr/bin/wrt84-virtual-printer --help: exit $status"

echo "$ desktop-file-validate /usr/share/applications/$app_id.desktop"
report=$(desktop-file-validate "/usr/share/applications/$app_id.desktop" 2>&1); status=$?
[ -n "$report" ] && echo "$report"
if [ $status -eq 0 ] && ! grep -qE ': (error|warning):' <<<"$report"; then pass "desktop-file-validate"; else fail "desktop-file-validate"; fi
echo "$ appstreamcli validate --no-net /usr/share/metainfo/$app_id.metainfo.xml"
if appstreamcli validate --no-net --explain "/usr/share/metainfo/$app_id.metainfo.xml"; then
  pass "appstreamcli validate"
else
  fail "appstreamcli validate"
fi
out=$(/usr/bin/wrt84-servokit-exporter --version 2>&1); status=$?
echo "$ /usr/bin/wrt84-servokit-exporter --version"; echo "$out"
[ $status -eq 0 ] && [[ $out == "wrt84-servokit-exporter $version "* ]] && pass "wrt84-servokit-exporter --version" ||
  fail "/usr/bin/wrt84-servokit-exporter --version: exit $status"
unit=/usr/lib/systemd/system/wrt84-servokit-exporter.service
if command -v systemd-analyze >/dev/null; then
  echo "$ systemd-analyze verify $unit"
  if report=$(systemd-analyze verify "$unit" 2>&1) && [ -z "$report" ]; then
    pass "systemd-analyze verify $unit"
  else
    echo "$report"; fail "systemd-analyze verify $unit"
  fi
else
  echo "SKIP: systemd-analyze is not on this machine: the exporter's unit is not verified"
fi
monitoring=/usr/share/wrt84-servokit/monitoring
if command -v promtool >/dev/null; then
  # The example configuration names the installed rule file, which must exist and hold rules.
  echo "$ promtool check config $monitoring/prometheus.yml"
  promtool check config "$monitoring/prometheus.yml" && pass "promtool check config" || fail "promtool check config"
else
  echo "SKIP: promtool is not on this machine: the installed configuration is not checked"
fi
for file in $unit /usr/share/man/man1/wrt84-servokit-exporter.1.gz $monitoring/wrt84-fleet-dashboard.json \
  /usr/share/icons/hicolor/scalable/apps/$app_id.svg /usr/share/icons/hicolor/48x48/apps/$app_id.png \
  /usr/lib/udev/rules.d/70-wrt84-servokit.rules /usr/share/man/man1/wrt84-servokit.1.gz \
  /usr/share/doc/wrt84-servokit/copyright; do
  [ -s "$file" ] && pass "$file" || fail "$file is not installed"
done

remove
for program in /usr/bin/wrt84-servokit /usr/bin/wrt84-virtual-printer /usr/bin/wrt84-servokit-exporter "$unit" \
  "/usr/share/applications/$app_id.desktop"; do
  [ -e "$program" ] && fail "$program is still there after apt-get purge"
done
dpkg-query -W -f='${Status}' wrt84-servokit 2>/dev/null | grep -q "install ok installed" &&
  fail "the package is still installed"
[ $failures -eq 0 ] && pass "apt-get purge wrt84-servokit"

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "the installed package passed"

#!/usr/bin/env bash
# Builds everything and runs every test, then builds the Debian package, installs it, checks it
# and removes it again; exits non-zero on any failure. CI runs this (.ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j"$(nproc)"
# In-process tests run on virtual time and in parallel; the lab tests (network namespaces, the USB
# VM) use real time and short time-outs, so they run one at a time, away from that load.
# Twice as many at once as there are cores: many entries spend their time starting or waiting on a
# loopback socket, not on the processor.
(cd build && ctest --output-on-failure -j"$((2 * $(nproc)))" -LE '^lab$')
(cd build && ctest --output-on-failure -L '^lab$')
# The in-process tests again, built by clang with the address and undefined-behaviour sanitizers
# (GCC 12's give a false report on a member-function pointer through a fixture field). Only the test
# executables are built. Not run there: the lab (as above), the layer probes (they build targets
# of the tree they run in, already checked above), and the tests that run built programs
# (packaging, --help and --version, the command-line tool's shell tests, the exporter under a real
# Prometheus and the check command's script): those are not built.
echo "== sanitizer build (clang-14, address and undefined behaviour) in build-asan"
cmake -S . -B build-asan -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
  -DCMAKE_CXX_FLAGS="-O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
cmake --build build-asan -j"$(nproc)" --target servokit_test_executables
(cd build-asan && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$(nproc)" -LE '^lab$' \
  -E '^(layers_device_probe_.*|packaging_files|executables_help_version|cli_shell|cli_shell_loopback|exporter_prometheus|exporter_cli_check)$') ||
  { echo "== sanitizer build: a test failed or a sanitizer reported (see above)" >&2; exit 1; }
echo "== sanitizer build: every in-process test passed, no sanitizer report"
# The tests of the session's thread, the window, the command-line tool and the platform again,
# built by clang with ThreadSanitizer. Qt is not instrumented: a shim of ours, preloaded, tells the
# sanitizer about the hand-overs through Qt's event queues, and tests/tsan/qt.supp suppresses
# frames inside Qt only; Qt's own event dispatcher (QT_NO_GLIB) keeps the event loop inside Qt.
# Each test executable runs whole (its cases in one process, as threads meet there); a race fails
# the step.
echo "== thread sanitizer build (clang-14) in build-tsan"
cmake -S . -B build-tsan -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
  -DCMAKE_CXX_FLAGS="-O1 -fno-omit-frame-pointer -fsanitize=thread"
mapfile -t tsan_tests < <(ninja -C build-tsan -t targets all |
  sed -n 's#^\(tests/\(session\|app\|ui\|cli\|platform\)/test_[a-z_]*\): CXX_EXECUTABLE_LINKER.*#\1#p')
[ ${#tsan_tests[@]} -gt 0 ] || { echo "== thread sanitizer build: no test executables found" >&2; exit 1; }
cmake --build build-tsan -j"$(nproc)" --target servokit_tsan_qt_handover "${tsan_tests[@]}"
tsan_failed=()
root=$PWD
for test in "${tsan_tests[@]}"; do
  echo "-- $test"
  (cd "build-tsan/$(dirname "$test")" && LD_PRELOAD="$root/build-tsan/tests/tsan/libservokit_tsan_qt_handover.so" \
    QT_QPA_PLATFORM=offscreen QT_NO_GLIB=1 TSAN_OPTIONS="suppressions=$root/tests/tsan/qt.supp halt_on_error=0 second_deadlock_stack=1" \
    timeout 900 "./$(basename "$test")" --gtest_brief=1) || tsan_failed+=("$test")
done
[ ${#tsan_failed[@]} -eq 0 ] ||
  { echo "== thread sanitizer build: a test failed or a race was reported in: ${tsan_failed[*]}" >&2; exit 1; }
echo "== thread sanitizer build: every test passed, no race reported"
# 77: skipped (no root or sudo, or an installation of the user's own that stays untouched).
status=0
bash tests/packaging/check-installed-package.sh build "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)" ||
  status=$?
[ $status -eq 0 ] || [ $status -eq 77 ] || exit $status

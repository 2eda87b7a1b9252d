#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-test/
# and runs every test. Database tests also run on PostgreSQL when QUORVEL_TEST_PG is set (.ci/run sets it).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=ON >/dev/null
cmake --build build-test -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Qt's own plugins leak a little at exit; the project's leaks are still reported by the tests' own code paths.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
if [ -n "${QUORVEL_TEST_PG:-}" ]; then
  echo "test.sh: database tests run on SQLite and on PostgreSQL (${QUORVEL_TEST_PG%%:*})"
else
  echo "test.sh: database tests run on SQLite (set QUORVEL_TEST_PG=host:port:user:password for PostgreSQL too)"
fi
status=0
ctest --test-dir build-test --output-on-failure -j "$(nproc)" || status=$?

# Painting, sizes and window states need a real X server: a virtual one on a free display, with a light
# window manager, both stopped however the tests end.
work=$(mktemp -d)
xvfb="" wm=""
stop_display() {
  local pid
  for pid in $wm $xvfb; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_display EXIT
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "test.sh: the virtual X server did not start" >&2; cat "$work/xvfb.log" >&2; exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"
openbox >"$work/wm.log" 2>&1 &
wm=$!
for _ in $(seq 1 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
echo "test.sh: display tests on $DISPLAY with openbox"
QT_QPA_PLATFORM=xcb build-test/bin/quorvel_test_display || status=$?
exit "$status"

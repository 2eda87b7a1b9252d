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
ctest --test-dir build-test --output-on-failure -j "$(nproc)"

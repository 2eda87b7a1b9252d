#!/usr/bin/env bash
# bench/run.sh [customers] [backend]: builds Release into build-bench/, fills a demo plant and prints one line
# per operation (<operation> <ours_ms> <raw_ms> <ratio>), then demo_fill_ms. Backend "pg" uses the server in
# QUORVEL_TEST_PG (host:port:user:password); anything else, the embedded database in a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
customers="${1:-100000}"
backend="${2:-embedded}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=ON \
  "${launcher[@]}" >/dev/null
cmake --build build-bench -j "${QUORVEL_BUILD_JOBS:-4}" --target quorvel_bench_table >/dev/null
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
fi
echo "# $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $customers customers, $backend"
if [ "$backend" = pg ]; then
  : "${QUORVEL_TEST_PG:?set QUORVEL_TEST_PG=host:port:user:password}"
  exec build-bench/bin/quorvel_bench_table "$customers" pg "$QUORVEL_TEST_PG"
fi
exec build-bench/bin/quorvel_bench_table "$customers"

#!/usr/bin/env bash
# Installs what is missing, builds (Release) into build/, creates an embedded plant with a demo register on
# first run, and starts the console.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)"

export QUORVEL_HOME="${QUORVEL_HOME:-$HOME/.config/quorvel}"
bin=build/bin
if [ ! -f "$QUORVEL_HOME/data/kelmasys.db" ]; then
  "$bin/quorvel-admin" init --home "$QUORVEL_HOME"
  "$bin/quorvel-admin" demo --home "$QUORVEL_HOME" --customers 200 || true
fi
if [ ! -x "$bin/tessavo" ]; then
  echo "run.sh: the console (tessavo) is not built yet."
  exit 0
fi
exec "$bin/tessavo" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds (Release) into build/, creates an embedded plant with a demo register on
# first run, brings the embedded databases an older version made up to this one, and starts the console.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)"

export QUORVEL_HOME="${QUORVEL_HOME:-$HOME/.config/quorvel}"
bin=build/bin
# First run: the settings file names no databases yet (once it does, they may be a server or another folder).
server=""
if [ -f "$QUORVEL_HOME/winnt.ini" ]; then
  server=$(sed -n 's/^[[:space:]]*[Ii][Pp][Dd][Rr][Ee][Ss][Ss][[:space:]]*=//p' "$QUORVEL_HOME/winnt.ini" | head -n 1)
fi
if [ -z "$server" ] && [ ! -f "$QUORVEL_HOME/data/kelmasys.db" ]; then
  "$bin/quorvel-admin" init --home "$QUORVEL_HOME"
  "$bin/quorvel-admin" demo --home "$QUORVEL_HOME" --customers 200 || true
fi
if [ ! -x "$bin/tessavo" ]; then
  echo "run.sh: the console (tessavo) is not built yet."
  exit 0
fi
# The catalogue and every plant it lists get this version's migrations (silent when there are none); a server
# is left to its administrator. A failure is reported, and the console refuses a plant it left behind.
"$bin/quorvel-admin" upgrade --home "$QUORVEL_HOME" --only-embedded || echo "run.sh: quorvel-admin upgrade failed" >&2
exec "$bin/tessavo" "$@"

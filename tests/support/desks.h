#pragma once
// Several desks on one step at the same moment: each desk is a thread with its own connection to the
// plant (as each program has its own), released together so their steps overlap.
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "quorvel/connection.h"

namespace quorvel::test {

// Opens `n` connections with `params`, waits until all are open, then runs `body(desk, connection)` on
// each at once. Returns when every desk is done; a desk that could not connect fails the test.
void runDesks(const ConnectionParams& params, int n, const std::function<void(int desk, Connection& connection)>& body);

// Rounds a race test repeats: QUORVEL_RACE_ROUNDS, else 3 (enough for CI; the race runner asks more).
int raceRounds();

// Waits, up to a bound that only a hang reaches, until `ready` holds.
bool waitFor(const std::function<bool()>& ready);

// Other sessions of this test's database waiting for a lock on the server, as `scalar` reads them.
int lockWaiters(const std::function<QVariant(const QString&)>& scalar);

}  // namespace quorvel::test

#include "desks.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace quorvel::test {

void runDesks(const ConnectionParams& params, int n, const std::function<void(int, Connection&)>& body) {
    std::latch ready(n);
    std::vector<std::thread> threads;
    std::vector<QString> errors(n);
    threads.reserve(n);
    for (int desk = 0; desk < n; ++desk) {
        threads.emplace_back([&, desk] {
            Connection connection;
            const bool open = connection.open(params, &errors[desk]);
            ready.arrive_and_wait();
            if (open) body(desk, connection);
            connection.close();
        });
    }
    for (std::thread& t : threads) t.join();
    for (int desk = 0; desk < n; ++desk)
        EXPECT_TRUE(errors[desk].isEmpty()) << "desk " << desk << " did not connect: " << errors[desk].toStdString();
}

int raceRounds() {
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("QUORVEL_RACE_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : 3;
}

}  // namespace quorvel::test

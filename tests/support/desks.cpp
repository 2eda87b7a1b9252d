#include "desks.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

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

bool waitFor(const std::function<bool()>& ready) {
    QDeadlineTimer deadline(30000);
    while (!ready()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(2);
    }
    return true;
}

int lockWaiters(const std::function<QVariant(const QString&)>& scalar) {
    // The activity view is read once a transaction unless cleared.
    scalar(QStringLiteral("select pg_stat_clear_snapshot()"));
    return scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                 "and wait_event_type = 'Lock' and pid <> pg_backend_pid()"))
        .toInt();
}

}  // namespace quorvel::test

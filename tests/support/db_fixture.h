#pragma once
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "message_recorder.h"
#include "quorvel/connection.h"
#include "schema.h"

namespace quorvel::test {

struct BackendParam {
    Backend backend;
    std::string label;  // "SQLite" or "PostgreSQL"
};

inline void PrintTo(const BackendParam& param, std::ostream* os) { *os << param.label; }

// SQLite always; PostgreSQL too when QUORVEL_TEST_PG holds host:port:user:password.
std::vector<BackendParam> backends();
std::string backendName(const ::testing::TestParamInfo<BackendParam>& info);

// A catalogue or plant at another schema version, as the logins meet it: the statement that leaves the
// database so, and what the refusal must name.
struct VersionChange {
    QString change;
    const char* says;
};
inline std::vector<VersionChange> otherSchemaVersions()
{
    return {
        {QStringLiteral("update schema_version set version = 3"), "quorvel-admin upgrade"},
        {QStringLiteral("drop table schema_version"), "quorvel-admin upgrade"},
        {QStringLiteral("update schema_version set version = %1").arg(schema::currentVersion() + 1), "比数据库旧"},
    };
}

// The plant versions a login refuses: each earlier one (0: no record at all, as the old system left it) and
// one that a newer program made.
inline std::vector<int> otherPlantVersions()
{
    std::vector<int> versions;
    for (int version = 0; version <= schema::currentVersion() + 1; ++version)
        if (version != schema::currentVersion())
            versions.push_back(version);
    return versions;
}

// The login's refusal of plant `database`: it names the database, and the upgrade or the older program.
inline void expectVersionRefusal(const QString& refusal, const QString& database, bool newer)
{
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("数据库[%1]").arg(database))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(newer ? QStringLiteral("比数据库旧") : QStringLiteral("quorvel-admin upgrade")))
        << refusal.toStdString();
}

// Every database test derives from this (TEST_P) and its suite is instantiated with QUORVEL_DB_TEST.
// Each test gets: a fresh temporary QUORVEL_HOME with a winnt.ini pointing at the backend, fresh central
// (kelmasys-like) and plant databases holding every permanent table, and `conn` open on the plant.
class DbTest : public ::testing::TestWithParam<BackendParam> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The schema version of the test's plant: an earlier one makes it as an older program left it.
    virtual int plantVersion() const { return schema::currentVersion(); }

    Backend backend() const { return GetParam().backend; }
    Connection& conn() { return *conn_; }
    MessageRecorder& messages() { return *recorder_; }
    // Names usable as the connect step's catalogue (central is "kelmasys" on SQLite, unique on PostgreSQL).
    const QString& centralDb() const { return centralDb_; }
    const QString& plantDb() const { return plantDb_; }
    const QString& home() const { return home_; }
    // The parameters the connect step would use for `catalogue`.
    ConnectionParams paramsFor(const QString& catalogue) const;
    // Creates one more empty database with every permanent plant table, at the given schema version (an
    // earlier one as an older program left it, a later one as a newer program made it); returns its name.
    QString createExtraPlant(int version = schema::currentVersion());

    // Runs a statement on the plant connection; fails the test on error.
    QSqlQuery sql(const QString& statement, const QVariantList& params = {});
    QVariant scalar(const QString& statement, const QVariantList& params = {});
    // A plan is submitted only once the rows it read are settled: marks them so ("未分配", as settlement
    // leaves them), for the tests whose subject is not the bill.
    void settleReadRows(const QString& plan);

private:
    QString createDatabase(const QString& suffix);

    std::unique_ptr<QTemporaryDir> tmp_;
    std::unique_ptr<Connection> conn_;
    std::unique_ptr<MessageRecorder> recorder_;
    QString home_, centralDb_, plantDb_;
    QByteArray oldHome_;
    std::vector<QString> created_;
};

}  // namespace quorvel::test

#define QUORVEL_DB_TEST(Suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::ValuesIn(::quorvel::test::backends()), \
                             ::quorvel::test::backendName)

/*
 * Builds each database test's world and takes it down again: a temporary QUORVEL_HOME with a
 * settings file, fresh central and plant databases on SQLite or on the PostgreSQL server named by
 * QUORVEL_TEST_PG, and a connection open on the plant. SetUp records every database it makes in
 * created_, and TearDown closes the connection, drops those databases and restores the
 * environment. On PostgreSQL, names carry the process id and a counter so that parallel test
 * processes never meet. sql and scalar turn database errors into test failures instead of
 * exceptions.
 */
#include "db_fixture.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlQuery>
#include <cerrno>
#include <csignal>

#include "provision.h"
#include "quorvel/settings.h"

namespace quorvel::test {

namespace {

struct PgServer {
    QString server, user, password;
};

// QUORVEL_TEST_PG = host:port:user:password (the password may hold ':').
bool pgServer(PgServer* out) {
    const QString spec = qEnvironmentVariable("QUORVEL_TEST_PG");
    if (spec.isEmpty()) return false;
    const QStringList parts = spec.split(QLatin1Char(':'));
    if (parts.size() < 3) return false;
    out->server = parts[0] + QLatin1Char(':') + parts[1];
    out->user = parts[2];
    out->password = parts.mid(3).join(QLatin1Char(':'));
    return true;
}

QString uniquePrefix() {
    static QAtomicInteger<int> counter;
    // The counter starts at zero, so the first name is "qt<pid>_1"; the atomic keeps names
    // distinct across threads.
    return QStringLiteral("qt%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1) + 1);
}

// A test process that crashed or was killed leaves its databases behind. On a server of this machine,
// the databases of processes that are gone are dropped before the first test makes its own.
void dropLeftoversOfDeadProcesses(const PgServer& pg) {
    static bool done = false;
    if (done) return;
    // Set before any check, so a remote server or a failed open is not retried by later tests.
    done = true;
    const QString host = pg.server.section(QLatin1Char(':'), 0, 0);
    // kill() can only see processes of this machine; a leading '/' is a local socket directory.
    if (host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost") && !host.startsWith(QLatin1Char('/')))
        return;
    QStringList names;
    {
        Connection server;
        if (!server.open({pg.server, pg.user, pg.password, QStringLiteral("postgres")})) return;
        try {
            QSqlQuery q = server.exec(QStringLiteral("select datname from pg_database where datname like 'qt%'"));
            while (q.next()) names << q.value(0).toString();
        } catch (const DbError&) {
        }
        server.close();
    }
    // Matches names made by createDatabase, such as "qt4711_2_plant"; the first capture is the
    // owning process id.
    static const QRegularExpression ours(QStringLiteral("^qt(\\d+)_\\d+_[a-z0-9]+$"));
    for (const QString& name : names) {
        const QRegularExpressionMatch m = ours.match(name);
        if (!m.hasMatch()) continue;
        const qint64 pid = m.captured(1).toLongLong();
        // Signal 0 only probes the process; ESRCH means it is gone, while any other errno (such as
        // EPERM) means it may still live, so its databases stay.
        if (pid == QCoreApplication::applicationPid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        QString ignored;
        // Best effort: a failed drop is left for a later run.
        admin::dropDatabase({pg.server, pg.user, pg.password, name}, &ignored);
    }
}

}  // namespace

std::vector<BackendParam> backends() {
    std::vector<BackendParam> out{{Backend::Sqlite, "SQLite"}};
    PgServer pg;
    if (pgServer(&pg)) out.push_back({Backend::Postgres, "PostgreSQL"});
    return out;
}

std::string backendName(const ::testing::TestParamInfo<BackendParam>& info) { return info.param.label; }

ConnectionParams DbTest::paramsFor(const QString& catalogue) const {
    ConnectionParams p;
    if (backend() == Backend::Postgres) {
        PgServer pg;
        // The result is not checked: backends() offers PostgreSQL only when this succeeded.
        pgServer(&pg);
        p = {pg.server, pg.user, pg.password, catalogue};
    } else {
        p.server = home_ + QStringLiteral("/data");
        p.catalogue = catalogue;
    }
    return p;
}

QString DbTest::createDatabase(const QString& suffix) {
    // SQLite databases live in the per-test temporary directory, so the bare suffix cannot clash.
    return backend() == Backend::Postgres ? uniquePrefix() + QLatin1Char('_') + suffix : suffix;
}

void DbTest::SetUp() {
    recorder_ = std::make_unique<MessageRecorder>();
    tmp_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(tmp_->isValid());
    home_ = tmp_->path();
    // Kept so that TearDown can restore it; a null value means it was unset.
    oldHome_ = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", home_.toUtf8());
    ASSERT_TRUE(ensureSettingsFile());

    if (backend() == Backend::Postgres) {
        PgServer pg;
        if (pgServer(&pg)) dropLeftoversOfDeadProcesses(pg);
    }
    centralDb_ = backend() == Backend::Postgres ? createDatabase(QStringLiteral("central")) : QStringLiteral("kelmasys");
    // SQLite keeps the fixed name and exports nothing.
    if (backend() == Backend::Postgres) qputenv("QUORVEL_CENTRAL_DB", centralDb_.toUtf8());
    plantDb_ = createDatabase(QStringLiteral("plant"));

    QString error;
    ASSERT_TRUE(admin::createCentralDatabase(paramsFor(centralDb_), &error)) << error.toStdString();
    // Pushed only after each success, since a failed ASSERT returns at once and TearDown drops
    // only what is listed.
    created_.push_back(centralDb_);
    ASSERT_TRUE(admin::createPlantDatabase(paramsFor(plantDb_), &error, plantVersion())) << error.toStdString();
    created_.push_back(plantDb_);

    const ConnectionParams p = paramsFor(plantDb_);
    ASSERT_TRUE((DatabaseSettings{p.server, p.user, p.password}.save()));

    conn_ = std::make_unique<Connection>();
    ASSERT_TRUE(conn_->open(p, &error)) << error.toStdString();
}

QString DbTest::createExtraPlant(int version) {
    // After SetUp two names are listed, so the first extra plant is "plant2".
    const QString name = createDatabase(QStringLiteral("plant%1").arg(created_.size()));
    QString error;
    EXPECT_TRUE(admin::createPlantDatabase(paramsFor(name), &error, version)) << error.toStdString();
    // Listed even when creation failed, so that TearDown still tries to drop it.
    created_.push_back(name);
    return name;
}

void DbTest::TearDown() {
    // Closed first: PostgreSQL refuses to drop a database that still has open connections.
    if (conn_) conn_->close();
    conn_.reset();
    if (backend() == Backend::Postgres) {
        for (const QString& name : created_) {
            QString error;
            EXPECT_TRUE(admin::dropDatabase(paramsFor(name), &error))
                << "database " << name.toStdString() << " stays behind: " << error.toStdString();
        }
        qunsetenv("QUORVEL_CENTRAL_DB");
    }
    created_.clear();
    if (oldHome_.isNull()) qunsetenv("QUORVEL_HOME");
    else qputenv("QUORVEL_HOME", oldHome_);
    tmp_.reset();
    recorder_.reset();
}

void DbTest::settleReadRows(const QString& plan) {
    // Touches only rows that hold a reading and have no status yet.
    sql(QStringLiteral("update CB_%1_A set 票据状态 = '未分配' where 本期示数 is not null and 票据状态 is null").arg(plan));
}

QSqlQuery DbTest::sql(const QString& statement, const QVariantList& params) {
    try {
        return conn_->exec(statement, params);
    } catch (const DbError& e) {
        ADD_FAILURE() << "SQL failed: " << statement.toStdString() << ": " << e.what();
        // An empty query makes next() false, so scalar then returns an invalid QVariant.
        return QSqlQuery();
    }
}

QVariant DbTest::scalar(const QString& statement, const QVariantList& params) {
    QSqlQuery q = sql(statement, params);
    return q.next() ? q.value(0) : QVariant();
}

}  // namespace quorvel::test

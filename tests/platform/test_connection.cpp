#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <functional>

#include "db_fixture.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/settings.h"

using namespace quorvel;
using quorvel::test::DbTest;

namespace {

class ConnectionTest : public DbTest {};

TEST_P(ConnectionTest, FailedStatementRollsBackTheWholeStep) {
    QString error;
    const bool ok = conn().runStep(
        [](Step& step) {
            writeOperationLog(step, "甲", "第一步");
            step.exec("insert into sysfilename_missing values(1)");
        },
        &error);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(scalar("select count(*) from V_系统日志").toInt(), 0);

    // The connection stays usable and a good step commits.
    ASSERT_TRUE(conn().runStep([](Step& step) { writeOperationLog(step, "甲", "进入"); }, &error)) << error.toStdString();
    QSqlQuery q = sql("select 姓名, 操作 from V_系统日志");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "甲");
    EXPECT_EQ(q.value(1).toString(), "进入");
}

TEST_P(ConnectionTest, ReportedStepShowsTheErrorBox) {
    EXPECT_FALSE(conn().runStepOrReport([](Step& step) { step.exec("select * from no_such_table"); }));
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().caption, "QuorvelV2010");
    EXPECT_EQ(messages().last().icon, MsgIcon::Error);
}

// The server stops a step for another desk's step on the same rows: the clerk reads words, not the server's
// text, and nothing of the step stays.
TEST_P(ConnectionTest, AStepStoppedForAnotherDeskTellsTheClerkToTryAgain) {
    if (backend() != Backend::Postgres) GTEST_SKIP() << "the embedded database waits for the other desk instead";
    for (const char* code : {"40P01", "40001"}) {
        SCOPED_TRACE(code);
        QString error;
        EXPECT_FALSE(conn().runStep(
            [&](Step& step) {
                writeOperationLog(step, "甲", "第一步");
                step.exec(QStringLiteral("do $$ begin raise exception 'stopped' using errcode = '%1'; end $$")
                              .arg(QLatin1String(code)));
            },
            &error));
        EXPECT_EQ(error, QString::fromUtf8(kConflictText));
        EXPECT_EQ(scalar("select count(*) from V_系统日志").toInt(), 0);
    }
}

// The server may stop a select after it has sent its first rows (a row lock further on meets another desk):
// the step ends on that select with the same words, and no later statement of it runs in the stopped
// transaction.
TEST_P(ConnectionTest, ASelectStoppedAfterItsFirstRowsTellsTheClerkToTryAgain) {
    if (backend() != Backend::Postgres) GTEST_SKIP() << "the embedded database waits for the other desk instead";
    sql(QStringLiteral("create function pg_temp.stopped_at_two(x int) returns int language plpgsql as $$ begin "
                       "if x = 2 then raise exception 'stopped' using errcode = '40P01'; end if; return x; end $$"));
    QString error;
    bool later = false;
    EXPECT_FALSE(conn().runStep(
        [&](Step& step) {
            writeOperationLog(step, "甲", "第一步");
            step.exec(QStringLiteral("select pg_temp.stopped_at_two(x) from generate_series(1, 3) x"));
            later = true;
            writeOperationLog(step, "甲", "第二步");
        },
        &error));
    EXPECT_EQ(error.toStdString(), std::string(kConflictText));
    EXPECT_FALSE(later);
    EXPECT_EQ(scalar("select count(*) from V_系统日志").toInt(), 0);
}

TEST_P(ConnectionTest, ValuesAreBoundNotSpliced) {
    const QString hostile = "x');drop--";  // fits the name column
    ASSERT_TRUE(conn().runStep([&](Step& step) { writeOperationLog(step, hostile, "o'k"); }));
    EXPECT_EQ(scalar("select 姓名 from V_系统日志 where 操作=?", {"o'k"}).toString(), hostile);
}

TEST_P(ConnectionTest, ConnectStepReadsTheSettingsFileAgainAndReopens) {
    conn().close();
    EXPECT_FALSE(conn().isOpen());
    conn().close();  // closing a closed connection does nothing
    QString error;
    ASSERT_TRUE(conn().connectStep(centralDb(), &error)) << error.toStdString();
    EXPECT_TRUE(conn().isOpen());
    EXPECT_EQ(conn().catalogue(), centralDb());
    EXPECT_EQ(sql("select count(*) from sysfilename").next(), true);

    // Emptied settings: the next connect step fails, as the original does with an empty server.
    ASSERT_TRUE((DatabaseSettings{"", "", ""}.save()));
    EXPECT_FALSE(conn().connectStep(plantDb(), &error));
    EXPECT_FALSE(conn().isOpen());
}

TEST_P(ConnectionTest, ModelsAreClearedBeforeClose) {
    QSqlQueryModel model;
    conn().setModelQuery(&model, "select 姓名 from V_系统日志 where 姓名<>?", {"x"});
    EXPECT_EQ(model.columnCount(), 1);
    conn().close();
    EXPECT_EQ(model.columnCount(), 0);
}

TEST_P(ConnectionTest, MissingDatabaseIsNotCreated) {
    QString error;
    Connection other;
    EXPECT_FALSE(other.open(paramsFor("no_such_plant"), &error));
    EXPECT_FALSE(error.isEmpty());
    if (backend() == Backend::Sqlite) {
        EXPECT_FALSE(QFileInfo::exists(home() + "/data/no_such_plant.db"));
        // A name that is not plain never becomes a path.
        EXPECT_FALSE(other.open(paramsFor("../" + plantDb()), &error));
    }
}

// A statement run again in a later step reuses its prepared form: counts, failures, a table made anew
// under the same name and a reopened connection must all behave as for a statement prepared afresh.
TEST_P(ConnectionTest, StatementsRunAgainBehaveAsNew) {
    const QString update = "update KEPT set b = ? where a = ?";
    auto run = [&](const std::function<void(Step&)>& body) {
        QString error;
        const bool ok = conn().runStep(body, &error);
        return ok ? QString() : error;
    };
    auto updated = [&](const QVariant& b, const QVariant& a) {
        int rows = -1;
        const QString error = run([&](Step& s) {
            s.exec(update, {b, a});
            rows = s.rowsAffected();
        });
        return error.isEmpty() ? rows : -1;
    };
    ASSERT_EQ(run([](Step& s) {
                  s.exec("create table KEPT (a integer, b varchar(4) not null)");
                  s.exec("insert into KEPT (a, b) values (?, ?)", {1, "x"});
                  s.exec("insert into KEPT (a, b) values (?, ?)", {1, "y"});
                  s.exec("insert into KEPT (a, b) values (?, ?)", {2, "z"});
              }),
              QString());
    EXPECT_EQ(updated("p", 1), 2);
    EXPECT_EQ(updated("q", 2), 1);
    EXPECT_EQ(updated("r", 3), 0);
    EXPECT_EQ(scalar("select b from KEPT where a = 2").toString(), "q");

    // A failed run rolls its step back and leaves the statement usable.
    EXPECT_EQ(updated(QVariant(), 1), -1);
    EXPECT_EQ(scalar("select count(*) from KEPT where b = 'p'").toInt(), 2);
    EXPECT_EQ(updated("s", 1), 2);

    // The table made again with other columns, then the connection opened again.
    ASSERT_EQ(run([](Step& s) {
                  s.exec("drop table KEPT");
                  s.exec("create table KEPT (c integer, a integer, b varchar(4))");
                  s.exec("insert into KEPT (c, a, b) values (?, ?, ?)", {7, 1, "x"});
              }),
              QString());
    EXPECT_EQ(updated("t", 1), 1);
    EXPECT_EQ(scalar("select c from KEPT where b = 't'").toInt(), 7);
    QString error;
    ASSERT_TRUE(conn().open(paramsFor(plantDb()), &error)) << error.toStdString();
    EXPECT_EQ(updated("u", 1), 1);
    EXPECT_EQ(scalar("select b from KEPT where a = 1").toString(), "u");
}

// A lookup kept from step to step (its plan reused on the server) reads the rows as they are at each run,
// beside kept updates whose plans are made afresh, after a failed step and on a table made anew.
TEST_P(ConnectionTest, KeptLookupsReadTheRowsOfEachRun) {
    const QString lookup = "select b, a from LOOKED where a = ?";
    auto run = [&](const std::function<void(Step&)>& body) {
        QString error;
        return conn().runStep(body, &error) ? QString() : error;
    };
    auto found = [&](const QVariant& a) {
        QString b = "-";
        EXPECT_EQ(run([&](Step& s) {
                      const QSqlRecord row = s.lookup(lookup, {a});
                      if (!row.isEmpty()) b = row.value(0).toString();
                  }),
                  QString());
        return b;
    };
    ASSERT_EQ(run([](Step& s) {
                  s.exec("create table LOOKED (a integer, b varchar(4) not null)");
                  for (int a = 1; a <= 8; ++a) s.exec("insert into LOOKED (a, b) values (?, ?)", {a, QString::number(a)});
              }),
              QString());
    // More runs than the server makes before it settles on a reused plan.
    for (int a = 1; a <= 8; ++a) EXPECT_EQ(found(a), QString::number(a));
    EXPECT_EQ(found(9), "-");
    // A lookup and a kept update by key, then a plain kept update in one step, then a failed step.
    EXPECT_EQ(run([](Step& s) {
                  EXPECT_EQ(s.lookup("select b from LOOKED where a = ?", {2}).value(0).toString(), "2");
                  s.execByKey("update LOOKED set b = ? where a = ?", {"x", 2});
                  EXPECT_EQ(s.rowsAffected(), 1);
                  s.exec("update LOOKED set b = ? where a > ?", {"y", 6});
                  EXPECT_EQ(s.rowsAffected(), 2);
                  EXPECT_EQ(s.lookup("select b from LOOKED where a = ?", {2}).value(0).toString(), "x");
              }),
              QString());
    EXPECT_NE(run([](Step& s) {
                  s.lookup("select b from LOOKED where a = ?", {3});
                  s.exec("insert into LOOKED (a, b) values (?, ?)", {10, QVariant()});
              }),
              QString());
    EXPECT_EQ(found(7), "y");
    EXPECT_EQ(found(10), "-");
    ASSERT_EQ(run([](Step& s) {
                  s.exec("drop table LOOKED");
                  s.exec("create table LOOKED (c integer, a integer, b varchar(4))");
                  s.exec("insert into LOOKED (c, a, b) values (?, ?, ?)", {0, 1, "new"});
              }),
              QString());
    EXPECT_EQ(found(1), "new");
    EXPECT_EQ(found(2), "-");
}

QUORVEL_DB_TEST(ConnectionTest);

}  // namespace

/*
 * Checks the plan-naming rules and the plan-table and lock-list helpers. Plain tests cover
 * planName, planMonths, isValidPlanName, the string forms of isLocked and appendLock, and
 * splitRange. PlanTablesTest runs against the database: it creates a plan's two tables, checks
 * their columns, drops them twice, and appends to a plan's two lock lists, each inside
 * conn().runStep.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "db_fixture.h"
#include "lock_list.h"
#include "plan_tables.h"

using namespace quorvel;
using namespace quorvel::reading;

TEST(PlanName, FollowsTheMonthRule) {
    struct Case {
        const char* m1;
        const char* m2;
        const char* name;
        int months;
    };
    // In 2010, a start month after the end month wraps to the year before: 12 to 1 gives
    // 2009N12_2010N1 over 2 months, and 5 to 4 gives 12 months. Equal or rising months stay in
    // 2010, so 3 to 3 is one month.
    const Case cases[] = {
        {"12", "1", "2009N12_2010N1", 2},
        {"5", "4", "2009N5_2010N4", 12},
        {"3", "3", "2010N3_2010N3", 1},
        {"1", "12", "2010N1_2010N12", 12},
    };
    for (const Case& c : cases) {
        const auto name = planName(2010, QString::fromLatin1(c.m1), QString::fromLatin1(c.m2));
        ASSERT_TRUE(name.has_value()) << c.m1;
        EXPECT_EQ(*name, QString::fromLatin1(c.name));
        EXPECT_EQ(planMonths(QString::fromLatin1(c.m1).toInt(), QString::fromLatin1(c.m2).toInt()), c.months);
        EXPECT_TRUE(isValidPlanName(*name));
    }
    EXPECT_EQ(planSpan(QStringLiteral("2009N12_2010N1")), QStringLiteral("2009.12_2010.1"));
    EXPECT_EQ(planName(2009, 12, 2010, 1), QStringLiteral("2009N12_2010N1"));
    // An empty or non-numeric month yields no name at all.
    EXPECT_FALSE(planName(2010, QString(), QStringLiteral("1")).has_value());
    EXPECT_FALSE(planName(2010, QStringLiteral("x"), QStringLiteral("1")).has_value());
}

TEST(PlanName, RefusesNamesThatCannotNameATable) {
    // Refused, in order: empty, one half only, trailing text, a three-digit month, a three-digit
    // year, a lower-case n, and a trailing space.
    for (const char* bad : {"", "2010N1", "2010N1_2010N1;drop", "2010N123_2010N1", "201N1_2010N1", "2010n1_2010N1",
                            "2010N1_2010N1 "})
        EXPECT_FALSE(isValidPlanName(QString::fromLatin1(bad))) << bad;
    // customerTable throws on a name that fails the rule, instead of building a table name from
    // it.
    EXPECT_THROW(customerTable(QStringLiteral("x;drop table J")), std::invalid_argument);
    EXPECT_EQ(customerTable(QStringLiteral("2009N12_2010N1")), QStringLiteral("CB_2009N12_2010N1_A"));
    EXPECT_EQ(masterTable(QStringLiteral("2009N12_2010N1")), QStringLiteral("CB_2009N12_2010N1_B"));
}

TEST(LockList, TestsWholeEntries) {
    // Only whole entries between & separators count: M12& does not hold M1. Spaces and tabs around
    // an entry or the name are ignored.
    EXPECT_FALSE(isLocked(QStringLiteral("M12&"), QStringLiteral("M1")));
    EXPECT_TRUE(isLocked(QStringLiteral("M12&M1&"), QStringLiteral("M1")));
    EXPECT_TRUE(isLocked(QStringLiteral("M12&M1&"), QStringLiteral(" M1 ")));
    EXPECT_TRUE(isLocked(QStringLiteral("M12& M1\t&"), QStringLiteral("M1")));
    EXPECT_FALSE(isLocked(QString(), QStringLiteral("M1")));
    EXPECT_FALSE(isLocked(QStringLiteral("M1&"), QString()));
    // Appending trims the name, adds the & terminator and leaves the list unchanged when the entry
    // is already there.
    EXPECT_EQ(appendLock(QString(), QStringLiteral(" M1")), QStringLiteral("M1&"));
    EXPECT_EQ(appendLock(QStringLiteral("M1&"), QStringLiteral("M1")), QStringLiteral("M1&"));
    EXPECT_EQ(appendLock(QStringLiteral("M12&"), QStringLiteral("M1")), QStringLiteral("M12&M1&"));
}

class PlanTablesTest : public test::DbTest {};

TEST_P(PlanTablesTest, CreatesBothTablesInOrderAndDropsThem) {
    const QString plan = QStringLiteral("2009N12_2010N1");
    ASSERT_TRUE(conn().runStep([&](Step& s) {
        // The two use-type names become the per-type quantity and fee column pairs of the master
        // table, in the order given.
        createPlanTables(s, conn().dialect(), plan, {QStringLiteral("居民"), QStringLiteral("Shop A")});
    }));
    // The record is looked up under the lower-case name first, then as written, so the check works
    // whichever case the backend stores.
    QSqlRecord a = conn().database().record(customerTable(plan).toLower());
    if (a.isEmpty()) a = conn().database().record(customerTable(plan));
    // The named columns in order, then the id the plan's lists page by, then the credit that waited.
    ASSERT_EQ(a.count(), 39);
    for (int i = 0; i < 37; ++i) EXPECT_EQ(a.fieldName(i), customerColumns()[i]);
    EXPECT_EQ(a.fieldName(37), QStringLiteral("id"));
    EXPECT_EQ(a.fieldName(38), QString::fromUtf8(kStartCreditColumn));

    QSqlQuery q = sql(QStringLiteral("select * from CB_2009N12_2010N1_B"));
    const QSqlRecord b = q.record();
    QStringList names;
    for (int i = 0; i < b.count(); ++i) names << b.fieldName(i);
    const QStringList expected = QStringList{"水表编号", "总表名称", "总表别名", "上期计划", "本期计划", "上期示数",
                                             "本期示数", "贴补水量", "供水总量", "收费水量", "居民", "居民水费",
                                             "Shop A", "Shop A水费", "户贴补水", "实收水量", "水资源费",
                                             "滞纳金", "容量水费", "排污水费", "水费金额", "收费户数", "实收金额",
                                             "本期水损"};
    EXPECT_EQ(names, expected);

    ASSERT_TRUE(conn().runStep([&](Step& s) { dropPlanTables(s, plan); }));
    QString error;
    // Selecting from the dropped customer table must fail inside a step.
    EXPECT_FALSE(conn().runStep([&](Step& s) { s.exec(QStringLiteral("select * from CB_2009N12_2010N1_A")); }, &error));
    // Dropping again finds nothing to drop and does not fail.
    EXPECT_TRUE(conn().runStep([&](Step& s) { dropPlanTables(s, plan); }));
}

TEST_P(PlanTablesTest, AppendingALockRereadsTheList) {
    // The Settled list starts as M12&, which holds no M1 entry, so the first append adds one.
    sql(QStringLiteral("insert into J_抄表计划 (计划名称, 结算加锁) values ('2010N1_2010N1', 'M12&')"));
    bool appended = false;
    ASSERT_TRUE(conn().runStep([&](Step& s) {
        EXPECT_FALSE(isLocked(s, QStringLiteral("2010N1_2010N1"), LockList::Settled, QStringLiteral("M1")));
        appended = appendLock(s, QStringLiteral("2010N1_2010N1"), LockList::Settled, QStringLiteral("M1"));
    }));
    EXPECT_TRUE(appended);
    ASSERT_TRUE(conn().runStep([&](Step& s) {
        // The second append to Settled reports false because M1 is already listed. The Released
        // list is separate and takes M1.
        appended = appendLock(s, QStringLiteral("2010N1_2010N1"), LockList::Settled, QStringLiteral("M1"));
        EXPECT_TRUE(appendLock(s, QStringLiteral("2010N1_2010N1"), LockList::Released, QStringLiteral("M1")));
    }));
    EXPECT_FALSE(appended);
    // Settled is stored in 结算加锁 and Released in 加锁总表, as the two values read here show.
    EXPECT_EQ(scalar(QStringLiteral("select 结算加锁 from J_抄表计划")).toString(), QStringLiteral("M12&M1&"));
    EXPECT_EQ(scalar(QStringLiteral("select 加锁总表 from J_抄表计划")).toString(), QStringLiteral("M1&"));
}

QUORVEL_DB_TEST(PlanTablesTest);

TEST(SplitRange, TakesEveryNonBlankPieceBeforeASemicolon) {
    // A last piece with no semicolon after it is dropped, and so are blank pieces. Kept pieces are
    // not trimmed, so "M3 " keeps its space.
    EXPECT_EQ(reading::splitRange(QStringLiteral("M1;M2;")), (QStringList{QStringLiteral("M1"), QStringLiteral("M2")}));
    EXPECT_EQ(reading::splitRange(QStringLiteral("M1;M2")), QStringList{QStringLiteral("M1")});
    EXPECT_EQ(reading::splitRange(QString()), QStringList());
    EXPECT_EQ(reading::splitRange(QStringLiteral(" ;M3 ;;")), QStringList{QStringLiteral("M3 ")});
}

/*
 * Tests runUsageQuery against a live database. For one master meter and a set of ticked plans, it
 * pairs each customer's rows in consecutive ticked plans, filters by the percentage change of the
 * billed volume, and stores the later plan's rows in the work table U_用水查询. Refusals and failures
 * leave the work table as it was. Each run that succeeds replaces its contents, so the table count
 * after a run equals the number of rows returned.
 */
#include <QSqlQuery>

#include "query_fixture.h"
#include "quorvel/fields.h"
#include "usage_query.h"

using namespace quorvel;
using namespace quorvel::query;
using namespace quorvel::test;

namespace {

// Three consecutive plans. SetUp creates the tables of all three, so tests can add rows to any of
// them.
const QString kA = QStringLiteral("2010N1_2010N2");
const QString kB = QStringLiteral("2010N3_2010N4");
const QString kC = QStringLiteral("2010N5_2010N6");

class UsageQuery : public QueryTest {
protected:
    void SetUp() override
    {
        QueryTest::SetUp();
        if (HasFatalFailure())
            return;
        addPlan(kA);
        addPlan(kB);
        addPlan(kC);
    }
    // The default input ticks plans A and B for master M1 with no filter set.
    UsageQueryInput input(QStringList plans = {kA, kB}) const
    {
        UsageQueryInput in;
        in.plans = plans;
        in.master = QStringLiteral("M1");
        return in;
    }
    // Customers of M1 in plans A and B: number, earlier volume, later volume.
    void addPairs(std::initializer_list<std::tuple<const char*, int, int>> customers)
    {
        for (const auto& [no, before, after] : customers) {
            addRow(kA, QString::fromUtf8(no), QStringLiteral("M1"), before);
            addRow(kB, QString::fromUtf8(no), QStringLiteral("M1"), after, kA);
        }
    }
    // Customer numbers and plans of the result rows, "no@plan".
    static QStringList keys(const UsageQueryResult& r)
    {
        QStringList out;
        for (const QVariantList& row : r.rows)
            out << row[0].toString() + QLatin1Char('@') + row[6].toString();
        return out;
    }
};

TEST_P(UsageQuery, RefusalsInOrderLeaveTheWorkTableAlone)
{
    // This row acts as a marker: if any refused run touched the work table, the count at the end
    // would no longer be 1.
    sql(QStringLiteral("insert into U_用水查询 (用户编号) values ('keep')"));
    struct Case {
        const char* name;
        std::function<void(UsageQueryInput&)> set;
        const char* text;
    };
    const Case cases[] = {
        {"one plan", [](UsageQueryInput& in) { in.plans = {kA}; }, "跃变查询必须指定连续两次的抄表计划!"},
        {"equal empty",
         [](UsageQueryInput& in) {
             in.exactly = true;
             in.atLeast = true;
         },
         "请输入跃变指数“等于”的数值!"},
        {"at least empty", [](UsageQueryInput& in) { in.atLeast = true; }, "请输入跃变指数“大于等于”的数值!"},
        {"at most empty", [](UsageQueryInput& in) { in.atMost = true; in.y = QStringLiteral("  "); },
         "请输入用水量“小于等于”的数值!"},
        {"range reversed",
         [](UsageQueryInput& in) {
             // Master is cleared as well, yet the range message wins, so the range is checked
             // before the master.
             in.atLeast = in.atMost = true;
             in.x = QStringLiteral("30");
             in.y = QStringLiteral("10");
             in.master.clear();
         },
         "你输入的小于的数值不合法，比大于的数值大，请重新输入!"},
        {"no master", [](UsageQueryInput& in) { in.master = QStringLiteral(" "); }, "请选择你要查找的总表名称!"},
    };
    for (const Case& c : cases) {
        UsageQueryInput in = input();
        c.set(in);
        const UsageQueryResult r = runUsageQuery(conn(), in);
        EXPECT_EQ(r.outcome.kind, Outcome::Kind::Refused) << c.name;
        EXPECT_EQ(r.outcome.caption, QStringLiteral("提示")) << c.name;
        EXPECT_EQ(r.outcome.text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(r.outcome.icon, MsgIcon::Information) << c.name;
    }
    EXPECT_EQ(count(QStringLiteral("U_用水查询")), 1);
}

TEST_P(UsageQuery, PercentagesMustBeNumbers)
{
    sql(QStringLiteral("insert into U_用水查询 (用户编号) values ('keep')"));
    struct Box {
        std::function<void(UsageQueryInput&, const QString&)> set;
        const char* label;
    };
    const Box boxes[] = {
        {[](UsageQueryInput& in, const QString& v) { in.atLeast = true; in.x = v; }, "跃变指数“大于等于”"},
        {[](UsageQueryInput& in, const QString& v) { in.atMost = true; in.y = v; }, "跃变指数“小于等于”"},
        {[](UsageQueryInput& in, const QString& v) { in.exactly = true; in.z = v; }, "跃变指数“等于”"},
    };
    for (const Box& box : boxes) {
        // Non-numbers, SQL punctuation, wildcards, an overflowing exponent, a leading plus,
        // full-width digits, a thousands separator, too many decimals, a 38-digit number and a
        // date are all refused for each box. Each gets that box's not-a-number text.
        for (const char* typed : {"abc", "20'; delete from V_系统日志; --", "%", "_", "1e308", "+7", "１２", "1,000",
                                  "12.34567", "99999999999999999999999999999999999999", "2026-02-30"}) {
            UsageQueryInput in = input();
            box.set(in, QString::fromUtf8(typed));
            const UsageQueryResult r = runUsageQuery(conn(), in);
            EXPECT_EQ(r.outcome.kind, Outcome::Kind::Refused) << typed;
            EXPECT_EQ(r.outcome.text, fields::notNumberText(QString::fromUtf8(box.label))) << typed;
            EXPECT_EQ(r.outcome.caption, QStringLiteral("提示"));
        }
    }
    // Both bounds ticked: they are read as whole numbers for their comparison, which fails before it is made.
    for (const char* typed : {"x", "12.5"}) {
        UsageQueryInput in = input();
        in.atLeast = in.atMost = true;
        in.x = QStringLiteral("10");
        in.y = QString::fromUtf8(typed);
        // With both bounds ticked, x = 10 and y are converted to integers for the range check, so
        // "12.5" fails there with the integer message.
        EXPECT_EQ(runUsageQuery(conn(), in).outcome.text, QStringLiteral("'%1' is not a valid integer value").arg(in.y));
    }
    EXPECT_EQ(count(QStringLiteral("U_用水查询")), 1);
}

TEST_P(UsageQuery, PercentagesWithDecimalsAreComputedExactly)
{
    // earlier, later: 12.5 % over 100 is 112.5, over 7 is 7.875; -12.5 % of 8 is 7.
    addPairs({{"100001", 100, 112}, {"100002", 100, 113}, {"100003", 7, 8}, {"100004", 7, 7}, {"100005", 8, 7}});
    struct Case {
        bool atLeast, atMost, exactly;
        const char* typed;
        QStringList expected;
    };
    const Case cases[] = {
        {true, false, false, "12.5", {"100002", "100003"}},
        {false, true, false, "12.5", {"100001", "100004", "100005"}},
        {false, false, true, "-12.5", {"100005"}},
        {false, false, true, "12.50", {}},
    };
    for (const Case& c : cases) {
        UsageQueryInput in = input();
        in.atLeast = c.atLeast;
        in.atMost = c.atMost;
        in.exactly = c.exactly;
        in.x = in.y = in.z = QString::fromUtf8(c.typed);
        const UsageQueryResult r = runUsageQuery(conn(), in);
        ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
        QStringList got;
        for (const QVariantList& row : r.rows)
            got << row[0].toString();
        EXPECT_EQ(got, c.expected) << c.typed;
    }
}

TEST_P(UsageQuery, JumpFiltersCompareTheExactRatio)
{
    // 7 to 8 is +14.3 %, 33 to 39 +18.2 %, 7 to 3 −57.1 %: none is cut to a whole-number bound.
    addPairs({{"100001", 100, 120}, {"100002", 100, 119}, {"100003", 100, 100}, {"100004", 100, 85}, {"100005", 7, 8},
              {"100006", 33, 39}, {"100007", 7, 3}});
    // Another master meter, and a customer who moved between master meters, are never listed.
    addRow(kA, QStringLiteral("200001"), QStringLiteral("M2"), 1);
    // 200001 stays on M2 throughout. 200002 moves from M2 to M1 between the plans, and neither may
    // appear in an M1 result.
    addRow(kB, QStringLiteral("200001"), QStringLiteral("M2"), 100);
    addRow(kA, QStringLiteral("200002"), QStringLiteral("M2"), 1);
    addRow(kB, QStringLiteral("200002"), QStringLiteral("M1"), 100);

    struct Case {
        bool atLeast, atMost, exactly;
        const char *x, *y, *z;
        QStringList expected;
    };
    const Case cases[] = {
        {false, false, false, "", "", "", {"100001", "100002", "100003", "100004", "100005", "100006", "100007"}},
        {true, false, false, "20", "", "", {"100001"}},
        {false, false, true, "", "", "0", {"100003"}},
        {false, true, false, "", "-10", "", {"100004", "100007"}},
        {true, true, false, "-15", "0", "", {"100003", "100004"}},
        {true, false, false, "10", "", "", {"100001", "100002", "100005", "100006"}},
        {false, false, true, "", "", "-50", {}},
        {false, true, false, "", "-57", "", {"100007"}},
        {false, true, false, "", "-58", "", {}},
    };
    for (const Case& c : cases) {
        UsageQueryInput in = input();
        in.atLeast = c.atLeast;
        in.atMost = c.atMost;
        in.exactly = c.exactly;
        in.x = QString::fromUtf8(c.x);
        in.y = QString::fromUtf8(c.y);
        in.z = QString::fromUtf8(c.z);
        const UsageQueryResult r = runUsageQuery(conn(), in);
        ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
        QStringList got;
        for (const QVariantList& row : r.rows)
            got << row[0].toString();
        EXPECT_EQ(got, c.expected) << c.x << c.y << c.z;
        // The work table holds exactly the rows of this run, which shows that each run replaces
        // the previous contents.
        EXPECT_EQ(count(QStringLiteral("U_用水查询")), c.expected.size());
    }
}

TEST_P(UsageQuery, ConsecutivePairsAndTheOrderOfTheResult)
{
    // 100001 appears in all three plans, and 100002 only in B and C.
    addRow(kA, QStringLiteral("100001"), QStringLiteral("M1"), 10);
    addRow(kB, QStringLiteral("100001"), QStringLiteral("M1"), 20, kA);
    addRow(kC, QStringLiteral("100001"), QStringLiteral("M1"), 30, kB);
    addRow(kB, QStringLiteral("100002"), QStringLiteral("M1"), 5);
    addRow(kC, QStringLiteral("100002"), QStringLiteral("M1"), 6, kB);

    UsageQueryInput in = input({kA, kB, kC});
    UsageQueryResult r = runUsageQuery(conn(), in);
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    EXPECT_EQ(r.columns, usageColumns());
    // Ticking A, B and C pairs A with B and B with C: 100001 appears at B and at C, and 100002
    // only at C.
    EXPECT_EQ(keys(r), (QStringList{"100001@" + kB, "100001@" + kC, "100002@" + kC}));
    // The later plan's row is copied whole.
    const QVariantList& first = r.rows.front();
    // The row is the later plan's row: name 户100001, previous plan A, volume 20, and in column 17
    // the invoice amount 13, as set by addRow.
    EXPECT_EQ(first[1].toString(), QStringLiteral("户100001"));
    EXPECT_EQ(first[5].toString(), kA);
    EXPECT_EQ(first[10].toInt(), 20);
    EXPECT_EQ(first[17].toString(), QStringLiteral("13"));

    // Descending applies to the volume only: customers and plans stay ascending.
    in.descending = true;
    r = runUsageQuery(conn(), in);
    EXPECT_EQ(keys(r), (QStringList{"100001@" + kB, "100001@" + kC, "100002@" + kC}));

    // Only the ticked plans pair up: A with C.
    r = runUsageQuery(conn(), input({kA, kC}));
    EXPECT_EQ(keys(r), (QStringList{"100001@" + kC}));
    EXPECT_EQ(count(QStringLiteral("U_用水查询")), 1);
}

TEST_P(UsageQuery, AFailingPlanTableLeavesTheLastResultInPlace)
{
    addRow(kA, QStringLiteral("100001"), QStringLiteral("M1"), 10);
    addRow(kB, QStringLiteral("100001"), QStringLiteral("M1"), 20);
    // A successful run first leaves one row in the work table, so the test can check below that a
    // failing run does not change it.
    ASSERT_TRUE(runUsageQuery(conn(), input()).outcome.done());
    ASSERT_EQ(count(QStringLiteral("U_用水查询")), 1);

    // The third plan has no tables, so the run fails. The rows written for A and B in the same run
    // are rolled back along with it.
    UsageQueryResult r = runUsageQuery(conn(), input({kA, kB, QStringLiteral("2011N1_2011N2")}));
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Failed);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_EQ(count(QStringLiteral("U_用水查询")), 1);  // rolled back

    // A name that cannot name a table is not sent at all.
    r = runUsageQuery(conn(), input({kA, QStringLiteral("x_A; drop table J_抄表计划; --")}));
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Failed);
    EXPECT_EQ(count(QStringLiteral("J_抄表计划")), 3);
}

QUORVEL_DB_TEST(UsageQuery);

}  // namespace

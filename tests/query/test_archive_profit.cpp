/*
 * Tests the archive and profit queries against a live database. customerSearch turns a key column
 * and a typed value into a SearchStatement holding a plain select, its parameters, a paged form
 * and an outcome. The tests run these statements directly, in pages, and while a second connection
 * updates the joined tables between pages. They also check the SQL for the record tabs, the walk
 * of a customer's water use through chained plans, and the profit statements for all or one master
 * meter.
 */
#include <QSqlQuery>
#include <algorithm>

#include "archive_query.h"
#include "paged_rows.h"
#include "profit_query.h"
#include "query_fixture.h"

using namespace quorvel;
using namespace quorvel::query;
using namespace quorvel::test;

namespace {

class ArchiveQuery : public QueryTest {
protected:
    void SetUp() override
    {
        QueryTest::SetUp();
        // If the base SetUp failed, for example with no database, stop before the seeding inserts
        // run.
        if (HasFatalFailure())
            return;
        // M1 and M3 share manager 老王, so one manager search has to reach customers of two master
        // meters.
        addMaster(QStringLiteral("M1"), QStringLiteral("老王"));
        addMaster(QStringLiteral("M2"), QStringLiteral("老李"));
        addMaster(QStringLiteral("M3"), QStringLiteral("老王"));
        addCustomer(QStringLiteral("100001"), QStringLiteral("张三"), QStringLiteral("M1"));
        addCustomer(QStringLiteral("210000"), QStringLiteral("李四"), QStringLiteral("M2"));
        addCustomer(QStringLiteral("120002"), QStringLiteral("王五"), QStringLiteral("M3"));
        addCustomer(QStringLiteral("100009"), QStringLiteral("赵六"), QString());  // no reading record
    }
    QStringList found(const QString& key, const QString& value, bool exact)
    {
        // The outcome must be done before the SQL is run, so a refusal shows its text instead of
        // failing later on an empty statement.
        const SearchStatement s = customerSearch(conn().dialect(), key, value, exact);
        EXPECT_TRUE(s.outcome.done()) << s.outcome.text.toStdString();
        QStringList numbers;
        // The added order by on C.用户编号 makes the list order fixed, so the expected lists can be
        // compared directly.
        QSqlQuery q = conn().exec(s.sql + QStringLiteral(" order by C.用户编号"), s.params);
        while (q.next())
            numbers << q.value(0).toString();
        return numbers;
    }
};

TEST_P(ArchiveQuery, SearchByKeyExactOrContaining)
{
    // Containing "1000" matches 100001 and also 210000, whose number holds "1000" in the middle.
    // 120002 does not contain it, and 100009 has no reading record.
    EXPECT_EQ(found(QStringLiteral("用户编号"), QStringLiteral("1000"), false), (QStringList{"100001", "210000"}));
    EXPECT_EQ(found(QStringLiteral("用户编号"), QStringLiteral("1000"), true), QStringList{});
    // Key and value are both trimmed before use, so padded input still finds the customer exactly.
    EXPECT_EQ(found(QStringLiteral(" 用户编号 "), QStringLiteral(" 100001 "), true), QStringList{"100001"});
    EXPECT_EQ(found(QStringLiteral("户主姓名"), QStringLiteral("李"), false), QStringList{"210000"});
    // The manager key finds the customers of every master meter he manages.
    EXPECT_EQ(found(QStringLiteral("管理人员"), QStringLiteral("老王"), true), (QStringList{"100001", "120002"}));
    // Without a reading record nobody is found.
    EXPECT_EQ(found(QStringLiteral("户主姓名"), QStringLiteral("赵六"), true), QStringList{});
    // Containing ignores the case of letters, on the server too.
    sql(QStringLiteral("update H_用户信息 set 家庭住址 = 'Block A 3' where 用户编号 = '210000'"));
    EXPECT_EQ(found(QStringLiteral("家庭住址"), QStringLiteral("block a"), false), QStringList{"210000"});
    // A quote is just a character of the value.
    EXPECT_EQ(found(QStringLiteral("家庭住址"), QStringLiteral("'"), false), QStringList{});
}

// Read in pages shorter than the result, a search shows the rows of its plain select, value for value.
TEST_P(ArchiveQuery, SearchInPagesShowsTheRowsOfItsSelect)
{
    // A second reading record of one customer gives a second, equal row.
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 总表名称) values ('100001', 'M3')"));
    // 老王 manages M1 and M3, so 100001 appears once through each meter and 120002 once, which is
    // three rows.
    const SearchStatement s = customerSearch(conn().dialect(), QStringLiteral("管理人员"), QStringLiteral("老王"), true);
    QList<QStringList> plain = selectRows(conn(), s.sql, s.params);
    // A page size of 1 forces one page per row. Both lists are sorted because page order need not
    // match the plain select.
    QList<QStringList> paged = pagedRows(conn(), s.paged, 1);
    ASSERT_EQ(paged.value(0).size(), 6);
    std::sort(plain.begin(), plain.end());
    std::sort(paged.begin(), paged.end());
    EXPECT_EQ(plain.size(), 3);
    EXPECT_EQ(paged, plain);
}

// Scrolled a row a page while another desk updates every customer, reading record and master meter (their
// join keys too) between pages, and vacuums, the search shows each of its rows once.
TEST_P(ArchiveQuery, SearchScrolledWhileAnotherDeskUpdatesShowsEveryRowOnce)
{
    // Adds 130000 to 130011 with owner names 王0 to 王3, odd numbers under M1 and even under M3.
    for (int i = 0; i < 12; ++i)
        addCustomer(QString::number(130000 + i), QStringLiteral("王%1").arg(i % 4), i % 2 ? QStringLiteral("M1") : QStringLiteral("M3"));
    // 130004 gets a second reading record under M2, which 老李 manages. The owner search sees that
    // record, but the manager search does not.
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 总表名称) values ('130004', 'M2')"));
    // 100001 is removed from both tables, so the seeded customers left in the search are 120002
    // and 210000.
    sql(QStringLiteral("delete from G_抄表信息 where 用户编号 = '100001'"));
    sql(QStringLiteral("delete from H_用户信息 where 用户编号 = '100001'"));
    Connection desk;
    QString error;
    ASSERT_TRUE(desk.open(paramsFor(plantDb()), &error)) << error.toStdString();
    // Each update also assigns every join key to itself, which rewrites the rows that the pages
    // join on without changing any value.
    const QStringList updates{QStringLiteral("update H_用户信息 set 联系电话 = ?, 用户编号 = 用户编号, 户主姓名 = 户主姓名"),
                              QStringLiteral("update G_抄表信息 set 收费方式 = ?, 用户编号 = 用户编号, 总表名称 = 总表名称"),
                              QStringLiteral("update D_总表信息 set 总表位置 = ?, 总表名称 = 总表名称")};
    const QStringList tables{QStringLiteral("H_用户信息"), QStringLiteral("G_抄表信息"), QStringLiteral("D_总表信息")};
    for (const bool exact : {false, true}) {
        const SearchStatement s = exact ? customerSearch(conn().dialect(), QStringLiteral("管理人员"), QStringLiteral("老王"), true)
                                        : customerSearch(conn().dialect(), QStringLiteral("户主姓名"), QStringLiteral("王"), false);
        for (const bool vacuum : {false, true}) {
            SCOPED_TRACE(std::string(exact ? "manager" : "owner") + (vacuum ? ", vacuum" : ""));
            const QStringList expected = sortedRows(conn(), s.sql, {QStringLiteral("用户编号")}, s.params);
            // The manager search finds 120002 plus the twelve new customers, 13 rows. The owner
            // search with "王" finds 王五 and the twelve new customers, plus the extra M2 record of
            // 130004, which makes 14.
            EXPECT_EQ(expected.size(), exact ? 13 : 14);
            // The lambda runs before each page with the page number, so the other connection
            // changes the data between every row that is read.
            EXPECT_EQ(scrolledRows(conn(), s.paged, {QStringLiteral("用户编号")},
                                   [&](int page) { updateRows(desk, updates, tables, page, vacuum); }, 1),
                      expected);
        }
    }
}

TEST_P(ArchiveQuery, SearchRefusals)
{
    struct Case {
        const char *key, *value;
        Outcome::Kind kind;
        const char* text;
    };
    // A blank key or a blank value is refused with a prompt. A key that is not a known column
    // gives Failed with the key in the message, and in every case no SQL is produced.
    const Case cases[] = {
        {"", "1", Outcome::Kind::Refused, "你还没有选择要查询的方式，请选择查询方式!"},
        {"用户编号", " ", Outcome::Kind::Refused, "你还没有输入查询的条件，请输入你要查询的条件!"},
        {"1=1 or C.用户编号", "1", Outcome::Kind::Failed, "invalid column name: 1=1 or C.用户编号"},
    };
    for (const Case& c : cases) {
        const SearchStatement s = customerSearch(conn().dialect(), QString::fromUtf8(c.key), QString::fromUtf8(c.value), true);
        EXPECT_EQ(s.outcome.kind, c.kind) << c.key;
        EXPECT_EQ(s.outcome.text, QString::fromUtf8(c.text));
        EXPECT_TRUE(s.sql.isEmpty());
    }
}

TEST_P(ArchiveQuery, RecordTabsAndPlanRowsOfOneCustomer)
{
    sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号) values ('KE-100001-2', '100001')"));
    sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号) values ('KE-100002-2', '100002')"));
    // Tab 4 reads O_F故障营业 for one customer, so only the 100001 ticket comes back and 100002's is
    // left out.
    QSqlQuery q = conn().exec(recordTabSql(4), {QStringLiteral("100001")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("传票号")).toString(), QStringLiteral("KE-100001-2"));
    EXPECT_FALSE(q.next());
    // Every tab index below kRecordTabs must produce SQL that runs against the schema with the one
    // customer parameter.
    for (int tab = 0; tab < kRecordTabs; ++tab)
        EXPECT_NO_THROW(conn().exec(recordTabSql(tab), {QStringLiteral("100001")}));

    // No plan: nothing, no failure.
    WaterUseRows rows = waterUseRows(conn(), QStringLiteral("100001"));
    EXPECT_TRUE(rows.outcome.done());
    EXPECT_TRUE(rows.rows.empty());

    // The second plan names the first as its previous plan, which chains them so the walk returns
    // one row per plan.
    addPlan(QStringLiteral("2010N1_2010N2"));
    addPlan(QStringLiteral("2010N3_2010N4"));
    addRow(QStringLiteral("2010N1_2010N2"), QStringLiteral("100001"), QStringLiteral("M1"), 10);
    addRow(QStringLiteral("2010N3_2010N4"), QStringLiteral("100001"), QStringLiteral("M1"), 20,
           QStringLiteral("2010N1_2010N2"));
    rows = waterUseRows(conn(), QStringLiteral(" 100001 "));
    ASSERT_TRUE(rows.outcome.done()) << rows.outcome.text.toStdString();
    ASSERT_EQ(rows.rows.size(), 2u);
    // Each row has 25 columns. Column 1 holds the previous plan, column 2 this plan and column 9
    // the billed volume (20 in the later plan).
    EXPECT_EQ(rows.rows[1].size(), 25);
    EXPECT_EQ(rows.rows[1][1], QStringLiteral("2010N1_2010N2"));
    EXPECT_EQ(rows.rows[1][2], QStringLiteral("2010N3_2010N4"));
    EXPECT_EQ(rows.rows[1][9], QStringLiteral("20"));

    // A plan whose table is gone stops the walk; the earlier rows stay.
    sql(QStringLiteral("insert into J_抄表计划 (计划名称) values ('2011N1_2011N2')"));
    addPlan(QStringLiteral("2011N3_2011N4"));
    rows = waterUseRows(conn(), QStringLiteral("100001"));
    EXPECT_EQ(rows.outcome.kind, Outcome::Kind::Failed);
    EXPECT_EQ(rows.rows.size(), 2u);
}

TEST_P(ArchiveQuery, ProfitStatementsForAllOrOneMasterMeter)
{
    // A blank plan is refused with a prompt. A name that cannot be a plan name gives Failed before
    // any table name is built from it.
    EXPECT_EQ(profitStatements(QStringLiteral(" "), kAllMasters).outcome.text, QStringLiteral("选择你要查询的计划！"));
    EXPECT_EQ(profitStatements(QStringLiteral("x'--"), kAllMasters).outcome.kind, Outcome::Kind::Failed);

    const QString plan = QStringLiteral("2010N1_2010N2");
    addPlan(plan);
    const char* masters[] = {"M1", "M2", "M3"};
    // The losses 30, 10 and 20 order the masters of the plan ascending by loss: M2, M3, M1.
    const int losses[] = {30, 10, 20};
    for (int i = 0; i < 3; ++i) {
        sql(QStringLiteral("insert into CB_2010N1_2010N2_B (总表名称, 本期水损) values (?, ?)"),
            {QString::fromUtf8(masters[i]), losses[i]});
        sql(QStringLiteral("insert into S_B收益报表 (总表名称, 本期计划, 本期水损) values (?, ?, ?)"),
            {QString::fromUtf8(masters[i]), plan, losses[i]});
    }
    // A report row of another plan for M1 must not appear, so the report for the plan still has
    // exactly three rows.
    sql(QStringLiteral("insert into S_B收益报表 (总表名称, 本期计划) values ('M1', '2009N1_2009N2')"));
    auto names = [&](const QString& s, const QVariantList& p) {
        QStringList out;
        QSqlQuery q = conn().exec(s, p);
        while (q.next())
            out << q.value(QStringLiteral("总表名称")).toString();
        return out;
    };
    ProfitStatements all = profitStatements(plan, kAllMasters);
    ASSERT_TRUE(all.outcome.done());
    EXPECT_EQ(names(all.masterSql, all.masterParams), (QStringList{"M2", "M3", "M1"}));
    EXPECT_EQ(names(all.reportSql, all.reportParams).size(), 3);
    ProfitStatements one = profitStatements(plan, QStringLiteral("M3"));
    EXPECT_EQ(names(one.masterSql, one.masterParams), QStringList{"M3"});
    EXPECT_EQ(names(one.reportSql, one.reportParams), QStringList{"M3"});
    // An empty master name matches no meter, so both statements run and return nothing rather than
    // all masters.
    ProfitStatements none = profitStatements(plan, QString());
    EXPECT_TRUE(names(none.masterSql, none.masterParams).isEmpty());
    EXPECT_TRUE(names(none.reportSql, none.reportParams).isEmpty());
}

QUORVEL_DB_TEST(ArchiveQuery);

}  // namespace

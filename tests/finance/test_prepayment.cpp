/*
 * Tests the prepayment functions: creating a customer's balance row, topping it up, and checking
 * both the amount text and the resulting balance. It also tests the balance list and the customer
 * searches, built both as SQL text and as paged selects. The fixture seeds three customers and
 * their register rows under two master meters. balance() reads a stored balance as two-place text,
 * and column() collects one column of any select. Top-up tests check the balance and the log,
 * including two connections racing on a customer without a row. List tests compare paged reads
 * with plain selects, also while another connection updates rows.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "db_fixture.h"
#include "desks.h"
#include "paged_rows.h"
#include "prepayment.h"
#include "quorvel/decimal.h"

using namespace quorvel;
using namespace quorvel::finance;

namespace {

class Prepayment : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (HasFatalFailure())
            return;
        // The contacts 王小明 and 小明 let a fuzzy search match two customers and an exact search match
        // only 100002.
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名, 联系人, 联系电话) values "
                           "('100001', '张一', '王小明', '111'), ('100002', '张二', '小明', '222'), "
                           "('100003', '李三', '赵四', '333')"));
        // By master meter and then position, the register order is 100003 (M1, 1), 100002 (M1, 2),
        // 100001 (M2, 1).
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 总表名称, 本组序号) values "
                           "('100001', 'M2', 1), ('100002', 'M1', 2), ('100003', 'M1', 1)"));
    }
    QString balance(const QString& customer)
    {
        // The balance is compared as two-place text; for example, 50 reads 50.00.
        return Decimal::fromVariant(scalar(QStringLiteral("select 预存金额 from E_预存水费 where 用户编号 = ?"), {customer}), 2)
            .toString(2);
    }
    QStringList column(const QString& select, const QVariantList& params = {}, int index = 0)
    {
        QSqlQuery q = conn().exec(select, params);
        QStringList out;
        while (q.next())
            out << q.value(index).toString();
        return out;
    }
};

TEST_P(Prepayment, TopUpsAddToTheStoredBalanceAndAreLogged)
{
    ASSERT_TRUE(ensureBalanceRow(conn(), "100001").done());
    ASSERT_TRUE(ensureBalanceRow(conn(), "100001").done());  // once only
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_预存水费")).toInt(), 1);
    EXPECT_EQ(balance("100001"), "0.00");

    ASSERT_TRUE(topUp(conn(), "100001", "50", QStringLiteral("出纳甲"), QDate(2010, 5, 20)).done());
    EXPECT_EQ(balance("100001"), "50.00");
    // A second desk's top-up meanwhile is kept: the amount is added to what is stored.
    ASSERT_TRUE(topUp(conn(), "100001", "20", QStringLiteral("出纳乙"), QDate(2010, 5, 21)).done());
    EXPECT_EQ(balance("100001"), "70.00");
    // The last top-up's operator and date replace the earlier ones on the balance row, while the
    // log keeps one row per top-up.
    EXPECT_EQ(scalar(QStringLiteral("select 经办人员 from E_预存水费")).toString(), QStringLiteral("出纳乙"));
    EXPECT_EQ(scalar(QStringLiteral("select 预存日期 from E_预存水费")).toString(), QStringLiteral("2010-05-21"));

    const QStringList logged =
        column(QStringLiteral("select 预存金额 from E_预存日志 where 用户编号 = '100001' order by 预存日期"));
    ASSERT_EQ(logged.size(), 2);
    EXPECT_EQ(Decimal::fromVariant(logged[0], 2).toString(2), "50.00");
    EXPECT_EQ(Decimal::fromVariant(logged[1], 2).toString(2), "20.00");

    // A row inserted directly with 20.5 is added to: 20.5 + 50 = 70.50.
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100002', 20.5)"));
    ASSERT_TRUE(topUp(conn(), "100002", "50", QStringLiteral("出纳甲"), QDate(2010, 5, 20)).done());
    EXPECT_EQ(balance("100002"), "70.50");
    // An empty balance reads 0.
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100003', NULL)"));
    // Starting from NULL, top-ups of 0.1 and 0.2 add up to 0.30.
    ASSERT_TRUE(topUp(conn(), "100003", "0.1", QStringLiteral("出纳甲"), QDate(2010, 5, 20)).done());
    ASSERT_TRUE(topUp(conn(), "100003", "0.2", QStringLiteral("出纳甲"), QDate(2010, 5, 20)).done());
    EXPECT_EQ(balance("100003"), "0.30");
}

TEST_P(Prepayment, AnAmountThatIsNotAboveZeroWithTwoPlacesWritesNothing)
{
    ASSERT_TRUE(ensureBalanceRow(conn(), "100001").done());
    const QString notNumber = QStringLiteral("预存金额必须是数字！");
    // Texts that are not plain decimal numbers get the not-a-number text: empty, letters, a comma,
    // an exponent, a leading plus, full-width digits and SQL text. The other cases are refused for
    // a negative sign, more than two decimals, more than 13 integer digits, or zero.
    const struct {
        const char* amount;
        QString text;
    } cases[] = {
        {"", notNumber},
        {"abc", notNumber},
        {"1,5", notNumber},
        {"1e308", notNumber},
        {"+7", notNumber},
        {"５０", notNumber},
        {"'; drop table E_预存水费;--", notNumber},
        {"-5", QStringLiteral("预存金额不能小于0！")},
        {"12.345", QStringLiteral("预存金额最多只能有2位小数！")},
        // More digits than both backends keep exactly.
        {"12345678901234", QStringLiteral("预存金额最多只能有13位整数！")},
        {"12345678901234567", QStringLiteral("预存金额最多只能有13位整数！")},
        {"12345678901234567.25", QStringLiteral("预存金额最多只能有13位整数！")},
        {"0", QStringLiteral("预存金额必须大于0！")},
        {"0.00", QStringLiteral("预存金额必须大于0！")},
    };
    // Every case is refused with the caption 提示.
    for (const auto& c : cases) {
        const Outcome out = topUp(conn(), "100001", QString::fromUtf8(c.amount), QStringLiteral("出纳甲"), QDate(2010, 5, 20));
        EXPECT_EQ(out.kind, Outcome::Kind::Refused) << c.amount;
        EXPECT_EQ(out.caption, QStringLiteral("提示"));
        EXPECT_EQ(out.text, c.text) << c.amount;
    }
    // No log row, a balance still at 0.00 and no operator show that the refusals wrote nothing.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_预存日志")).toInt(), 0);
    EXPECT_EQ(balance("100001"), "0.00");
    EXPECT_TRUE(scalar(QStringLiteral("select 经办人员 from E_预存水费")).isNull());
}

// The balance takes a top-up only while the sum is kept exactly; otherwise the top-up is refused by the
// balance's name and neither the balance nor the log changes.
TEST_P(Prepayment, ATopUpTheBalanceCannotHoldIsRefused)
{
    // The cases sit at the 13-digit limit. 9999999999999.00 + 0.99 fits, while .99 + .01 and 0.50
    // + 9999999999999.50 both reach 10000000000000.00 and are refused. A negative balance can be
    // brought to 0.00, and 1234567890123.45 doubled is 2469135780246.90.
    const struct {
        const char* stored;
        const char* amount;
        const char* after;  // nullptr: refused
    } cases[] = {
        {"9999999999999.00", "0.99", "9999999999999.99"},
        {"9999999999999.99", "0.01", nullptr},
        {"0.50", "9999999999999.50", nullptr},
        {"0.50", "9999999999999.49", "9999999999999.99"},
        {"-9999999999999.99", "9999999999999.99", "0.00"},
        {"1234567890123.45", "1234567890123.45", "2469135780246.90"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        // Each case starts from only its stored balance and an empty log.
        sql(QStringLiteral("delete from E_预存水费"));
        sql(QStringLiteral("delete from E_预存日志"));
        sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100001', ?)"), {QString::fromUtf8(c.stored)});
        const Outcome out = topUp(conn(), "100001", QString::fromUtf8(c.amount), QStringLiteral("出纳甲"), QDate(2010, 5, 20));
        if (c.after) {
            EXPECT_TRUE(out.done()) << out.text.toStdString();
            EXPECT_EQ(balance("100001"), QString::fromUtf8(c.after));
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_预存日志")).toInt(), 1);
            continue;
        }
        EXPECT_EQ(out.kind, Outcome::Kind::Refused);
        EXPECT_EQ(out.caption, QStringLiteral("提示"));
        EXPECT_EQ(out.text, QStringLiteral("预存余额最多只能有13位整数！"));
        EXPECT_EQ(balance("100001"), QString::fromUtf8(c.stored));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_预存日志")).toInt(), 0);
        // A refused top-up leaves the operator unset, so the balance row was not updated at all.
        EXPECT_TRUE(scalar(QStringLiteral("select 经办人员 from E_预存水费")).isNull());
    }
}

TEST_P(Prepayment, TwoDesksToppingUpACustomerWithoutRowMakeOneRow)
{
    for (int round = 0; round < test::raceRounds(); ++round) {
        sql(QStringLiteral("delete from E_预存水费"));
        sql(QStringLiteral("delete from E_预存日志"));
        // Both desks top up 100001, which has no balance row. The result must be one row holding
        // 50 + 20.5 = 70.50, plus two log rows.
        test::runDesks(paramsFor(plantDb()), 2, [](int desk, Connection& c) {
            const Outcome out = topUp(c, "100001", desk == 0 ? "50" : "20.5", QStringLiteral("出纳"), QDate(2010, 5, 20));
            EXPECT_TRUE(out.done()) << out.text.toStdString();
        });
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_预存水费")).toInt(), 1);
        EXPECT_EQ(balance("100001"), "70.50");
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_预存日志")).toInt(), 2);
    }
}

TEST_P(Prepayment, ListsAndSearches)
{
    // 999999 has a balance but no register row, and 100003 is registered without a balance.
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100001', 1), ('100002', 2), ('999999', 3)"));
    // A balance whose customer is not in the register is not listed; the order is master meter, position.
    EXPECT_EQ(column(prepaymentListSql(false)), (QStringList{"100002", "100001"}));
    EXPECT_EQ(column(prepaymentListSql(true), {QStringLiteral("100001")}), QStringList{"100001"});

    const auto fuzzy = customerSearch(conn().dialect(), QStringLiteral("联系人"), QStringLiteral("小明"), false);
    ASSERT_TRUE(fuzzy.has_value());
    // The fuzzy search matches both 王小明 and 小明, listed by master meter; the exact search matches
    // only 小明.
    EXPECT_EQ(column(fuzzy->sql, fuzzy->params), (QStringList{"100002", "100001"}));
    const auto exact = customerSearch(conn().dialect(), QStringLiteral("联系人"), QStringLiteral("小明"), true);
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(column(exact->sql, exact->params), QStringList{"100002"});
    const auto byNumber = customerSearch(conn().dialect(), QStringLiteral("用户编号"), QStringLiteral("100003"), true);
    // Column 1 of a search row holds 户主姓名, which is 李三 for 100003.
    EXPECT_EQ(column(byNumber->sql, byNumber->params, 1), QStringList{"李三"});
    // Only the keys the box offers name a column.
    EXPECT_FALSE(customerSearch(conn().dialect(), QStringLiteral("户主姓名 = '' or 1=1 --"), QStringLiteral("x"), true));
    // 联系电话 is a column of H_用户信息 but not a key the search offers, so it gives no search either.
    EXPECT_FALSE(customerSearch(conn().dialect(), QStringLiteral("联系电话"), QStringLiteral("111"), true));
}

// The list and the searches read two rows a page show the rows of their plain select, value for value,
// with the ids breaking ties: a customer with two meters, equal positions, no master meter.
TEST_P(Prepayment, ListAndSearchesReadInPagesShowTheRowsOfTheirSelect)
{
    // Six customers, 200000 to 200005, all with contact 同户 and owner 王n. Each has master M0 or M1
    // by parity, except 200004, which has none. 200000 and 200003 have no position, and the
    // balances run from 0 to 5.
    for (int i = 0; i < 6; ++i) {
        const QString customer = QString::number(200000 + i);
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名, 联系人) values (?, ?, '同户')"),
            {customer, QStringLiteral("王%1").arg(i)});
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 总表名称, 本组序号) values (?, ?, ?)"),
            {customer, i == 4 ? QVariant() : QVariant(QStringLiteral("M%1").arg(i % 2)), i % 3 == 0 ? QVariant() : QVariant(1)});
        sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values (?, ?)"), {customer, i});
    }
    // A second register row for 200001 makes seven rows, with that customer listed twice.
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 总表名称, 本组序号) values ('200001', 'M1', 1)"));
    // Appended to the plain selects' order clauses, the register and customer ids settle the order
    // of rows that tie.
    const QString ties = QStringLiteral(", g.id, h.id");
    const auto fuzzy = customerSearch(conn().dialect(), QStringLiteral("户主姓名"), QStringLiteral("王"), false);
    const auto exact = customerSearch(conn().dialect(), QStringLiteral("联系人"), QStringLiteral("同户"), true);
    ASSERT_TRUE(fuzzy && exact);
    struct Case {
        const char* name;
        PagedSelect list;
        QString plain;
        QVariantList params;
    };
    for (const Case& c : {Case{"balances", prepaymentList(), prepaymentListSql(false), {}},
                          Case{"fuzzy", fuzzy->paged, fuzzy->sql, fuzzy->params},
                          Case{"exact", exact->paged, exact->sql, exact->params}}) {
        SCOPED_TRACE(c.name);
        const QList<QStringList> expected = test::selectRows(conn(), c.plain + ties, c.params);
        EXPECT_EQ(expected.size(), 7);
        EXPECT_EQ(test::pagedRows(conn(), c.list), expected);
    }
}

// The list and a search, scrolled a row a page while another desk updates every balance, customer and
// reading record (their customer numbers too) between pages and vacuums, show each of their rows once.
TEST_P(Prepayment, ListAndSearchScrolledWhileAnotherDeskUpdatesShowEveryRowOnce)
{
    for (int i = 0; i < 6; ++i) {
        const QString customer = QString::number(200000 + i);
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values (?, ?)"), {customer, QStringLiteral("王%1").arg(i)});
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 总表名称, 本组序号) values (?, ?, ?)"),
            {customer, i == 4 ? QVariant() : QVariant(QStringLiteral("M%1").arg(i % 2)), i % 3 == 0 ? QVariant() : QVariant(1)});
        sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values (?, ?)"), {customer, i});
    }
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 总表名称, 本组序号) values ('200001', 'M1', 1)"));
    sql(QStringLiteral("delete from G_抄表信息 where 用户编号 = '100001'"));
    Connection desk;
    QString error;
    ASSERT_TRUE(desk.open(paramsFor(plantDb()), &error)) << error.toStdString();
    // Each update rewrites every row of its table and sets the customer number to itself.
    const QStringList updates{QStringLiteral("update H_用户信息 set 联系电话 = ?, 用户编号 = 用户编号"),
                              QStringLiteral("update G_抄表信息 set 收费方式 = ?, 用户编号 = 用户编号"),
                              QStringLiteral("update E_预存水费 set 经办人员 = ?, 用户编号 = 用户编号")};
    const QStringList tables{QStringLiteral("H_用户信息"), QStringLiteral("G_抄表信息"), QStringLiteral("E_预存水费")};
    const auto search = customerSearch(conn().dialect(), QStringLiteral("户主姓名"), QStringLiteral("王"), false);
    ASSERT_TRUE(search);
    const struct {
        const char* name;
        PagedSelect list;
        QString plain;
        QVariantList params;
    } cases[] = {{"balances", prepaymentList(), prepaymentListSql(false), {}},
                 {"search", search->paged, search->sql, search->params}};
    const QStringList number{QStringLiteral("用户编号")};
    for (const auto& c : cases) {
        for (const bool vacuum : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (vacuum ? ", vacuum" : ""));
            // The expected values are the plain select's customer numbers, sorted, with 200001
            // appearing twice.
            const QStringList expected = test::sortedRows(conn(), c.plain, number, c.params);
            EXPECT_EQ(expected.size(), 7);
            // Pages hold one row each, and the other connection updates the rows between pages,
            // vacuuming on the second pass.
            EXPECT_EQ(test::scrolledRows(conn(), c.list, number,
                                         [&](int page) { test::updateRows(desk, updates, tables, page, vacuum); }, 1),
                      expected);
        }
    }
}

// The TEST_P cases of Prepayment run only through this instantiation.
QUORVEL_DB_TEST(Prepayment);

}  // namespace

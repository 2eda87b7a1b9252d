#include <gtest/gtest.h>
#include <array>

#include <QSqlQuery>

#include "invoice_fixture.h"
#include "paged_rows.h"
#include "numbering.h"
#include "stock.h"

using namespace quorvel;
using namespace quorvel::invoice;
using namespace quorvel::test;

namespace {

class Numbering : public InvoiceTest {
protected:
    NumberingGroup ledger(const QString& master = QStringLiteral("M1"), const QString& book = QStringLiteral("2"))
    {
        NumberingGroup g;
        g.plan = kPlan;
        g.master = master;
        g.book = book;
        return g;
    }
    // The positions `first` to `last` of a ledger.
    NumberingGroup positions(const char* first, const char* last, const QString& book = QStringLiteral("2"))
    {
        NumberingGroup g = ledger(QStringLiteral("M1"), book);
        g.mode = NumberingMode::Sequence;
        g.first = QString::fromLatin1(first);
        g.last = QString::fromLatin1(last);
        return g;
    }
    NumberingGroup managed(const QString& manager)
    {
        NumberingGroup g;
        g.mode = NumberingMode::Manager;
        g.plan = kPlan;
        g.manager = manager;
        return g;
    }
    NumberingState state;
};

TEST_P(Numbering, NumbersTheGroupInPositionOrder)
{
    settle(QStringLiteral("M1"));
    addRow("c3", "M1", "2", 3);
    addRow("c1", "M1", "2", 1);
    addRow("c2", "M1", "2", 2);
    addRow("other", "M1", "1", 1);
    addStock(5001, 5003);
    const NumberingResult r = startNumbering(conn(), ledger(), QStringLiteral("5001"), state);
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(rowNumber("c1"), 5001);
    EXPECT_EQ(rowNumber("c2"), 5002);
    EXPECT_EQ(rowNumber("c3"), 5003);
    EXPECT_EQ(rowText("c1", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(rowText("other", "票据状态"), QStringLiteral("未分配"));
    EXPECT_EQ(ticketState(5002), QStringLiteral("已分配"));
    EXPECT_EQ(ticketCustomer(5002).toString(), QStringLiteral("c2"));

    const ListQuery list = groupPrintList(ledger());
    QSqlQuery rows = conn().exec(list.sql, list.params);
    QStringList order;
    while (rows.next())
        order << rows.value(0).toString();
    EXPECT_EQ(order, (QStringList{"c1", "c2", "c3"}));

    // Numbering again after c1 was printed renumbers the other two and frees their old numbers.
    sql(QStringLiteral("update %1 set 票据状态 = '已打印' where 用户编号 = 'c1'").arg(kTable));
    addStock(7001, 7003);
    ASSERT_TRUE(startNumbering(conn(), ledger(), QStringLiteral("7001"), state).finished);
    EXPECT_EQ(rowNumber("c2"), 7001);
    EXPECT_EQ(rowNumber("c3"), 7002);
    EXPECT_EQ(ticketState(5002), QStringLiteral("未用"));
    EXPECT_TRUE(ticketCustomer(5002).isNull());
    EXPECT_EQ(ticketCustomer(7002).toString(), QStringLiteral("c3"));
    EXPECT_EQ(ticketState(7003), QStringLiteral("未用"));
}

// A bill paid at the cash desk is printed with the ticket the cashier typed: numbering its group again, in
// any mode and whether or not the stock runs short, leaves its state, its number and that ticket alone, and
// numbers the rest of the group from the first number in the group's order.
TEST_P(Numbering, APrintedBillKeepsItsNumberAndTicket)
{
    struct Case {
        const char* name;
        NumberingGroup group;
        qlonglong lastFree; // the stock runs from 5001 to here
    };
    const Case cases[] = {
        {"ledger", ledger(), 5002},
        {"positions", positions("1", "3"), 5002},
        {"manager", managed(QStringLiteral("老王")), 5002},
        {"ledger, short of tickets", ledger(), 5001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("delete from %1").arg(kTable));
        sql(QStringLiteral("delete from M_票据状态"));
        settle(QStringLiteral("M1"));
        addRow("p1", "M1", "2", 1, QStringLiteral("未分配"), QStringLiteral("老王"));
        addRow("paid", "M1", "2", 2, QStringLiteral("未分配"), QStringLiteral("老王"));
        addRow("p3", "M1", "2", 3, QStringLiteral("未分配"), QStringLiteral("老王"));
        sql(QStringLiteral("update %1 set 票据状态 = '已打印', 票据编号 = 3001 where 用户编号 = 'paid'").arg(kTable));
        addStock(3001, 3001, QStringLiteral("已分配"));
        sql(QStringLiteral("update M_票据状态 set 打印用户 = 'paid' where 票据编号 = 3001"));
        addStock(5001, c.lastFree);

        NumberingResult r = startNumbering(conn(), c.group, QStringLiteral("5001"), state);
        ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
        if (!r.finished) {
            ASSERT_TRUE(r.waiting);
            EXPECT_EQ(rowText("paid", "票据状态"), QStringLiteral("已打印"));
            EXPECT_EQ(rowNumber("paid"), 3001);
            addStock(6001, 6001);
            r = continueNumbering(conn(), QStringLiteral("6001"), state);
            ASSERT_TRUE(r.finished) << r.outcome.text.toStdString();
        }
        EXPECT_EQ(rowText("paid", "票据状态"), QStringLiteral("已打印"));
        EXPECT_EQ(rowNumber("paid"), 3001);
        EXPECT_EQ(ticketState(3001), QStringLiteral("已分配"));
        EXPECT_EQ(ticketCustomer(3001).toString(), QStringLiteral("paid"));
        EXPECT_EQ(rowNumber("p1"), 5001);
        EXPECT_EQ(rowNumber("p3"), c.lastFree == 5002 ? 5002 : 6001);
        EXPECT_EQ(rowText("p3", "票据状态"), QStringLiteral("未打印"));
        EXPECT_EQ(ticketCustomer(rowNumber("p3")).toString(), QStringLiteral("p3"));

        // The group's print list holds the two rows just numbered, not the paid one.
        const ListQuery list = groupPrintList(c.group);
        QSqlQuery rows = conn().exec(list.sql, list.params);
        QStringList listed;
        while (rows.next())
            listed << rows.value(0).toString();
        EXPECT_EQ(listed, (QStringList{"p1", "p3"}));
    }
}

// The plan's print list, scrolled a row a page while another desk updates every bill (the customer numbers
// too, which the list does not order by) between pages and vacuums, shows each of its rows once; positions
// repeat, so the ids decide.
TEST_P(Numbering, PrintListScrolledWhileAnotherDeskUpdatesShowsEveryRowOnce)
{
    for (int i = 0; i < 9; ++i)
        addRow(QStringLiteral("c%1").arg(i), QStringLiteral("M1"), QString::number(i % 2), i % 3);
    sql(QStringLiteral("delete from %1 where 用户编号 = 'c0'").arg(kTable));
    Connection desk;
    QString error;
    ASSERT_TRUE(desk.open(paramsFor(plantDb()), &error)) << error.toStdString();
    const QStringList updates{QStringLiteral("update %1 set 收费人员 = ?, 用户编号 = 用户编号, 管理人员 = 管理人员").arg(kTable)};
    const ListQuery list = planPrintList(kPlan);
    for (const bool vacuum : {false, true}) {
        SCOPED_TRACE(vacuum ? "vacuum" : "updates");
        const QStringList expected = sortedRows(conn(), list.sql, {QStringLiteral("用户编号")}, list.params);
        EXPECT_EQ(expected.size(), 8);
        EXPECT_EQ(scrolledRows(conn(), list.paged, {QStringLiteral("用户编号")},
                               [&](int page) { updateRows(desk, updates, {kTable}, page, vacuum); }, 1),
                  expected);
    }
}

TEST_P(Numbering, AGapWaitsForContinuationNumbers)
{
    settle(QStringLiteral("M1"));
    addRow("c1", "M1", "2", 1);
    addRow("c2", "M1", "2", 2);
    addRow("c3", "M1", "2", 3);
    addStock(5001, 5001);
    addStock(5003, 5003);
    addStock(6002, 6002);
    NumberingResult r = startNumbering(conn(), ledger(), QStringLiteral("5001"), state);
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    ASSERT_TRUE(r.waiting);
    QSqlQuery missing = conn().exec(missingListSql(), {1});
    ASSERT_TRUE(missing.next());
    EXPECT_EQ(missing.value(0).toString(), QStringLiteral("c2"));
    EXPECT_EQ(missing.value(1).toLongLong(), 5002);
    EXPECT_EQ(missing.value(2).toInt(), 2);
    EXPECT_FALSE(missing.next());
    missing.finish();
    // Waiting: the group's rows have lost their numbers, and the stock has given none of its free ones.
    EXPECT_EQ(rowText("c1", "票据状态"), QStringLiteral("未分配"));
    EXPECT_EQ(ticketState(5001), QStringLiteral("未用"));
    EXPECT_EQ(ticketState(5003), QStringLiteral("未用"));
    EXPECT_TRUE(ticketCustomer(5001).isNull());

    // 6001 is not in the stock either: asked again.
    r = continueNumbering(conn(), QStringLiteral("6001"), state);
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    EXPECT_TRUE(r.waiting);
    // A number already given to an earlier row of the group is refused, saying why.
    r = continueNumbering(conn(), QStringLiteral("5001"), state);
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Refused);
    EXPECT_EQ(r.outcome.caption, QStringLiteral("提示"));
    EXPECT_EQ(r.outcome.text, QStringLiteral("联接票据编号[5001]开始的票号与本组前面用户的票号重复,请重新输入!"));
    EXPECT_TRUE(state.waiting);
    addStock(6001, 6001);
    r = continueNumbering(conn(), QStringLiteral("6001"), state);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(rowNumber("c1"), 5001);
    EXPECT_EQ(rowNumber("c2"), 6001);
    EXPECT_EQ(rowNumber("c3"), 6002);
    EXPECT_EQ(ticketCustomer(6002).toString(), QStringLiteral("c3"));
    EXPECT_EQ(ticketState(5003), QStringLiteral("未用"));
    EXPECT_FALSE(state.waiting);
}

TEST_P(Numbering, NumbersGivenElsewhereOrVoidAreNotFree)
{
    settle(QStringLiteral("M1"));
    addRow("a1", "M1", "2", 1);
    addRow("a2", "M1", "2", 2);
    addRow("b1", "M1", "1", 1);
    addRow("b2", "M1", "1", 2);
    addStock(5001, 5006);
    ASSERT_TRUE(startNumbering(conn(), ledger(), QStringLiteral("5001"), state).finished);

    // A second group from the same first number waits; the clerk is told why 5001 cannot be used.
    NumberingState second;
    NumberingResult r = startNumbering(conn(), ledger(QStringLiteral("M1"), QStringLiteral("1")), QStringLiteral("5001"),
                                       second);
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    EXPECT_TRUE(r.waiting);
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.outcome.caption, QStringLiteral("提示"));
    EXPECT_EQ(r.outcome.text, QStringLiteral("票据[5001]已经分配给其他用户或者已经作废,不能再用!"));
    EXPECT_EQ(rowNumber("b1"), 0);
    EXPECT_EQ(ticketCustomer(5001).toString(), QStringLiteral("a1"));

    // Continuation numbers are checked the same way: 5002 is a2's, 5004 is void.
    sql(QStringLiteral("update M_票据状态 set 票据状态 = '作废' where 票据编号 = 5004"));
    struct Step {
        const char* number;
        bool finished;
        const char* text;
    };
    const Step steps[] = {
        {"5002", false, "票据[5002]已经分配给其他用户或者已经作废,不能再用!"},
        {"5003", false, "票据[5004]已经分配给其他用户或者已经作废,不能再用!"},
        {"5005", true, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.number);
        r = continueNumbering(conn(), QString::fromLatin1(s.number), second);
        ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
        EXPECT_EQ(r.finished, s.finished);
        EXPECT_EQ(r.outcome.text, QString::fromUtf8(s.text));
    }
    EXPECT_EQ(rowNumber("b1"), 5003);
    EXPECT_EQ(rowNumber("b2"), 5005);
    expectStockMatchesRows();

    // A group numbered again may take the numbers it held itself.
    ASSERT_TRUE(startNumbering(conn(), ledger(), QStringLiteral("5001"), state).finished);
    EXPECT_EQ(rowNumber("a2"), 5002);
    expectStockMatchesRows();
}

TEST_P(Numbering, AWaitingNumberingLooksAgainAtEveryNumber)
{
    // Desk one waits for a continuation number; meanwhile desk two takes a number desk one had given.
    settle(QStringLiteral("M1"));
    addRow("a1", "M1", "2", 1);
    addRow("a2", "M1", "2", 2);
    addRow("b1", "M1", "1", 1);
    addStock(5001, 5001);
    addStock(6001, 6003);
    ASSERT_TRUE(startNumbering(conn(), ledger(), QStringLiteral("5001"), state).waiting);
    Connection desk2;
    ASSERT_TRUE(desk2.open(paramsFor(plantDb())));
    NumberingState other;
    ASSERT_TRUE(startNumbering(desk2, ledger(QStringLiteral("M1"), QStringLiteral("1")), QStringLiteral("5001"), other)
                    .finished);
    NumberingResult r = continueNumbering(conn(), QStringLiteral("6001"), state);
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.outcome.text, QStringLiteral("票据[5001]已经分配给其他用户或者已经作废,不能再用!"));
    EXPECT_EQ(ticketCustomer(5001).toString(), QStringLiteral("b1"));

    // The group numbered anew elsewhere ends this numbering.
    NumberingState again;
    ASSERT_TRUE(startNumbering(desk2, ledger(), QStringLiteral("6002"), again).finished);
    r = continueNumbering(conn(), QStringLiteral("6001"), state);
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Refused);
    EXPECT_EQ(r.outcome.text, QStringLiteral("这组用户的票据已经在其他地方重新设置,请重新出票!"));
    EXPECT_FALSE(state.waiting);
    EXPECT_EQ(rowNumber("a1"), 6002);
    expectStockMatchesRows();
}

TEST_P(Numbering, RefusalsWriteNothing)
{
    settle(QStringLiteral("M1"));
    addRow("c1", "M1", "2", 1);
    addStock(1, 3);
    struct Case {
        NumberingGroup group;
        const char* first;
        const char* caption;
        const char* text;
    };
    const NumberingGroup sequence = positions("7", "3");
    const NumberingGroup manager = managed(QString());
    const Case cases[] = {
        // Whole-entry lock test: "M1" of "M12&" alone would not pass, and "M" is not settled.
        {ledger(QStringLiteral("M")), "1", "提示!", "本期计划下的总表[M]还没有进行水费预存结算不可出票!"},
        {ledger(QString()), "1", "提示!", "本期计划下的总表[]还没有进行水费预存结算不可出票!"},
        {ledger(QStringLiteral("M1"), QString()), "1", "提示", "请选择总表或所属账本!"},
        {ledger(), " ", "提示", "请输入打印的第一张票据编号!"},
        {sequence, "1", "提示", "要打印的最后一位用户的本组序号比要打印的第一位用户的本组序号大!"},
        {manager, "1", "提示", "信息还没有设置完整!"},
    };
    for (const Case& c : cases) {
        const NumberingResult r = startNumbering(conn(), c.group, QString::fromUtf8(c.first), state);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(r.outcome.kind, Outcome::Kind::Refused);
        EXPECT_EQ(r.outcome.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(r.outcome.text, QString::fromUtf8(c.text));
        EXPECT_EQ(r.outcome.icon, MsgIcon::None);
    }
    EXPECT_TRUE(startNumbering(conn(), sequence, QStringLiteral("1"), state).clearPositions);
    EXPECT_EQ(startNumbering(conn(), ledger(), QStringLiteral("5x"), state).outcome.kind, Outcome::Kind::Failed);
    EXPECT_EQ(rowText("c1", "票据状态"), QStringLiteral("未分配"));
    EXPECT_EQ(ticketState(1), QStringLiteral("未用"));

    // M1 is settled only as a whole entry: with "M12&" alone it is refused.
    sql(QStringLiteral("update J_抄表计划 set 结算加锁 = 'M12&'"));
    EXPECT_EQ(startNumbering(conn(), ledger(), QStringLiteral("1"), state).outcome.text,
              QStringLiteral("本期计划下的总表[M1]还没有进行水费预存结算不可出票!"));
}

TEST_P(Numbering, ACustomerWithTwoMetersGetsANumberOnEachBill)
{
    // Customer t has two meters, so two bills in the group; a third bill of t's in another book is not the
    // group's. A gap makes the numbering wait, so the continuation step counts and numbers the rows as well.
    settle(QStringLiteral("M1"));
    const auto addBill = [&](const QString& meter, const QString& book, int position) {
        addRow("t", "M1", book, position);
        sql(QStringLiteral("update %1 set 水表编号 = ? where 所属账本 = ? and 本组序号 = ?").arg(kTable), {meter, book, position});
    };
    addBill(QStringLiteral("W1"), QStringLiteral("2"), 1);
    addBill(QStringLiteral("W2"), QStringLiteral("2"), 2);
    addRow("c3", "M1", "2", 3);
    addBill(QStringLiteral("W3"), QStringLiteral("1"), 1);
    const auto numberOf = [&](const char* meter) {
        return scalar(QStringLiteral("select 票据编号 from %1 where 水表编号 = ?").arg(kTable), {QString::fromLatin1(meter)})
            .toLongLong();
    };
    addStock(5001, 5001);
    addStock(6002, 6003);
    NumberingResult r = startNumbering(conn(), ledger(), QStringLiteral("5001"), state);
    ASSERT_TRUE(r.waiting) << r.outcome.text.toStdString();
    r = continueNumbering(conn(), QStringLiteral("6002"), state);
    ASSERT_TRUE(r.finished) << r.outcome.text.toStdString();
    EXPECT_EQ(numberOf("W1"), 5001);
    EXPECT_EQ(numberOf("W2"), 6002);
    EXPECT_EQ(rowNumber("c3"), 6003);
    EXPECT_TRUE(scalar(QStringLiteral("select 票据编号 from %1 where 水表编号 = 'W3'").arg(kTable)).isNull());
    EXPECT_EQ(ticketCustomer(6002).toString(), QStringLiteral("t"));

    // Numbered again in one step: still a number of its own on each bill, each given once.
    addStock(7001, 7003);
    ASSERT_TRUE(startNumbering(conn(), ledger(), QStringLiteral("7001"), state).finished);
    EXPECT_EQ(numberOf("W1"), 7001);
    EXPECT_EQ(numberOf("W2"), 7002);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态 = '已分配'")).toInt(), 3);
    EXPECT_EQ(ticketState(5001), QStringLiteral("未用"));
    expectStockMatchesRows();
}

TEST_P(Numbering, TwoBillsAtOnePositionAreNumberedByMeter)
{
    // Customer t has two meters at one position, the later meter's bill written first: every mode numbers
    // its bills in meter order, so both backends give each meter the same number.
    settle(QStringLiteral("M1"));
    const auto addBill = [&](const char* customer, int position, const char* meter) {
        addRow(QString::fromLatin1(customer), "M1", "2", position);
        sql(QStringLiteral("update %1 set 水表编号 = ? where 用户编号 = ? and 水表编号 is null").arg(kTable),
            {QString::fromLatin1(meter), QString::fromLatin1(customer)});
    };
    addBill("a", 1, "Wa");
    addBill("t", 2, "W2");
    addBill("t", 2, "W1");
    addBill("b", 3, "Wb");
    addStock(5001, 5004);
    for (const NumberingGroup& group : {ledger(), positions("1", "3"), managed(QStringLiteral("老王"))}) {
        SCOPED_TRACE(modeMarker(group.mode).toStdString());
        const NumberingResult r = startNumbering(conn(), group, QStringLiteral("5001"), state);
        ASSERT_TRUE(r.finished) << r.outcome.text.toStdString();
        QStringList numbers;
        QSqlQuery q = sql(QStringLiteral("select 水表编号, 票据编号 from %1 order by 票据编号").arg(kTable));
        while (q.next())
            numbers << q.value(0).toString() + u'=' + QString::number(q.value(1).toLongLong());
        EXPECT_EQ(numbers, (QStringList{"Wa=5001", "W1=5002", "W2=5003", "Wb=5004"}));
        expectStockMatchesRows();
        // The list printed from holds them in the same order.
        const ListQuery list = groupPrintList(group);
        QStringList printed;
        for (QSqlQuery rows = conn().exec(list.sql, list.params); rows.next();)
            printed << rows.value(QStringLiteral("水表编号")).toString() + u'=' +
                       QString::number(rows.value(QStringLiteral("票据编号")).toLongLong());
        EXPECT_EQ(printed, numbers);
    }
}

TEST_P(Numbering, ANumberHeldTwiceInTheStockCountsOnce)
{
    // 5001 is in the stock twice and 5002 not at all: the missing number is noticed.
    settle(QStringLiteral("M1"));
    addRow("c1", "M1", "2", 1);
    addRow("c2", "M1", "2", 2);
    addRow("c3", "M1", "2", 3);
    addStock(5001, 5001);
    addStock(5001, 5001);
    addStock(5003, 5003);
    NumberingResult r = startNumbering(conn(), ledger(), QStringLiteral("5001"), state);
    ASSERT_TRUE(r.waiting) << r.outcome.text.toStdString();
    EXPECT_EQ(state.gapId, 2);
    EXPECT_EQ(rowNumber("c2"), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态 <> '未用'")).toInt(), 0);

    addStock(6001, 6002);
    r = continueNumbering(conn(), QStringLiteral("6001"), state);
    ASSERT_TRUE(r.finished) << r.outcome.text.toStdString();
    EXPECT_EQ(rowNumber("c1"), 5001);
    EXPECT_EQ(rowNumber("c2"), 6001);
    EXPECT_EQ(rowNumber("c3"), 6002);
    // Both stock rows of 5001 go to the one bill that carries it, so neither can be given again.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据编号 = 5001 and 打印用户 = 'c1' and "
                                    "票据状态 = '已分配'"))
                  .toInt(),
              2);
    expectStockMatchesRows();
}

TEST_P(Numbering, ManagerAndPositionRangeGroups)
{
    addRow("m1", "M2", "1", 5, QStringLiteral("未分配"), QStringLiteral("小李"));
    addRow("m2", "M1", "1", 9, QStringLiteral("未分配"), QStringLiteral("小李"));
    addRow("m3", "M1", "1", 3, QStringLiteral("未分配"), QStringLiteral("老王"));
    addStock(1, 10);
    settle(QStringLiteral("M1"));
    settle(QStringLiteral("M2"));
    ASSERT_TRUE(startNumbering(conn(), managed(QStringLiteral("小李")), QStringLiteral("1"), state).finished);
    EXPECT_EQ(rowNumber("m2"), 1);
    EXPECT_EQ(rowNumber("m1"), 2);
    EXPECT_TRUE(scalar(QStringLiteral("select 票据编号 from %1 where 用户编号 = 'm3'").arg(kTable)).isNull());

    const NumberingResult ranged = startNumbering(conn(), positions("3", "3", QStringLiteral("1")), QStringLiteral("7"), state);
    ASSERT_TRUE(ranged.finished) << ranged.outcome.text.toStdString();
    EXPECT_EQ(rowNumber("m3"), 7);
    EXPECT_EQ(rowNumber("m2"), 1);
}

// A manager's group spans master meters: only its settled bills are numbered (the master meter entered in
// the lock list by a whole name, the row's state set). Unsettled rows keep their state and get no number, a
// printed one keeps its own, and a group without a settled row is refused with nothing written.
TEST_P(Numbering, AManagersGroupNumbersOnlySettledBills)
{
    const QString none = QStringLiteral("本期计划下管理人员[小李]的总表还没有进行水费预存结算不可出票!");
    struct Case {
        const char* locks;
        const char* refusal;
        // 票据编号 and 票据状态 of s1 … s5 afterwards ("" for NULL).
        std::array<const char*, 5> numbers;
        std::array<const char*, 5> states;
    };
    const Case cases[] = {
        // "M12&" does not settle M1.
        {"M12&", "none", {"", "", "", "99", ""}, {"未分配", "未分配", "", "已打印", "未分配"}},
        {"M12&M1&", "", {"", "1", "", "99", ""}, {"未分配", "未打印", "", "已打印", "未分配"}},
        {"M2&M1&", "", {"2", "1", "", "99", ""}, {"未打印", "未打印", "", "已打印", "未分配"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locks);
        sql(QStringLiteral("delete from %1").arg(kTable));
        sql(QStringLiteral("delete from M_票据状态"));
        sql(QStringLiteral("update J_抄表计划 set 结算加锁 = ?"), {QString::fromLatin1(c.locks)});
        const QString li = QStringLiteral("小李");
        addRow("s1", "M2", "1", 5, QStringLiteral("未分配"), li);
        addRow("s2", "M1", "1", 9, QStringLiteral("未分配"), li);
        addRow("s3", "M1", "1", 1, QString(), li);  // read after settlement: not settled
        addRow("s4", "M1", "1", 2, QStringLiteral("已打印"), li);
        addRow("s5", "M1", "1", 3, QStringLiteral("未分配"), QStringLiteral("老王"));
        sql(QStringLiteral("update %1 set 票据编号 = 99 where 用户编号 = 's4'").arg(kTable));
        addStock(1, 3);
        addStock(99, 99, QStringLiteral("已分配"));
        sql(QStringLiteral("update M_票据状态 set 打印用户 = 's4' where 票据编号 = 99"));

        const NumberingResult r = startNumbering(conn(), managed(QStringLiteral("小李")), QStringLiteral("1"), state);
        if (QByteArray(c.refusal) == "none") {
            EXPECT_EQ(r.outcome.kind, Outcome::Kind::Refused);
            EXPECT_EQ(r.outcome.text, none);
            EXPECT_FALSE(r.finished || r.waiting);
        } else {
            ASSERT_TRUE(r.finished) << r.outcome.text.toStdString();
        }
        for (int i = 0; i < 5; ++i) {
            const QString customer = QStringLiteral("s%1").arg(i + 1);
            SCOPED_TRACE(customer.toStdString());
            const QVariant number = scalar(QStringLiteral("select 票据编号 from %1 where 用户编号 = ?").arg(kTable), {customer});
            EXPECT_EQ(number.isNull() ? QString() : QString::number(number.toLongLong()),
                      QString::fromLatin1(c.numbers[size_t(i)]));
            EXPECT_EQ(rowText(customer, "票据状态"), QString::fromUtf8(c.states[size_t(i)]));
        }
        EXPECT_EQ(ticketCustomer(99).toString(), QStringLiteral("s4"));
        EXPECT_EQ(ticketState(3), QStringLiteral("未用"));
        expectStockMatchesRows();
    }
}

QUORVEL_DB_TEST(Numbering);

}  // namespace

#include <gtest/gtest.h>

#include "closed_plan.h"
#include "counter_fixture.h"
#include "desks.h"
#include "numbering.h"
#include "payment.h"
#include "settlement.h"

using namespace quorvel;
using namespace quorvel::counter;
using namespace quorvel::test;

namespace {

// The check before the preview and the booking refuse the ticket alike.
void expectBothRefused(const Outcome& checked, const Outcome& booked, const char* refusal)
{
    for (const Outcome& out : {checked, booked}) {
        EXPECT_EQ(out.kind, Outcome::Kind::Refused);
        EXPECT_EQ(out.text, QString::fromUtf8(refusal));
        EXPECT_EQ(out.caption, "提示");
    }
}

TEST(CounterPrintCheck, RefusalsInTheirOrder)
{
    struct Case {
        PrintRequest request;
        Outcome::Kind kind;
        const char* text;
    };
    const Case cases[] = {
        {{"已打印", "", "", ""}, Outcome::Kind::Refused, "该用户已经打印！"},
        {{"未打印", "88.00", "", "100"}, Outcome::Kind::Refused, "你还没有输入票据编号，请你输入票据编号！"},
        {{"未打印", "88.00", "123", ""}, Outcome::Kind::Refused, "你还没有输入实际收取金额！，请你输入票据编号！"},
        {{"未打印", "88.00", "123", "87.99"}, Outcome::Kind::Refused, "你输入的实收金额小于应收金额，请检查是否输入错误？"},
        {{"未打印", "88.00", "123", "abc"}, Outcome::Kind::Refused, "实收金额必须是数字！"},
        {{"未打印", "88.00", "123", "1e308"}, Outcome::Kind::Refused, "实收金额必须是数字！"},
        {{"未打印", "88.00", "123", "100.005"}, Outcome::Kind::Refused, "实收金额最多只能有2位小数！"},
        // A bill without an amount, or none loaded yet.
        {{"未打印", ".00", "123", "100"}, Outcome::Kind::Refused, "应收金额必须是数字！"},
        {{"未打印", "", "123", "100"}, Outcome::Kind::Refused, "应收金额必须是数字！"},
        // The change goes to the prepaid balance: no more digits than it keeps.
        {{"未打印", "88.00", "123", "12345678901234"}, Outcome::Kind::Refused, "实收金额最多只能有13位整数！"},
        {{"未打印", "88.00", "123", "12345678901234567.25"}, Outcome::Kind::Refused, "实收金额最多只能有13位整数！"},
        {{"未打印", "88.00", "123", "9999999999999.99"}, Outcome::Kind::Done, nullptr},
        {{"未打印", "88.00", "12a", "100"}, Outcome::Kind::Refused, "票据编号必须是整数！"},
        {{"未打印", "88.00", "-12", "100"}, Outcome::Kind::Refused, "票据编号必须是整数！"},
        // More digits than the column holds would fail the booking after the page was printed.
        {{"未打印", "88.00", "1234567890123456789", "100"}, Outcome::Kind::Refused, "票据编号最多只能输入18个字符！"},
        {{"未打印", "88.00", "123456789012345678", "100"}, Outcome::Kind::Done, nullptr},
        {{"未打印", "88.00", "123", "88"}, Outcome::Kind::Done, nullptr},
        {{"未打印", "88.00", "   ", "100"}, Outcome::Kind::Done, nullptr},  // blanks pass and store nothing
    };
    for (const Case& c : cases) {
        const PrintCheck check = checkPrint(c.request);
        EXPECT_EQ(check.outcome.kind, c.kind) << c.request.receivedText.toStdString();
        if (c.text) {
            EXPECT_EQ(check.outcome.text, QString::fromUtf8(c.text));
            EXPECT_EQ(check.outcome.caption, "提示");
            EXPECT_EQ(check.outcome.icon, MsgIcon::None);
        }
    }
    EXPECT_EQ(checkPrint({"未打印", "88.00", "123", "100"}).received, Decimal(100));
}

class CounterPayment : public CounterTest {
protected:
    void SetUp() override
    {
        CounterTest::SetUp();
        if (!HasFatalFailure())
            addCashier("007", "王五", "pw", 1, 0);
    }
    // The booking of the customer's bill as a click shows it (switch off), or of `shown`.
    Booking booking(const QString& customer, const char* due, const char* received, const char* invoice = "5001")
    {
        return booking(loadCurrentBill(conn(), kPlan, customer, Decimal(), kToday), due, received, invoice);
    }
    static Booking booking(const Bill& shown, const char* due, const char* received, const char* invoice = "5001")
    {
        return {shown, QString::fromLatin1(invoice), *Decimal::parse(due), *Decimal::parse(received),
                QStringLiteral("王五"), QStringLiteral("007"), kToday};
    }
    // A bill's amounts as text, to compare what is stored with what was shown.
    static QStringList amountTexts(const Bill& bill)
    {
        QStringList out;
        for (const ShownAmount& a : bill.amounts())
            out << a.column + QLatin1Char('=') + (a.value ? a.value->toString(a.scale) : QStringLiteral("NULL"));
        return out;
    }
    // A booking that hands its ticket over, counting the pages in `pages`; `error` makes the page fail.
    static Booking printing(Booking b, int* pages, const QString& error = QString())
    {
        b.handOver = [pages, error](QString* out) {
            *out = error;
            if (!error.isEmpty())
                return false;
            ++*pages;
            return true;
        };
        return b;
    }
    // The numbering group of master meter M1's book 1.
    static invoice::NumberingGroup bookOfM1()
    {
        invoice::NumberingGroup group;
        group.plan = kPlan;
        group.master = QStringLiteral("M1");
        group.book = QStringLiteral("1");
        return group;
    }
    int logRows(const char* customer)
    {
        return scalar(QStringLiteral("select count(*) from E_预存日志 where 用户编号 = ?"), {customer}).toInt();
    }
};

TEST_P(CounterPayment, ChangeIsAddedToTheBalanceAndTheBillMarked)
{
    addRow(kTable, "100001", 1, metered("88"));
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100001', 5.50)"));

    ASSERT_TRUE(bookPayment(conn(), booking("100001", "88", "100")).done());
    // The change adds to what was there; nothing stored is lost.
    EXPECT_EQ(balance("100001"), "17.50");
    EXPECT_EQ(logRows("100001"), 1);
    EXPECT_EQ(Decimal::fromVariant(scalar("select 预存金额 from E_预存日志 where 用户编号 = '100001'"), 2).toString(2),
              "12.00");
    EXPECT_EQ(scalar("select 经办人员 from E_预存日志").toString(), "王五");
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_EQ(money(kTable, "100001", "票据编号", 0), "5001");
    EXPECT_EQ(cell(kTable, "100001", "制据日期").toString(), "2010-05-20");
    EXPECT_EQ(cell(kTable, "100001", "收费人员").toString(), "王五");
}

TEST_P(CounterPayment, FirstPaymentMakesTheBalanceRow)
{
    addRow(kTable, "100002", 1, metered("88"));
    ASSERT_TRUE(bookPayment(conn(), booking("100002", "88", "88", "  ")).done());
    EXPECT_EQ(balance("100002"), "0.00");
    EXPECT_EQ(logRows("100002"), 1);
    EXPECT_EQ(scalar("select count(*) from E_预存水费 where 用户编号 = '100002'").toInt(), 1);
    EXPECT_TRUE(cell(kTable, "100002", "票据编号").isNull());
    EXPECT_EQ(cell(kTable, "100002", "票据状态").toString(), "已打印");
}

TEST_P(CounterPayment, AFailedStepLeavesNothingWritten)
{
    addRow(kTable, "100003", 1, metered("88"));
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100003', 1)"));
    int pages = 0;
    // The ticket that did not reach the printer books nothing: the payment was written before it, in the
    // same step.
    const Outcome unprinted = bookPayment(conn(), printing(booking("100003", "88", "100"), &pages, "打印失败：invoice"));
    EXPECT_EQ(unprinted.kind, Outcome::Kind::Failed);
    EXPECT_EQ(unprinted.text, "打印失败：invoice");
    EXPECT_TRUE(cell(kTable, "100003", "票据状态").isNull());
    EXPECT_TRUE(cell(kTable, "100003", "票据编号").isNull());
    EXPECT_EQ(balance("100003"), "1.00");
    EXPECT_EQ(logRows("100003"), 0);

    // The plan table is gone: the balance and the log must not stay written, and nothing is printed.
    const Booking shown = printing(booking("100003", "88", "100"), &pages);
    sql(QStringLiteral("drop table ") + kTable);
    const Outcome out = bookPayment(conn(), shown);
    EXPECT_EQ(out.kind, Outcome::Kind::Failed);
    EXPECT_EQ(pages, 0);
    EXPECT_EQ(balance("100003"), "1.00");
    EXPECT_EQ(logRows("100003"), 0);
}

// Change the balance cannot hold exactly refuses the booking: the bill stays unpaid, nothing is logged.
TEST_P(CounterPayment, ChangeTheBalanceCannotHoldBooksNothing)
{
    addRow(kTable, "100005", 1, metered("88"));
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100005', 9999999999990.00)"));
    const Outcome out = bookPayment(conn(), booking("100005", "88", "100"));
    EXPECT_EQ(out.kind, Outcome::Kind::Refused);
    EXPECT_EQ(out.text, "预存余额最多只能有13位整数！");
    EXPECT_EQ(balance("100005"), "9999999999990.00");
    EXPECT_EQ(logRows("100005"), 0);
    EXPECT_NE(cell(kTable, "100005", "票据状态").toString(), "已打印");
    // Change that fits is added exactly.
    ASSERT_TRUE(bookPayment(conn(), booking("100005", "88", "97.99")).done());
    EXPECT_EQ(balance("100005"), "9999999999999.99");
}

TEST_P(CounterPayment, OnlyAnUnpaidRowIsBooked)
{
    const QString paid = QStringLiteral("该票据已经收费，不能重复收费！");
    addRow(kTable, "100004", 1, metered("88"));
    ASSERT_TRUE(bookPayment(conn(), booking("100004", "88", "100")).done());
    // A second booking of the same bill, and one of a row that is not there: refused, nothing written.
    for (const char* customer : {"100004", "100009"}) {
        const Outcome again = bookPayment(conn(), booking(customer, "88", "100", "5002"));
        EXPECT_EQ(again.kind, Outcome::Kind::Refused) << customer;
        EXPECT_EQ(again.text, paid);
        EXPECT_EQ(again.caption, "提示");
    }
    EXPECT_EQ(balance("100004"), "12.00");
    EXPECT_EQ(logRows("100004"), 1);
    EXPECT_EQ(logRows("100009"), 0);
    EXPECT_EQ(balance("100009"), "NULL");
    EXPECT_EQ(money(kTable, "100004", "票据编号", 0), "5001");
}

TEST_P(CounterPayment, CashiersBookingOneBillAtOnceBookItOnce)
{
    for (int round = 0; round < raceRounds(); ++round) {
        for (const int desks : {2, 3}) {
            const QString customer = QStringLiteral("2%1").arg(round * 10 + desks, 5, 10, QLatin1Char('0'));
            addRow(kTable, customer, 1, metered("88"));
            const Bill shown = loadCurrentBill(conn(), kPlan, customer, Decimal(), kToday);
            std::vector<Outcome> outcomes(desks);
            std::vector<int> pages(desks, 0);
            // Each desk checks the bill before its preview, as "打印" does, then books and prints it.
            runDesks(paramsFor(plantDb()), desks, [&](int desk, Connection& c) {
                Booking b = printing(booking(shown, "88", "100", "5001"), &pages[desk]);
                b.invoiceText = QString::number(7000 + desk);
                outcomes[desk] = checkBillAsShown(c, shown);
                if (outcomes[desk].done())
                    outcomes[desk] = bookPayment(c, b);
            });
            int booked = 0, winner = -1;
            for (int desk = 0; desk < desks; ++desk) {
                const Outcome& o = outcomes[desk];
                // A ticket goes out from the desk that booked the bill, and from no other.
                EXPECT_EQ(pages[desk], o.done() ? 1 : 0) << "desk " << desk;
                if (o.done()) {
                    ++booked;
                    winner = desk;
                    continue;
                }
                EXPECT_EQ(o.kind, Outcome::Kind::Refused) << o.text.toStdString();
                EXPECT_EQ(o.text, "该票据已经收费，不能重复收费！");
                EXPECT_EQ(o.caption, "提示");
            }
            EXPECT_EQ(booked, 1) << "round " << round << ", " << desks << " desks";
            EXPECT_EQ(money(kTable, customer, "票据编号", 0), QString::number(7000 + winner));
            EXPECT_EQ(balance(customer), "12.00");
            EXPECT_EQ(scalar("select count(*) from E_预存日志 where 用户编号 = ?", {customer}).toInt(), 1);
            EXPECT_EQ(scalar("select count(*) from E_预存水费 where 用户编号 = ?", {customer}).toInt(), 1);
        }
    }
}

TEST_P(CounterPayment, ABillChangedSinceItWasShownIsNotBooked)
{
    // Each change a settlement can make to a bill after the click: an item, the late fee with the amounts
    // it moves, the invoiced amount alone, an amount emptied.
    const struct {
        const char* change;
    } cases[] = {
        {"抄表水费 = 108, 本期金额 = 108, 开票金额 = 108"},
        {"滞纳金 = 1.50, 本期金额 = 89.50, 开票金额 = 90, 累积欠费 = -0.50"},
        {"滞纳金 = 0.40, 本期金额 = 88.40, 累积欠费 = 0.40"},
        {"开票金额 = 89"},
        {"累积欠费 = null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        sql(QStringLiteral("delete from ") + kTable);
        addRow(kTable, "100001", 1, metered("88"), QStringLiteral("未分配"));
        int pages = 0;
        const Booking shown = printing(booking("100001", "88", "100"), &pages);
        sql(QStringLiteral("update %1 set %2").arg(kTable, QString::fromUtf8(c.change)));
        // Before the preview and again in the booking: the same refusal, and no page.
        for (const bool book : {false, true}) {
            bool changed = false;
            const Outcome out = book ? bookPayment(conn(), shown, &changed) : checkBillAsShown(conn(), shown.bill, &changed);
            EXPECT_EQ(out.kind, Outcome::Kind::Refused) << book;
            EXPECT_EQ(out.caption, "提示");
            EXPECT_EQ(out.text, "该用户的水费已经变动，请重新查询！");
            EXPECT_TRUE(changed);
        }
        EXPECT_EQ(pages, 0);
        EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "未分配");
        EXPECT_TRUE(cell(kTable, "100001", "票据编号").isNull());
        EXPECT_EQ(logRows("100001"), 0);
        EXPECT_EQ(balance("100001"), "NULL");
    }
    // Queried again, the bill is booked as it now stands.
    sql(QStringLiteral("update %1 set 抄表水费 = 90").arg(kTable));
    int pages = 0;
    const Booking again = printing(booking("100001", "90", "100"), &pages);
    bool changed = true;
    ASSERT_TRUE(checkBillAsShown(conn(), again.bill, &changed).done());
    EXPECT_FALSE(changed);
    changed = true;
    ASSERT_TRUE(bookPayment(conn(), again, &changed).done());
    EXPECT_FALSE(changed);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(balance("100001"), "10.00");
    // Paid now: refused before the preview as in the booking.
    const Outcome paid = checkBillAsShown(conn(), again.bill, &changed);
    EXPECT_EQ(paid.kind, Outcome::Kind::Refused);
    EXPECT_EQ(paid.text, "该票据已经收费，不能重复收费！");
    EXPECT_FALSE(changed);
}

// A bill's invoice number and state are part of what the cashier was shown: numbered again meanwhile, its
// ticket shown is free in the stock (or another's), so the booking is refused as for a changed bill.
TEST_P(CounterPayment, ABillNumberedSinceItWasShownIsNotBooked)
{
    const struct {
        const char* name;
        const char* shown;  // 票据状态, 票据编号 when shown
        const char* now;    // and since
    } cases[] = {
        {"numbered again", "票据状态 = '未打印', 票据编号 = 1000", "票据编号 = 1003"},
        {"numbered since", "票据状态 = '未分配', 票据编号 = 0", "票据状态 = '未打印', 票据编号 = 1000"},
        {"waiting for a number", "票据状态 = '未打印', 票据编号 = 1000", "票据状态 = '未分配', 票据编号 = 0"},
        {"numbered from none", "票据状态 = '未分配'", "票据编号 = 1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("delete from ") + kTable);
        addRow(kTable, "100001", 1, metered("88"));
        sql(QStringLiteral("update %1 set %2").arg(kTable, QString::fromUtf8(c.shown)));
        int pages = 0;
        const Booking shown = printing(booking("100001", "88", "100", "1000"), &pages);
        sql(QStringLiteral("update %1 set %2").arg(kTable, QString::fromUtf8(c.now)));
        const QVariant number = cell(kTable, "100001", "票据编号");
        for (const bool book : {false, true}) {
            bool changed = false;
            const Outcome out = book ? bookPayment(conn(), shown, &changed) : checkBillAsShown(conn(), shown.bill, &changed);
            EXPECT_EQ(out.kind, Outcome::Kind::Refused) << book;
            EXPECT_EQ(out.text, "该用户的水费已经变动，请重新查询！");
            EXPECT_TRUE(changed);
        }
        EXPECT_EQ(pages, 0);
        EXPECT_NE(cell(kTable, "100001", "票据状态").toString(), "已打印");
        EXPECT_EQ(cell(kTable, "100001", "票据编号"), number);
        EXPECT_EQ(logRows("100001"), 0);
    }
}

// One desk books a numbered bill with the ticket it shows while another numbers the bill's group again
// from another first number. Either the booking comes first, and the paid bill keeps its ticket, or the
// numbering does and the booking is refused. Either way each ticket the stock gives is on one bill, the
// one it is bound to.
TEST_P(CounterPayment, ABookingAndANumberingOfItsGroupAtOnce)
{
    sql(QStringLiteral("update J_抄表计划 set 结算加锁 = 'M1&'"));
    int n = 0;
    for (int round = 0; round < raceRounds(); ++round) {
        SCOPED_TRACE(round);
        sql(QStringLiteral("delete from ") + kTable);
        sql(QStringLiteral("delete from M_票据状态"));
        sql(QStringLiteral("delete from E_预存水费"));
        sql(QStringLiteral("insert into M_票据状态 (票据编号, 票据状态) select 票据编号, '未用' from (select 1000 + %1 as 票据编号 "
                           "union all select 1001 + %1 union all select 2000 + %1 union all select 2001 + %1) x")
                .arg(n));
        addRow(kTable, "100001", 1, metered("88"), QStringLiteral("未分配"));
        addRow(kTable, "100002", 2, metered("40"), QStringLiteral("未分配"));
        const invoice::NumberingGroup group = bookOfM1();
        invoice::NumberingState first;
        ASSERT_TRUE(invoice::startNumbering(conn(), group, QString::number(1000 + n), first).finished);
        const Bill shown = loadCurrentBill(conn(), kPlan, "100001", Decimal(), kToday);
        ASSERT_EQ(Decimal::fromVariant(shown.record.value(QStringLiteral("票据编号")), 0).toString(0),
                  QString::number(1000 + n));
        Outcome booked, numbered;
        bool changed = false;
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            if (desk == 0) {
                booked = bookPayment(c, booking(shown, "88", "100", QString::number(1000 + n).toLatin1().constData()),
                                     &changed);
            } else {
                invoice::NumberingState again;
                numbered = invoice::startNumbering(c, group, QString::number(2000 + n), again).outcome;
            }
        });
        ASSERT_TRUE(numbered.done()) << numbered.text.toStdString();
        const QString paidState = cell(kTable, "100001", "票据状态").toString();
        const QString paidNumber = money(kTable, "100001", "票据编号", 0);
        if (booked.done()) {
            EXPECT_EQ(paidState, "已打印");
            EXPECT_EQ(paidNumber, QString::number(1000 + n));
            EXPECT_EQ(money(kTable, "100002", "票据编号", 0), QString::number(2000 + n));
        } else {
            EXPECT_TRUE(changed);
            EXPECT_EQ(booked.text, "该用户的水费已经变动，请重新查询！");
            EXPECT_EQ(paidState, "未打印");
            EXPECT_EQ(paidNumber, QString::number(2000 + n));
            EXPECT_EQ(balance("100001"), "NULL");
        }
        // Every numbered or paid bill holds the ticket the stock binds to it, and no ticket is on two bills.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 A where A.票据编号 > 0 and not exists (select 1 from "
                                        "M_票据状态 M where M.票据编号 = A.票据编号 and M.打印用户 = A.用户编号 and "
                                        "M.票据状态 = '已分配')")
                             .arg(kTable))
                      .toInt(),
                  0);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态 = '已分配'")).toInt(), 2);
        n += 10;
    }
}

TEST_P(CounterPayment, ACustomerWithTwoMetersPaysEachBillOnce)
{
    // Two meters, two rows of the plan: each click shows that meter's own bill, and each booking marks it.
    addRow(kTable, "100001", 1, metered("88"), QStringLiteral("未分配"));
    addRow(kTable, "100001", 2, metered("40"), QStringLiteral("未分配"));
    sql(QStringLiteral("update %1 set 水表编号 = 'S2' where 本组序号 = 2").arg(kTable));
    const auto stateOf = [&](const char* meter) {
        return scalar(QStringLiteral("select 票据状态 from %1 where 水表编号 = ?").arg(kTable), {meter}).toString();
    };

    const Bill first = loadCurrentBill(conn(), kPlan, "100001", Decimal(), kToday, QStringLiteral("S100001"));
    const Bill second = loadCurrentBill(conn(), kPlan, "100001", Decimal(), kToday, QStringLiteral("S2"));
    ASSERT_TRUE(first.invoiceAmount && second.invoiceAmount);
    EXPECT_EQ(first.invoiceAmount->toString(0), "88");
    EXPECT_EQ(second.invoiceAmount->toString(0), "40");

    ASSERT_TRUE(bookPayment(conn(), booking(second, "40", "50", "5001")).done());
    EXPECT_EQ(stateOf("S2"), "已打印");
    EXPECT_EQ(stateOf("S100001"), "未分配");
    const Outcome twice = bookPayment(conn(), booking(second, "40", "50", "5002"));
    EXPECT_EQ(twice.kind, Outcome::Kind::Refused);
    EXPECT_EQ(twice.text, "该票据已经收费，不能重复收费！");
    EXPECT_EQ(stateOf("S100001"), "未分配");

    // A click that names no meter (the history list) shows the bill still open.
    const Bill open = loadCurrentBill(conn(), kPlan, "100001", Decimal(), kToday);
    EXPECT_EQ(open.meter, "S100001");
    ASSERT_TRUE(bookPayment(conn(), booking(open, "88", "100", "5003")).done());
    EXPECT_EQ(stateOf("S100001"), "已打印");
    EXPECT_EQ(money(kTable, "100001", "票据编号", 0), "5003");
    EXPECT_EQ(balance("100001"), "22.00");
    EXPECT_EQ(logRows("100001"), 2);
}

TEST_P(CounterPayment, ASettlementAndABookingOfOneBillAtOnce)
{
    // Desk one books the bill it showed; desk two settles it again (a corrected reading, or the late fees
    // of a later day). Whoever comes second sees what the first did: the bill is paid at the amounts the
    // cashier was shown, or it is not paid and the cashier is told it changed.
    const Decimal factor = *Decimal::parse("0.057");
    const QDate later = kToday.addDays(30);
    const struct {
        const char* name;
        std::function<Outcome(Connection&, const QString&)> settle;
    } races[] = {
        {"re-settlement",
         [](Connection& c, const QString& customer) {
             return finance::resettleCustomer(c, kPlan, customer, QStringLiteral("S") + customer, QStringLiteral("200"),
                                              kToday);
         }},
        {"late fees",
         [&](Connection& c, const QString&) { return finance::settleLateFees(c, kPlan, QStringLiteral("M1"), later); }},
    };
    int n = 0;
    for (const auto& race : races) {
        for (int round = 0; round < raceRounds(); ++round) {
            SCOPED_TRACE(std::string(race.name) + " " + std::to_string(round));
            const QString customer = QStringLiteral("3%1").arg(++n, 5, 10, QLatin1Char('0'));
            addRow(kTable, customer, n, metered("88"), QStringLiteral("未分配"));
            const Bill shown = loadCurrentBill(conn(), kPlan, customer, factor, kToday);
            ASSERT_EQ(shown.invoiceAmount->toString(0), "93");
            Outcome booked, settled;
            bool changed = false;
            int pages = 0;
            runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
                if (desk == 0)
                    booked = bookPayment(c, printing(booking(shown, "93", "100"), &pages), &changed);
                else
                    settled = race.settle(c, customer);
            });
            // The ticket at the amounts shown goes out exactly when they are booked.
            EXPECT_EQ(pages, booked.done() ? 1 : 0);
            const Bill stored = readStoredBill(conn(), kPlan, customer, shown.meter);
            if (booked.done()) {
                EXPECT_EQ(stored.state, "已打印");
                EXPECT_EQ(amountTexts(stored), amountTexts(shown));
                EXPECT_EQ(balance(customer), "7.00");
            } else {
                EXPECT_TRUE(changed);
                EXPECT_EQ(booked.text, "该用户的水费已经变动，请重新查询！");
                EXPECT_TRUE(settled.done()) << settled.text.toStdString();
                EXPECT_NE(stored.state, "已打印");
                EXPECT_NE(amountTexts(stored), amountTexts(shown));
                EXPECT_EQ(balance(customer), "NULL");
            }
            EXPECT_EQ(scalar("select count(*) from E_预存日志 where 用户编号 = ?", {customer}).toInt(),
                      booked.done() ? 1 : 0);
        }
    }
}

// A booking writes only for a cashier who holds 开票人员 or 系统管理 as stored when it writes: one whose
// right was taken away after he opened the panel books nothing.
TEST_P(CounterPayment, ABookingNeedsTheRightToChargeWhereItWrites)
{
    addCashier("008", "赵六", "pw", 0, 0);
    addCashier("009", "管理员", "pw", 0, 1);
    addCashier("010", "钱七", "pw", 1, 0);
    sql(QStringLiteral("update A_职工信息 set 开票人员 = 0 where 职工工号 = '010'"));
    const struct {
        const char* employee;
        bool books;
    } cases[] = {{"008", false}, {"010", false}, {"999", false}, {"", false}, {"009", true}, {"007", true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.employee);
        const QString customer = QStringLiteral("10010%1").arg(++n);
        addRow(kTable, customer, n, metered("88"));
        int pages = 0;
        Booking b = printing(booking(customer.toLatin1().constData(), "88", "100", "  "), &pages);
        b.employeeNo = QString::fromLatin1(c.employee);
        const Outcome out = bookPayment(conn(), b);
        EXPECT_EQ(out.done(), c.books) << out.text.toStdString();
        EXPECT_EQ(pages, c.books ? 1 : 0);
        EXPECT_EQ(logRows(customer.toLatin1().constData()), c.books ? 1 : 0);
        EXPECT_EQ(cell(kTable, customer, "票据状态").toString() == "已打印", c.books);
        if (!c.books) {
            EXPECT_EQ(out.text, "你没有该功能的操作权限!");
            EXPECT_EQ(out.caption, "提示");
        }
    }
}

// The reset reopens paid bills: it writes only for an employee who holds 系统管理 as stored when it writes.
TEST_P(CounterPayment, PrintStateResetOfAMasterRange)
{
    for (int p = 1; p <= 4; ++p)
        addRow(kTable, QStringLiteral("10000%1").arg(p), p, metered("1"), QStringLiteral("已打印"));
    addRow(kTable, QStringLiteral("100005"), 3, metered("1"), QStringLiteral("未分配"));
    addCashier("009", "管理员", "pw", 0, 1);
    addCashier("010", "旧管理员", "pw", 1, 1);
    sql(QStringLiteral("update A_职工信息 set 系统管理 = 0 where 职工工号 = '010'"));  // taken away since
    const auto unprinted = [&] {
        return scalar(QStringLiteral("select count(*) from %1 where 票据状态 = '未打印'").arg(kTable)).toInt();
    };
    for (const char* employee : {"007", "010", "999", ""}) {
        const Outcome out = resetPrintState(conn(), employee, kPlan, "M1", "2", "3");
        EXPECT_EQ(out.kind, Outcome::Kind::Refused) << employee;
        EXPECT_EQ(out.text, "你没有该功能的操作权限!");
        EXPECT_EQ(out.caption, "提示");
        EXPECT_EQ(unprinted(), 0) << employee;
    }
    ASSERT_TRUE(resetPrintState(conn(), "009", kPlan, "M1", "2", "3").done());
    EXPECT_EQ(unprinted(), 2);
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_EQ(cell(kTable, "100005", "票据状态").toString(), "未分配");
    EXPECT_EQ(resetPrintState(conn(), "009", kPlan, "M1", "x", "3").kind, Outcome::Kind::Failed);
}

// A bill of a plan submitted since the panel listed it would be reopened outside the unpaid list; a plan
// deleted meanwhile has no table left: both are refused in words, nothing written.
TEST_P(CounterPayment, PrintStateResetRefusesAPlanSubmittedOrDeletedMeanwhile)
{
    addCashier("009", "管理员", "1", 0, 1);
    addRow(kTable, "100001", 2, metered("88"), QStringLiteral("已打印"));
    // Submitted first: deletion takes the plan's tables with it.
    for (const bool submitted : {true, false}) {
        ASSERT_EQ(closePlan(conn(), kPlan, submitted), QString());
        const Outcome out = resetPrintState(conn(), "009", kPlan, "M1", "1", "3");
        EXPECT_EQ(out.kind, Outcome::Kind::Refused) << submitted;
        EXPECT_EQ(out.text, closedPlanWords(kPlan, submitted));
        if (submitted) {
            EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
        }
    }
}

// A numbered bill is booked with the ticket the stock binds to it and no other; a bill without a number
// takes no ticket the stock has bound to another bill. Refused before the preview as in the booking, with
// nothing written.
TEST_P(CounterPayment, OnlyTheBillsOwnTicketIsBooked)
{
    sql(QStringLiteral("update J_抄表计划 set 结算加锁 = 'M1&'"));
    sql(QStringLiteral("insert into M_票据状态 (票据编号, 票据状态) values (5001, '未用'), (5002, '未用'), (7001, '未用')"));
    addRow(kTable, "100001", 1, metered("88"), QStringLiteral("未分配"));
    addRow(kTable, "100002", 2, metered("40"), QStringLiteral("未分配"));
    const invoice::NumberingGroup group = bookOfM1();
    invoice::NumberingState numbering;
    ASSERT_TRUE(invoice::startNumbering(conn(), group, QStringLiteral("5001"), numbering).finished);
    addRow(kTable, "100003", 1, metered("20"), QStringLiteral("未分配"), QStringLiteral("M2"));

    const struct {
        const char* customer;
        const char* typed;
        const char* refusal;  // nullptr: booked with the typed number
    } cases[] = {
        {"100001", "5002", "该用户的票据编号是[5001]，请你输入该票据编号！"},  // another bill's ticket
        {"100001", "7001", "该用户的票据编号是[5001]，请你输入该票据编号！"},  // a free ticket
        {"100001", "9001", "该用户的票据编号是[5001]，请你输入该票据编号！"},  // none of the stock
        {"100001", "  ", "该用户的票据编号是[5001]，请你输入该票据编号！"},    // none at all
        {"100003", "5001", "库存票据[5001]已经分配给其他账单，不能用来收费！"},
        {"100001", "05001", nullptr},
        {"100003", "9001", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.customer) + " " + c.typed);
        const Booking b = booking(c.customer, c.customer == QStringLiteral("100001") ? "88" : "20", "100", c.typed);
        const Outcome checked = checkBillAsShown(conn(), b.bill, nullptr, b.invoiceText);
        const Outcome booked = bookPayment(conn(), b);
        if (c.refusal) {
            expectBothRefused(checked, booked, c.refusal);
            EXPECT_NE(cell(kTable, c.customer, "票据状态").toString(), "已打印");
            EXPECT_EQ(logRows(c.customer), 0);
            // The bill on display as such is still as shown: only the ticket is refused.
            EXPECT_TRUE(checkBillAsShown(conn(), b.bill).done());
        } else {
            EXPECT_TRUE(checked.done()) << checked.text.toStdString();
            ASSERT_TRUE(booked.done()) << booked.text.toStdString();
            EXPECT_EQ(money(kTable, c.customer, "票据编号", 0), QString::number(QString::fromLatin1(c.typed).toInt()));
        }
    }
    // The stock still binds each ticket to its one bill.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态 = '已分配'")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select 打印用户 from M_票据状态 where 票据编号 = 5001")).toString(), "100001");
    EXPECT_EQ(scalar(QStringLiteral("select 票据状态 from M_票据状态 where 票据编号 = 7001")).toString(), "未用");
}

// A bill without a number, the current plan's or an earlier one of a submitted plan, is paid with the form in
// the printer: a form the stock holds unused is bound to that bill in the booking, as allocation binds it, and
// is then another bill's. A form given to another bill or set aside is refused, an unsettled bill takes none
// of the stock, and a form outside the stock books as it always did.
TEST_P(CounterPayment, AStockFormIsBoundToTheUnnumberedBillItPays)
{
    makePlan(kOldPlan, QStringLiteral("完成"));
    sql(QStringLiteral("update J_抄表计划 set 结算加锁 = 'M1&'"));
    sql(QStringLiteral("insert into M_票据状态 (票据编号, 票据状态) values (5001, '未用'), (5002, '未用'), (6001, '未用'), "
                       "(8001, '作废')"));
    addRow(kTable, "100001", 1, metered("88"), QStringLiteral("未分配"));
    invoice::NumberingState numbering;
    ASSERT_TRUE(invoice::startNumbering(conn(), bookOfM1(), QStringLiteral("6001"), numbering).finished);
    addRow(kTable, "100003", 1, metered("88"), QStringLiteral("未分配"), QStringLiteral("M2"));
    addRow(kTable, "100005", 2, metered("88"), QVariant(), QStringLiteral("M2"));
    addRow(kTable, "100006", 3, metered("88"), QStringLiteral("未分配"), QStringLiteral("M2"));
    addRow(kOldTable, "100004", 1, metered("88"), QStringLiteral("未分配"), QStringLiteral("M2"));

    const struct {
        const char* customer;
        bool earlier;         // the bill of the submitted plan, loaded from the unpaid list
        const char* typed;
        const char* refusal;  // nullptr: booked
        const char* stocked;  // the stock row the booking binds; nullptr: none
    } cases[] = {
        {"100003", false, "5001", nullptr, "5001"},
        {"100004", true, "5001", "库存票据[5001]已经分配给其他账单，不能用来收费！", nullptr},
        {"100004", true, "6001", "库存票据[6001]已经分配给其他账单，不能用来收费！", nullptr},
        {"100004", true, "8001", "库存票据[8001]的状态是[作废]，不能用来收费！", nullptr},
        {"100005", false, "5002", "该用户还没有出票，不能用库存票据[5002]收费！", nullptr},
        {"100004", true, "05002", nullptr, "5002"},
        {"100006", false, "9001", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.customer) + " " + c.typed);
        const QString table = c.earlier ? kOldTable : kTable;
        const Bill shown = c.earlier ? loadEarlierBill(conn(), kOldPlan, c.customer, "2010-05-20", kToday)
                                     : loadCurrentBill(conn(), kPlan, c.customer, Decimal(), kToday);
        const Booking b = booking(shown, "88", "100", c.typed);
        const Outcome checked = checkBillAsShown(conn(), b.bill, nullptr, b.invoiceText);
        const Outcome booked = bookPayment(conn(), b);
        if (c.refusal) {
            expectBothRefused(checked, booked, c.refusal);
            EXPECT_EQ(cell(table, c.customer, "票据状态"), shown.record.value(QStringLiteral("票据状态")));
            EXPECT_TRUE(cell(table, c.customer, "票据编号").isNull());
            EXPECT_EQ(logRows(c.customer), 0);
            continue;
        }
        EXPECT_TRUE(checked.done()) << checked.text.toStdString();
        ASSERT_TRUE(booked.done()) << booked.text.toStdString();
        EXPECT_EQ(cell(table, c.customer, "票据状态").toString(), "已打印");
        EXPECT_EQ(money(table, c.customer, "票据编号", 0), QString::number(QString::fromLatin1(c.typed).toInt()));
        EXPECT_EQ(balance(c.customer), "12.00");
        EXPECT_EQ(logRows(c.customer), 1);
        if (c.stocked) {
            const QString ticket = QStringLiteral("select %1 from M_票据状态 where 票据编号 = ?");
            EXPECT_EQ(scalar(ticket.arg("票据状态"), {c.stocked}).toString(), "未打印");
            EXPECT_EQ(scalar(ticket.arg("打印用户"), {c.stocked}).toString(), c.customer);
        }
    }
    // Each ticket the stock gives is on one bill, the one it is bound to; the rest stay as they were.
    EXPECT_EQ(scalar(QStringLiteral("select 打印用户 from M_票据状态 where 票据编号 = 6001")).toString(), "100001");
    EXPECT_EQ(scalar(QStringLiteral("select 票据状态 from M_票据状态 where 票据编号 = 8001")).toString(), "作废");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据编号 = 9001")).toInt(), 0);
}

// Two desks pay two bills without a number with the same unused form at once: one books it and binds it,
// the other is refused in words and writes nothing.
TEST_P(CounterPayment, TwoDesksPayingWithOneUnusedFormBookItOnce)
{
    for (int round = 0; round < raceRounds(); ++round) {
        SCOPED_TRACE(round);
        const qlonglong form = 7000 + round;
        sql(QStringLiteral("insert into M_票据状态 (票据编号, 票据状态) values (?, '未用')"), {form});
        std::vector<Bill> shown;
        for (int desk = 0; desk < 2; ++desk) {
            const QString customer = QStringLiteral("3%1").arg(round * 10 + desk, 5, 10, QLatin1Char('0'));
            addRow(kTable, customer, desk + 1, metered("88"), QStringLiteral("未分配"));
            shown.push_back(loadCurrentBill(conn(), kPlan, customer, Decimal(), kToday));
        }
        std::vector<Outcome> outcomes(2);
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            const Booking b = booking(shown[desk], "88", "100", QByteArray::number(form).constData());
            outcomes[desk] = checkBillAsShown(c, b.bill, nullptr, b.invoiceText);
            if (outcomes[desk].done())
                outcomes[desk] = bookPayment(c, b);
        });
        int winner = -1;
        for (int desk = 0; desk < 2; ++desk) {
            const QString customer = shown[desk].customer;
            if (outcomes[desk].done()) {
                EXPECT_EQ(winner, -1) << "both desks booked the form";
                winner = desk;
                EXPECT_EQ(cell(kTable, customer, "票据状态").toString(), "已打印");
                EXPECT_EQ(money(kTable, customer, "票据编号", 0), QString::number(form));
                continue;
            }
            EXPECT_EQ(outcomes[desk].kind, Outcome::Kind::Refused) << outcomes[desk].text.toStdString();
            EXPECT_EQ(outcomes[desk].text, QStringLiteral("库存票据[%1]已经分配给其他账单，不能用来收费！").arg(form));
            EXPECT_EQ(cell(kTable, customer, "票据状态").toString(), "未分配");
            EXPECT_EQ(balance(customer), "NULL");
        }
        ASSERT_NE(winner, -1);
        EXPECT_EQ(scalar(QStringLiteral("select 打印用户 from M_票据状态 where 票据编号 = ?"), {form}).toString(),
                  shown[winner].customer);
    }
}

// A bill numbered again while on display: its old ticket, now free in the stock, is refused with the bill's
// new number once the cashier has queried the bill anew, and the bill is booked with the new one.
TEST_P(CounterPayment, ABillNumberedAgainIsBookedWithItsNewTicketOnly)
{
    sql(QStringLiteral("update J_抄表计划 set 结算加锁 = 'M1&'"));
    sql(QStringLiteral("insert into M_票据状态 (票据编号, 票据状态) values (5001, '未用'), (6001, '未用')"));
    addRow(kTable, "100001", 1, metered("88"), QStringLiteral("未分配"));
    const invoice::NumberingGroup group = bookOfM1();
    invoice::NumberingState numbering;
    ASSERT_TRUE(invoice::startNumbering(conn(), group, QStringLiteral("5001"), numbering).finished);
    const Booking shown = booking("100001", "88", "100", "5001");
    ASSERT_TRUE(invoice::startNumbering(conn(), group, QStringLiteral("6001"), numbering).finished);
    ASSERT_EQ(scalar(QStringLiteral("select 票据状态 from M_票据状态 where 票据编号 = 5001")).toString(), "未用");

    EXPECT_EQ(bookPayment(conn(), shown).text, "该用户的水费已经变动，请重新查询！");
    const Booking again = booking("100001", "88", "100", "5001");
    const Outcome old = bookPayment(conn(), again);
    EXPECT_EQ(old.kind, Outcome::Kind::Refused);
    EXPECT_EQ(old.text, "该用户的票据编号是[6001]，请你输入该票据编号！");
    EXPECT_NE(cell(kTable, "100001", "票据状态").toString(), "已打印");
    ASSERT_TRUE(bookPayment(conn(), booking("100001", "88", "100", "6001")).done());
    EXPECT_EQ(money(kTable, "100001", "票据编号", 0), "6001");
    EXPECT_EQ(logRows("100001"), 1);
}

QUORVEL_DB_TEST(CounterPayment);

}  // namespace

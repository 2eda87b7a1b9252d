/*
 * Drives the new-connection work order through application, survey, payment, construction and
 * archiving against a database, each step moving the order's 传票状态 from '2' through '3', '4' and
 * '5' to '6'. The fixture builds one complete valid input per step, so each test changes only what
 * it checks. The tests pin the refusal texts and that a refused step stores nothing. They also
 * check that a step takes only the chosen row and only from the state before it, and how the
 * advance reaches the customer's balance. Two desks racing over one number or one stock meter must
 * end with one winner.
 */
#include <gtest/gtest.h>

#include "business_fixture.h"
#include "meter_orders.h"
#include "desks.h"
#include "meter_fault.h"
#include "new_connection.h"
#include "paged_rows.h"
#include "quorvel/decimal.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

class NewConnection : public BusinessTest {
protected:
    // Defaults to order KE-100001-1 for customer 100001. The order number carries the customer
    // number in its middle, and an application whose customer box does not match it is refused.
    Application application(const QString& order = QStringLiteral("KE-100001-1"),
                            const QString& customer = QStringLiteral("100001"))
    {
        return {QStringLiteral("2010-05-01"), order, customer, QStringLiteral("张三"), QStringLiteral("一路1号"),
                QStringLiteral("李四"), QStringLiteral("555"), QStringLiteral("居民"), QStringLiteral("个人用水"),
                QString()};
    }
    // A complete survey of KE-100001-1 without materials.
    static Survey survey()
    {
        // Materials and the minimum demand stay at their defaults; tests that need them set them
        // on the copy.
        Survey s;
        s.orderNo = QStringLiteral("KE-100001-1");
        s.master = QStringLiteral("M1");
        s.maintainer = QStringLiteral("老王");
        s.book = QStringLiteral("B1");
        s.position = QStringLiteral("4");
        s.model = QStringLiteral("DN15");
        return s;
    }
    // The construction date is fixed at 2010-08-15, which the archive tests reuse as the archiving
    // date.
    static Construction construction(const QString& order, const QString& meter)
    {
        Construction c;
        c.orderNo = order;
        c.meter = meter;
        c.fitter = QStringLiteral("老李");
        c.remark = QStringLiteral("装好");
        c.today = QStringLiteral("2010-08-15");
        return c;
    }
    // Always for KE-100001-1, clerk 王五 and date 2010-05-02. Tests paying another order set orderNo
    // or rowId on the returned copy.
    Payment payment(const QString& fee, const QString& material, const QString& other, const QString& advance)
    {
        Payment p;
        p.orderNo = QStringLiteral("KE-100001-1");
        p.openingFee = fee;
        p.materialFee = material;
        p.otherFee = other;
        p.advance = advance;
        p.operatorName = QStringLiteral("王五");
        p.today = QStringLiteral("2010-05-02");
        return p;
    }
};

TEST_P(NewConnection, ApplicationRefusesMissingInputsButNotNumberOrChargeMode)
{
    // Pointers to the eight required members let one loop blank each in turn. The customer number
    // and charge mode are not among them; the end of the test stores an order with the charge mode
    // empty.
    QString Application::*required[] = {&Application::date,    &Application::orderNo, &Application::owner,
                                        &Application::contact, &Application::phone,   &Application::useType,
                                        &Application::customerKind, &Application::address};
    for (auto field : required) {
        Application a = application();
        // Two spaces are refused exactly like an empty box.
        a.*field = QStringLiteral("  ");
        const Outcome o = submitApplication(conn(), a);
        EXPECT_EQ(o.kind, Outcome::Kind::Refused);
        EXPECT_EQ(o.text, QStringLiteral("你还有数据没有收集全,请检查好没有收集的数据!"));
        EXPECT_EQ(o.caption, QStringLiteral("客户申请提示提示"));
    }
    EXPECT_EQ(count("F_报装申请"), 0);
    // The customer box must name the number's customer: empty, the archive would register one the order
    // does not name.
    Application a = application(QStringLiteral("KE-777777-1"), QString());
    // The expected text is what orderNoCustomerProblem gives for this number with an empty
    // customer. Dereferencing it relies on that call reporting a problem for this pair.
    EXPECT_EQ(submitApplication(conn(), a).text, *orderNoCustomerProblem(a.orderNo, QString()));
    EXPECT_EQ(count("F_报装申请"), 0);
    a.customerNo = QStringLiteral("777777");
    ASSERT_TRUE(submitApplication(conn(), a).done());
    // With a matching customer the order is stored in state '2', and the unset charge mode stays
    // empty.
    EXPECT_EQ(orderText("KE-777777-1", "传票状态"), QStringLiteral("2"));
    EXPECT_EQ(orderText("KE-777777-1", "收费方式"), QString());
    EXPECT_EQ(orderText("KE-777777-1", "用户编号"), QStringLiteral("777777"));
}

TEST_P(NewConnection, TextsLongerThanTheirColumnsAndBadNumbersAreRefusedByName)
{
    struct Case {
        QString Application::*field;
        int length;
        const char* message;
    } cases[] = {
        {&Application::owner, 17, "户主姓名最多只能输入16个字符！"},
        {&Application::address, 101, "家庭住址最多只能输入100个字符！"},
        {&Application::phone, 33, "联系电话最多只能输入32个字符！"},
    };
    for (const Case& c : cases) {
        Application a = application();
        // Each length is one past the limit its message names: 17 for 16, 101 for 100 and 33 for
        // 32. The text is built from one repeated character.
        a.*c.field = QString(c.length, QChar(0x6C34));
        const Outcome o = submitApplication(conn(), a);
        EXPECT_EQ(o.kind, Outcome::Kind::Refused);
        EXPECT_EQ(o.text, QString::fromUtf8(c.message));
    }
    Application badDate = application();
    // Month 13 and day 45 make the date invalid even though it has a date's shape.
    badDate.date = QStringLiteral("2010/13/45");
    EXPECT_EQ(submitApplication(conn(), badDate).text, QStringLiteral("申请日期不是正确的日期！"));
    EXPECT_EQ(count("F_报装申请"), 0);

    addOrder("KE-100001-1", "100001", "2");
    Survey s = survey();
    // A fractional book position and a negative minimum demand are each refused by name. The order
    // stays in '2' afterwards.
    for (const auto& [position, minimum, message] :
         {std::tuple{"4.5", "", "账本序号必须是整数！"}, {"4", "-1", "最小需量不能小于0！"}}) {
        s.position = QString::fromUtf8(position);
        s.minimum = QString::fromUtf8(minimum);
        EXPECT_EQ(submitSurvey(conn(), s).text, QString::fromUtf8(message));
    }
    EXPECT_EQ(orderText("KE-100001-1", "传票状态"), QStringLiteral("2"));
}

TEST_P(NewConnection, ProposedNumbersAreTakenInsideTheStep)
{
    addOrder("KE-100001-1", "100001", "2");
    // Two desks opened the application on an empty table: both were offered 100001.
    Application a = application();
    // renumber makes the step take the next free pair itself. Here it stores KE-100002-1 for
    // 100002 and reports that number through stored.
    a.renumber = true;
    QString stored;
    ASSERT_TRUE(submitApplication(conn(), a, &stored).done());
    EXPECT_EQ(stored, QStringLiteral("KE-100002-1"));
    EXPECT_EQ(orderText("KE-100002-1", "用户编号"), QStringLiteral("100002"));
    // Edited numbers are stored as typed.
    ASSERT_TRUE(submitApplication(conn(), application(QStringLiteral("KE-123456-1"), QStringLiteral("123456")), &stored).done());
    EXPECT_EQ(stored, QStringLiteral("KE-123456-1"));
}

TEST_P(NewConnection, SurveyStoresListAndMovesOnlyTheChosenRow)
{
    addOrder("KE-100001-1", "100001", "2");
    // The survey must move only one of these two rows.
    addOrder("KE-100001-1", "100001", "2");  // a duplicate number from two desks
    Survey s = survey();
    // Each material is name, quantity, unit price and total, stored as
    // name(quantity*price=total)#. The expected list below has B-细 before A-粗, the reverse of the
    // order given here.
    s.materials = {{"A-粗", "2", "3", "6"}, {"B-细", "5", "1", "5"}};
    Survey missing = s;
    missing.model.clear();
    // A missing meter model refuses the whole survey.
    EXPECT_EQ(submitSurvey(conn(), missing).text, QStringLiteral("勘查数据不完整，请把数据输入完整再提交！"));
    ASSERT_TRUE(submitSurvey(conn(), s).done());
    EXPECT_EQ(count("F_报装申请", "传票状态='3'"), 1);
    EXPECT_EQ(count("F_报装申请", "传票状态='2'"), 1);
    EXPECT_EQ(orderText("KE-100001-1", "材料清单"), QStringLiteral("B-细(5*1=5)#A-粗(2*3=6)#"));
    EXPECT_EQ(orderText("KE-100001-1", "账本序号"), QStringLiteral("4"));
}

TEST_P(NewConnection, PaymentChecksTheAdvance)
{
    struct Case {
        const char* advance;
        bool stored;
        const char* remaining;
        const char* message;
    } cases[] = {
        {"200", true, "65", ""},
        {"135", true, "0", ""},
        {"134", false, "", "预交的费用不足，请重新检查输入数值！"},
    };
    // Each case starts from empty order and balance tables, so only its own payment is counted.
    for (const Case& c : cases) {
        sql(QStringLiteral("delete from F_报装申请"));
        sql(QStringLiteral("delete from E_预存水费"));
        addOrder("KE-100001-1", "100001", "3");
        // The fees total 100 + 35 + 0 = 135. An advance of 200 leaves 65, 135 leaves exactly 0,
        // and 134 falls one short and is refused.
        const Outcome o = submitPayment(conn(), payment("100", "35", "0", c.advance));
        EXPECT_EQ(o.done(), c.stored) << c.advance;
        EXPECT_EQ(o.text, QString::fromUtf8(c.message));
        EXPECT_EQ(count("E_预存水费"), c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(orderText("KE-100001-1", "传票状态"), QStringLiteral("4"));
            // The leftover advance is stored under the work-order number, not the customer number,
            // until the archive.
            EXPECT_EQ(Decimal::fromVariant(scalar("select 预存金额 from E_预存水费 where 用户编号='KE-100001-1'")).toString(),
                      QString::fromUtf8(c.remaining));
            EXPECT_EQ(scalar("select 经办人员 from E_预存水费").toString(), QStringLiteral("王五"));
        }
    }
}

TEST_P(NewConnection, PaymentWithoutAdvanceTakesDecimalFeesAndEmptyBalance)
{
    addOrder("KE-100001-1", "100001", "3");
    EXPECT_EQ(submitPayment(conn(), payment("100", "", "0", "")).text, QStringLiteral("数据不完整，请检查并设置完整后提交！"));
    // Fees that are no amount or negative are refused by name; nothing is stored.
    struct Bad {
        // Each case breaks one amount: a negative fee, a thousands separator, an exponent, and
        // three decimal places where two are allowed.
        const char *fee, *material, *advance, *message;
    } bad[] = {
        {"100", "-5", "300", "材料费不能小于0！"},
        {"1,000", "5", "300", "开户费必须是数字！"},
        {"100", "5", "3e2", "预收水费必须是数字！"},
        {"100", "5.555", "300", "材料费最多只能有2位小数！"},
    };
    for (const Bad& b : bad) {
        const Outcome o = submitPayment(conn(), payment(b.fee, b.material, "0", b.advance));
        EXPECT_EQ(o.kind, Outcome::Kind::Refused) << b.message;
        EXPECT_EQ(o.text, QString::fromUtf8(b.message));
    }
    EXPECT_EQ(count("E_预存水费"), 0);
    EXPECT_EQ(orderText("KE-100001-1", "传票状态"), QStringLiteral("3"));
    // With no advance the payment goes through. The material fee 35.5 reads back as 35.50, and the
    // balance row holds a null amount rather than zero.
    ASSERT_TRUE(submitPayment(conn(), payment("100", "35.5", "0", "")).done());
    EXPECT_EQ(Decimal::fromVariant(scalar("select 材料费用 from F_报装申请")).toString(2), QStringLiteral("35.50"));
    EXPECT_TRUE(scalar("select 预存金额 from E_预存水费").isNull());
}

TEST_P(NewConnection, DecimalFeesWithAnAdvanceLeaveTheExactRest)
{
    addOrder("KE-100001-1", "100001", "3");
    // openingFee reads this table and returns the fee as text, here 150.5.
    sql(QStringLiteral("update T_开户费用 set 开户费用=150.5"));
    const Payment p = payment(openingFee(conn()), "35.25", "0", "200");
    EXPECT_EQ(p.openingFee, QStringLiteral("150.5"));
    // 200 - (150.5 + 35.25 + 0) = 14.25, which must come out exactly.
    ASSERT_TRUE(submitPayment(conn(), p).done());
    EXPECT_EQ(Decimal::fromVariant(scalar("select 预存金额 from E_预存水费 where 用户编号='KE-100001-1'")).toString(2),
              QStringLiteral("14.25"));
    EXPECT_EQ(Decimal::fromVariant(scalar("select 开户费用 from F_报装申请")).toString(2), QStringLiteral("150.50"));
}

TEST_P(NewConnection, StepsMoveOnlyTheChosenOrderAndOnlyFromItsState)
{
    // Two open orders under one number (order numbers may repeat), each with its own materials.
    addOrder("KE-100001-1", "100001", "3");
    addOrder("KE-100001-1", "100001", "3");
    // The two rows share one number, so min(id) and max(id) tell them apart. Each gets its own
    // material list, and storedMaterialList reads it back by row id.
    const QVariant first = scalar("select min(id) from F_报装申请");
    const QVariant second = scalar("select max(id) from F_报装申请");
    sql(QStringLiteral("update F_报装申请 set 材料清单='A(1*2=2)#' where id=?"), {first});
    sql(QStringLiteral("update F_报装申请 set 材料清单='B(5*3=15)#' where id=?"), {second});
    EXPECT_EQ(storedMaterialList(conn(), second), QStringLiteral("B(5*3=15)#"));

    Payment p = payment("100", "15", "0", "200");
    // rowId picks the second row; only that row may move from '3' to '4'.
    p.rowId = second;
    ASSERT_TRUE(submitPayment(conn(), p).done());
    EXPECT_EQ(scalar("select 传票状态 from F_报装申请 where id=?", {first}).toString(), QStringLiteral("3"));
    EXPECT_EQ(scalar("select 传票状态 from F_报装申请 where id=?", {second}).toString(), QStringLiteral("4"));

    // The same choice again (another desk paid it meanwhile) is refused and stores nothing.
    const Outcome again = submitPayment(conn(), p);
    EXPECT_EQ(again.kind, Outcome::Kind::Refused);
    EXPECT_EQ(again.text, QStringLiteral("该传票已被其他操作处理,请重新选择传票号!"));
    // The balance is still 85 (200 - 100 - 15), so the refused repeat wrote no new amount.
    EXPECT_EQ(Decimal::fromVariant(scalar("select 预存金额 from E_预存水费")).toString(), QStringLiteral("85"));

    Construction c = construction(QStringLiteral("KE-100001-1"), QStringLiteral("W1"));
    c.rowId = first;  // still in '3': construction must not take it
    addMeter("W1");
    // Construction needs the order in '4'. When refused, it leaves the stock meter 正品.
    EXPECT_EQ(submitConstruction(conn(), c).text, QStringLiteral("该传票已被其他操作处理,请重新选择传票号!"));
    EXPECT_EQ(meterState("W1"), QStringLiteral("正品"));
}

TEST_P(NewConnection, TwoDesksApplyingTogetherGetDistinctNumbers)
{
    // The race is repeated raceRounds() times, each round starting from an empty order table.
    for (int round = 0; round < raceRounds(); ++round) {
        sql(QStringLiteral("delete from F_报装申请"));
        QString stored[2];
        // runDesks hands each desk its own Connection. stored[desk] receives the number that
        // desk's application kept.
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            Application a = application();  // both desks were offered KE-100001-1
            a.renumber = true;
            EXPECT_TRUE(submitApplication(c, a, &stored[desk]).done());
        });
        // Both desks must succeed with different numbers, between them using exactly KE-100001-1
        // with 100001 and KE-100002-1 with 100002.
        EXPECT_NE(stored[0], stored[1]);
        EXPECT_EQ(count("F_报装申请"), 2);
        EXPECT_EQ(count("F_报装申请", "传票号 in ('KE-100001-1', 'KE-100002-1') and 用户编号 in ('100001', '100002')"), 2);
        EXPECT_EQ(scalar("select count(distinct 用户编号) from F_报装申请").toInt(), 2);
    }
}

TEST_P(NewConnection, OneStockMeterGoesToOneOfTwoOrders)
{
    for (int round = 0; round < raceRounds(); ++round) {
        sql(QStringLiteral("delete from F_报装申请"));
        sql(QStringLiteral("delete from E_水表信息"));
        sql(QStringLiteral("delete from E_水表日志"));
        addMeter("W9");
        addOrder("KE-100001-1", "100001", "4");
        addOrder("KE-100002-1", "100002", "4");
        Outcome outcomes[2];
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            const QString order = desk == 0 ? QStringLiteral("KE-100001-1") : QStringLiteral("KE-100002-1");
            outcomes[desk] = submitConstruction(c, construction(order, QStringLiteral("W9")));
        });
        // Exactly one construction succeeds. The other is refused because W9 is no longer 正品 once
        // the first desk took it.
        EXPECT_NE(outcomes[0].done(), outcomes[1].done());
        const Outcome& loser = outcomes[0].done() ? outcomes[1] : outcomes[0];
        EXPECT_EQ(loser.text, QStringLiteral("水表W9已经不是正品,请重新选择水表!"));
        // Only one order holds W9 and reached '5', with a single log row and the meter 待装.
        EXPECT_EQ(count("F_报装申请", "水表编号='W9'"), 1);
        EXPECT_EQ(count("F_报装申请", "传票状态='5'"), 1);
        EXPECT_EQ(count("E_水表日志", "水表编号='W9'"), 1);
        EXPECT_EQ(meterState("W9"), QStringLiteral("待装"));
    }
}

TEST_P(NewConnection, ConstructionIssuesTheMeterAndArchivingCreatesTheCustomer)
{
    // The second argument becomes the meter's starting reading, which the archive later copies
    // into K_水表示数 as 7.
    addMeter("W1", 7);
    // A prior intake log row, so the count of 3 after archiving shows both new rows are added and
    // none replaced.
    sql(QStringLiteral("insert into E_水表日志 (水表编号, 操作状态, 操作时间, 操作备注) values ('W1', '正品', '2010-01-01', '入库')"));
    addOrder("KE-100001-1", "100001", "4");
    const Construction c = construction(QStringLiteral("KE-100001-1"), QStringLiteral("W1"));
    Construction missing = c;
    missing.remark.clear();
    EXPECT_EQ(submitConstruction(conn(), missing).text, QStringLiteral("你的数据不完整,请检查输入完整数据后再提交!"));
    ASSERT_TRUE(submitConstruction(conn(), c).done());  // the date may stay empty
    EXPECT_EQ(meterState("W1"), QStringLiteral("待装"));
    EXPECT_EQ(orderText("KE-100001-1", "传票状态"), QStringLiteral("5"));
    EXPECT_EQ(count("E_水表日志", "操作状态='待装' and 用户编号='100001' and 操作备注='新装领表待装！'"), 1);

    EXPECT_EQ(submitArchiving(conn(), {QString(), {}, {}, c.today, {}}).text, QStringLiteral("请选择传票号！"));
    int archived = 0;
    // archived reports how many orders the step took out of '5'.
    ASSERT_TRUE(submitArchiving(conn(), {c.orderNo, QStringLiteral("好"), QStringLiteral("验收"), c.today, {}}, &archived).done());
    EXPECT_EQ(archived, 1);
    EXPECT_EQ(meterState("W1"), QStringLiteral("在用"));
    EXPECT_EQ(count("H_用户信息", "用户编号='100001' and 户主姓名='户100001'"), 1);
    // The archive builds the reading record, the reading row and the balance row for the customer.
    // 抄表时间 is the month of the archive date as typed: '08' here, and '8' where the date is
    // 2010-8-15.
    EXPECT_EQ(count("G_抄表信息", "用户编号='100001' and 水表编号='W1' and 总表名称='M1' and 本组序号=3 and 最小需量=5 "
                                "and 用户状态='正常' and 收费方式='用水量*用水单价'"),
              1);
    EXPECT_EQ(count("K_水表示数", "用户编号='100001' and 水表示数=7 and 抄表计划='NEW' and 抄表时间='08' and 贴补水量=0 "
                                "and 贴补核减=0 and 累积欠费=0"),
              1);
    EXPECT_EQ(count("E_预存水费", "用户编号='100001' and 预存金额 is null"), 1);
    EXPECT_EQ(count("E_水表日志", "水表编号='W1'"), 3);  // intake row kept, 待装 and 在用 added
    EXPECT_EQ(orderText("KE-100001-1", "传票状态"), QStringLiteral("6"));
    EXPECT_EQ(orderText("KE-100001-1", "归档日期"), QStringLiteral("2010-08-15"));

    // Archiving again finds nothing in state '5' and stores nothing.
    ASSERT_TRUE(submitArchiving(conn(), {c.orderNo, {}, {}, c.today, {}}, &archived).done());
    EXPECT_EQ(archived, 0);
    EXPECT_EQ(count("G_抄表信息"), 1);
}

// The advance paid with the fees waits under the work-order number; the archive adds it to the customer's
// own balance (where a cash desk and the balance lists find it) and the order-number row goes, in one step.
TEST_P(NewConnection, ArchivingHandsTheAdvanceToTheCustomersBalance)
{
    // The fees total 135. An advance of 200 leaves 65.00 for a customer with no balance. An
    // advance of 200.50 leaves 65.50, which is added to an existing 10.00 to give 75.50. No
    // advance leaves the balance null.
    const struct {
        const char* advance;      // typed at the payment; empty: none
        const char* balanceBefore;  // the customer's balance row before the archive; nullptr: none
        const char* balanceAfter;   // nullptr: empty
    } cases[] = {
        {"200", nullptr, "65.00"},
        {"200.50", "10.00", "75.50"},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.advance);
        // Every case starts from empty tables, so rows left by the previous case's archive are not
        // counted.
        for (const char* table : {"F_报装申请", "E_预存水费", "E_水表信息", "H_用户信息", "G_抄表信息", "K_水表示数"})
            sql(QStringLiteral("delete from %1").arg(QString::fromUtf8(table)));
        addMeter("W1");
        addOrder("KE-100001-1", "100001", "3");
        if (c.balanceBefore)
            sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100001', ?)"), {QString::fromUtf8(c.balanceBefore)});
        ASSERT_TRUE(submitPayment(conn(), payment("100", "35", "0", QString::fromUtf8(c.advance))).done());
        ASSERT_TRUE(submitConstruction(conn(), construction(QStringLiteral("KE-100001-1"), QStringLiteral("W1"))).done());
        EXPECT_EQ(count("E_预存水费", "用户编号='KE-100001-1'"), 1);  // waiting until the archive
        ASSERT_TRUE(submitArchiving(conn(), {QStringLiteral("KE-100001-1"), {}, {}, QStringLiteral("2010-08-15"), {}}).done());
        // After the archive the waiting row is gone and one balance row remains under the customer
        // number, whether it was created or an existing row took the amount.
        EXPECT_EQ(count("E_预存水费", "用户编号='KE-100001-1'"), 0);
        EXPECT_EQ(count("E_预存水费"), 1);
        const QVariant balance = scalar("select 预存金额 from E_预存水费 where 用户编号='100001'");
        if (c.balanceAfter)
            EXPECT_EQ(Decimal::fromVariant(balance).toString(2), QString::fromUtf8(c.balanceAfter));
        else
            EXPECT_TRUE(balance.isNull());
    }
    // The balance row of a paid advance carries the payment's date and clerk.
    sql(QStringLiteral("delete from E_预存水费"));
    // The order is put straight into '5' with a waiting row that carries a date and a clerk. The
    // reading rows the last case's archive created are cleared first.
    sql(QStringLiteral("update F_报装申请 set 传票状态='5'"));
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额, 预存日期, 经办人员) values ('KE-100001-1', 65, '2010-05-02', '王五')"));
    sql(QStringLiteral("delete from K_水表示数"));
    sql(QStringLiteral("delete from G_抄表信息"));
    ASSERT_TRUE(submitArchiving(conn(), {QStringLiteral("KE-100001-1"), {}, {}, QStringLiteral("2010-08-15"), {}}).done());
    // The customer's balance row keeps the payment's date and clerk, not the archive's.
    EXPECT_EQ(count("E_预存水费", "用户编号='100001' and 预存金额=65 and 预存日期='2010-05-02' and 经办人员='王五'"), 1);
}

// A customer's second connection is paid with an advance while his fault is under way. The fault's archive
// records its number on the customer's archived connection, never on the one still waiting: that one is
// listed and archived under the number its advance waits under, and the advance reaches his balance,
// whichever is archived first.
TEST_P(NewConnection, AnotherBusinessLeavesAWaitingConnectionItsNumber)
{
    const struct {
        const char* name;
        bool faultFirst;
        const char* secondRow;  // the second connection's 传票号 at the end
    } cases[] = {
        {"fault archived before the connection", true, "KE-100001-2"},
        {"fault archived after the connection", false, "KE-100001-3"},
    };
    const QString today = QStringLiteral("2010-08-15");
    // The fault takes the customer's next number after his two connections.
    const QString fault = QStringLiteral("KE-100001-3");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"F_报装申请", "E_预存水费", "E_水表信息", "E_水表日志", "H_用户信息", "G_抄表信息", "K_水表示数",
                                  "O_F故障营业"})
            sql(QStringLiteral("delete from %1").arg(QString::fromUtf8(table)));
        for (const char* meter : {"W1", "W2", "F1"})
            addMeter(QString::fromUtf8(meter));
        // The first connection is archived at once, so the customer exists with meter W1 before
        // the rest begins.
        addOrder("KE-100001-1", "100001", "5", "W1");
        ASSERT_TRUE(submitArchiving(conn(), {QStringLiteral("KE-100001-1"), {}, {}, today, {}}).done());

        // The second connection is taken through application, survey, payment with a 200 advance,
        // and construction with W2. This leaves it in '5' with 65 waiting under KE-100001-2.
        const QString second = QStringLiteral("KE-100001-2");
        ASSERT_TRUE(submitApplication(conn(), application(second)).done());
        Survey s = survey();
        s.orderNo = second;
        ASSERT_TRUE(submitSurvey(conn(), s).done());
        Payment p = payment("100", "35", "0", "200");
        p.orderNo = second;
        ASSERT_TRUE(submitPayment(conn(), p).done());
        ASSERT_TRUE(submitConstruction(conn(), construction(second, QStringLiteral("W2"))).done());

        // The fault for the same customer goes through application, survey, payment and
        // construction with meter F1 before either archive runs.
        ASSERT_TRUE(applyFault(conn(), {fault, QStringLiteral("100001"), today, QStringLiteral("水表故障"), QStringLiteral("漏水"),
                                        {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("555"), QStringLiteral("一路1号")}})
                        .done());
        ASSERT_TRUE(surveyFault(conn(), fault, QStringLiteral("0"), QStringLiteral("老张")).done());
        ASSERT_TRUE(payFault(conn(), fault, QStringLiteral("0"), QStringLiteral("0")).done());
        ASSERT_TRUE(buildFault(conn(), {fault, QStringLiteral("100001"), QStringLiteral("F1"), QStringLiteral("0"),
                                        QStringLiteral("老李"), today, {}})
                        .done());
        const auto archiveFaultOrder = [&] {
            ASSERT_TRUE(archiveFault(conn(), {fault, QStringLiteral("100001"), QStringLiteral("同意"), QStringLiteral("好"), today, {}})
                            .done());
        };
        // The clerk archives the connection the archive list shows.
        const auto archiveConnection = [&] {
            // The clerk's view must list exactly one order in '5', the second connection. Its
            // number and row id are passed to the archive as listed.
            const QList<std::pair<QString, QVariant>> listed = ordersInState(conn(), QStringLiteral("5"));
            ASSERT_EQ(listed.size(), 1);
            EXPECT_EQ(listed.first().first, second);
            ASSERT_TRUE(submitArchiving(conn(), {listed.first().first, {}, {}, today, listed.first().second}).done());
        };
        if (c.faultFirst) {
            archiveFaultOrder();
            archiveConnection();
        } else {
            archiveConnection();
            archiveFaultOrder();
        }
        // Whichever order runs first, the 65 advance ends on the customer's balance, and no
        // balance row under a work-order number remains.
        EXPECT_EQ(Decimal::fromVariant(scalar("select 预存金额 from E_预存水费 where 用户编号='100001'")).toString(2),
                  QStringLiteral("65.00"));
        EXPECT_EQ(count("E_预存水费", "用户编号 like 'KE-%'"), 0);
        const QList<QStringList> rows =
            selectRows(conn(), QStringLiteral("select 传票号, 传票状态 from F_报装申请 where 用户编号='100001' order by id"));
        // Both rows end archived, and the first connection's row carries the fault number. The
        // second row keeps its own number only when the fault is archived before it; otherwise the
        // fault's archive gives it the fault number too.
        EXPECT_EQ(rows, (QList<QStringList>{{fault, QStringLiteral("6")}, {QString::fromUtf8(c.secondRow), QStringLiteral("6")}}));
    }
}

TEST_P(NewConnection, ArchivingKeepsAnExistingCustomerRow)
{
    addMeter("W2");
    addOrder("KE-100002-1", "100002", "5", "W2");
    // A customer row already exists under another name. The archive keeps it and still adds one
    // reading record and one balance row.
    sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values ('100002', '旧户')"));
    ASSERT_TRUE(submitArchiving(conn(), {QStringLiteral("KE-100002-1"), {}, {}, QStringLiteral("2010-8-15"), {}}).done());
    EXPECT_EQ(count("H_用户信息"), 1);
    EXPECT_EQ(scalar("select 户主姓名 from H_用户信息").toString(), QStringLiteral("旧户"));
    EXPECT_EQ(count("G_抄表信息"), 1);
    EXPECT_EQ(count("E_预存水费"), 1);
    // The month is '8' because the date was typed as 2010-8-15.
    EXPECT_EQ(scalar("select 抄表时间 from K_水表示数").toString(), QStringLiteral("8"));
}

TEST_P(NewConnection, ArchivingWithABadPositionStoresNothing)
{
    addMeter("W3");
    addOrder("KE-100003-1", "100003", "5", "W3");
    // A book position that is not a number makes the archive report Failed rather than Refused.
    // None of its writes remain: no customer, the meter is still 正品 and the order is still in '5'.
    sql(QStringLiteral("update F_报装申请 set 账本序号='三'"));
    EXPECT_EQ(submitArchiving(conn(), {QStringLiteral("KE-100003-1"), {}, {}, QStringLiteral("2010-08-15"), {}}).kind,
              Outcome::Kind::Failed);
    EXPECT_EQ(count("H_用户信息"), 0);
    EXPECT_EQ(meterState("W3"), QStringLiteral("正品"));
    EXPECT_EQ(orderText("KE-100003-1", "传票状态"), QStringLiteral("5"));
}

}  // namespace

QUORVEL_DB_TEST(NewConnection);

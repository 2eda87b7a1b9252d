/*
 * Tests the charge statistics of a plan, which total its rows either per master meter or per
 * cashier and day in a shared scratch table that must be left empty. The file also tests reverting
 * a printed bill to unprinted, looking up a charged customer, the account-opening totals, and the
 * finance window's panels that drive all of these. ChargeStatisticsTest seeds six rows across
 * three master meters through billed, which inserts each row with addRow and then sets its amount,
 * cashier, date and ticket. ChargePanels adds a window opened for a fresh employee whose
 * finance-query right the test picks, and it clears the save-file chooser after each test.
 * QUORVEL_DB_TEST instantiates both parameterised fixtures.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>

#include <atomic>
#include <mutex>
#include <tuple>

#include "charge_statistics.h"
#include "closed_plan.h"
#include "desks.h"
#include "finance_fixture.h"
#include "fncm_window.h"
#include "grid_export.h"

using namespace quorvel;
using namespace quorvel::finance;
using namespace quorvel::test;

namespace {

// Three master meters: M1 with a printed and an unprinted row, M2 with an unsettled row and two printed
// ones (two cashiers, two days), M3 settled but nothing printed.
class ChargeStatisticsTest : public FinanceTest {
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        if (HasFatalFailure())
            return;
        // In order: a printed and an unprinted row of 42 and 54 on M1; on M2 an unsettled row with
        // no amount, state or ticket, then printed rows of 10 and 20 under two cashiers; and on M3
        // a 未分配 row of 30.
        billed("100001", "M1", 1, "42", "已打印", "Zhang", "2010-05-20", 5001);
        billed("100002", "M1", 2, "54", "未打印", "", "2010-05-18", 5002);
        billed("100003", "M2", 1, nullptr, nullptr, "", "", 0);
        billed("100004", "M2", 2, "10", "已打印", "Zhang", "2010-05-21", 5004);
        billed("100005", "M2", 3, "20", "已打印", "Li", "2010-05-20", 5005);
        billed("100006", "M3", 1, "30", "未分配", "", "2010-05-18", 0);
    }

    // A null amount or state is written as NULL and a ticket of 0 as NULL, while the cashier and
    // the date are always bound as text.
    void billed(const char* customer, const char* master, int position, const char* amount, const char* state,
                const char* cashier, const char* date, int ticket)
    {
        addRow(QString::fromLatin1(customer), QString::fromLatin1(master), position, kByVolume, Items(), 135,
               state ? QVariant(QString::fromUtf8(state)) : QVariant());
        sql(QStringLiteral("update %1 set 开票金额 = ?, 收费人员 = ?, 制据日期 = ?, 票据编号 = ? where 用户编号 = ?")
                .arg(kTable),
            {amount ? QVariant(QString::fromLatin1(amount)) : QVariant(), QString::fromLatin1(cashier),
             QString::fromLatin1(date), ticket ? QVariant(ticket) : QVariant(), QString::fromLatin1(customer)});
    }

    // Counts the rows of the scratch table the statistics are built in, which each run must leave
    // empty.
    long long scratchRows() { return scalar(QStringLiteral("select count(*) from S_D收费统计")).toLongLong(); }

    // Customer 100007 has two meters in M3, so a bill for each, both printed: W1 for 60, W2 for 70.
    void twoMeters()
    {
        // Both rows share one customer number, so each update picks its row by position as well.
        // Positions 2 and 3 follow M3's seeded row at 1, and the tickets come out as 5020 and
        // 5030.
        for (const auto& [meter, position, amount] : {std::tuple{"W1", 2, 60}, std::tuple{"W2", 3, 70}}) {
            addRow(QStringLiteral("100007"), QStringLiteral("M3"), position, kByVolume, Items(), 135, QStringLiteral("已打印"));
            sql(QStringLiteral("update %1 set 水表编号 = ?, 开票金额 = ?, 收费人员 = 'Zhang', 制据日期 = '2010-05-19', "
                               "票据编号 = ? where 用户编号 = '100007' and 本组序号 = ?")
                    .arg(kTable),
                {QString::fromLatin1(meter), amount, 5000 + position * 10, position});
        }
    }
    // Meter numbers are unique in the table, so a meter finds exactly one row; the column is
    // spliced into the text and the meter is bound.
    QString meterText(const char* meter, const char* column)
    {
        return scalar(QStringLiteral("select %1 from %2 where 水表编号 = ?").arg(QString::fromUtf8(column), kTable),
                      {QString::fromLatin1(meter)})
            .toString();
    }
};

using ChargeStatistics_ = ChargeStatisticsTest;

TEST_P(ChargeStatistics_, PerMasterMeterDueAgainstPrinted)
{
    // A row left over in the scratch table would show up as a fourth line if the run did not clear
    // the table before building.
    sql(QStringLiteral("insert into S_D收费统计 (总表名称) values ('left over')"));
    const ChargeStatistics result = runChargeStatistics(conn(), kPlan, ChargeGrouping::ByMasterMeter);
    ASSERT_TRUE(result.outcome.done()) << result.outcome.text.toStdString();
    EXPECT_EQ(result.list.titles, (QStringList{"总表名称", "应收户数", "已收户数", "应收金额", "已收金额"}));
    // An unsettled row counts as due and adds nothing; a master meter without printed rows has no 已收.
    const QList<QStringList> expected{{"M1", "2", "1", "96.00", "42.00"},
                                      {"M2", "3", "2", "30.00", "30.00"},
                                      {"M3", "1", "", "30.00", ""}};
    // M1: 42 + 54 = 96 due over two rows, and 42 collected from one. M2: the NULL row adds
    // nothing, so 10 + 20 = 30 on both sides from 3 and 2 rows. M3's only row is not printed, so
    // its collected cells are empty.
    EXPECT_EQ(result.list.rows, expected);
    // Built and read in one transaction: the shared table is left empty for the other desks.
    EXPECT_EQ(scratchRows(), 0);
}

TEST_P(ChargeStatistics_, PerCashierAndDay)
{
    // Moving the second cashier's M2 bill to the day before, and adding a 7 bill for that cashier
    // on the seeded day, gives that cashier two lines.
    sql(QStringLiteral("update %1 set 制据日期 = '2010-05-19' where 用户编号 = '100005'").arg(kTable));
    billed("100007", "M3", 2, "7", "已打印", "Li", "2010-05-20", 5007);
    const ChargeStatistics result = runChargeStatistics(conn(), kPlan, ChargeGrouping::ByCashier);
    ASSERT_TRUE(result.outcome.done()) << result.outcome.text.toStdString();
    EXPECT_EQ(result.list.titles, (QStringList{"收费人员", "收费户数", "已收金额", "收费时间"}));
    // Only printed rows appear, ordered by cashier and then day; the unprinted 54, the unsettled
    // row and the 未分配 30 add nothing.
    const QList<QStringList> expected{{"Li", "1", "20.00", "2010-05-19"},
                                      {"Li", "1", "7.00", "2010-05-20"},
                                      {"Zhang", "1", "42.00", "2010-05-20"},
                                      {"Zhang", "1", "10.00", "2010-05-21"}};
    EXPECT_EQ(result.list.rows, expected);
    EXPECT_EQ(scratchRows(), 0);
}

TEST_P(ChargeStatistics_, PlanWithoutTablesFailsAndLeavesNothing)
{
    // The second name carries SQL text: it has to fail like a plan without tables, and the single
    // plan row from SetUp must still be there afterwards.
    for (const QString& plan : {QStringLiteral("2001N1_2001N2"), QStringLiteral("x; drop table J_抄表计划")}) {
        const ChargeStatistics result = runChargeStatistics(conn(), plan, ChargeGrouping::ByMasterMeter);
        EXPECT_EQ(result.outcome.kind, Outcome::Kind::Failed) << plan.toStdString();
        EXPECT_TRUE(result.list.rows.isEmpty());
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt(), 1);
}

TEST_P(ChargeStatistics_, RevertSetsTheRowBackToUnprinted)
{
    // Only the first employee is marked as a cashier, and reverting accepts only such a cashier.
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 开票人员) values ('01', 'Li', 1), ('02', '会计', 0)"));
    // The state goes back to 未打印 and the cashier becomes the one given, while the ticket and the
    // amount are kept. The date written is kToday, which equals the seeded date here; the panel
    // test tells the two apart.
    ASSERT_TRUE(revertToUnprinted(conn(), kPlan, "100001", QString(), "Li", kToday).done());
    EXPECT_EQ(text("100001", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(text("100001", "收费人员"), QStringLiteral("Li"));
    EXPECT_EQ(text("100001", "制据日期"), QStringLiteral("2010-05-20"));
    EXPECT_EQ(money("100001", "票据编号", 0), "5001");
    EXPECT_EQ(money("100001", "开票金额", 0), "42");
    // An unknown plan is a failure, not a refusal in words.
    EXPECT_EQ(revertToUnprinted(conn(), QStringLiteral("bad"), "100004", QString(), "Li", kToday).kind, Outcome::Kind::Failed);
}

TEST_P(ChargeStatistics_, RevertRefusesRowsNotPrintedAndCashiersNotListed)
{
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 开票人员) values ('01', 'Li', 1), ('02', '会计', 0)"));
    // Packs both counts into one number so that a single comparison catches a change to either:
    // with three printed rows and one row for the second cashier, this gives 3001. It works only
    // while each count stays under 1000.
    const auto states = [&] {
        return scalar(QStringLiteral("select count(*) from %1 where 票据状态 = '已打印'").arg(kTable)).toInt() * 1000 +
               scalar(QStringLiteral("select count(*) from %1 where 收费人员 = 'Li'").arg(kTable)).toInt();
    };
    const int before = states();
    // Starts with "]" because each case puts "用户[" and the customer number in front of it.
    const QString noPrinted = QStringLiteral("]没有已打印的票据，收费状态没有修改！");
    const QString notListed = QStringLiteral("收费人员必须从列表中选择！");
    const struct {
        const char* customer;
        const char* cashier;
        QString text;
    } cases[] = {
        {"100002", "Li", QStringLiteral("用户[100002") + noPrinted},  // 未打印
        {"100003", "Li", QStringLiteral("用户[100003") + noPrinted},  // not settled
        {"100006", "Li", QStringLiteral("用户[100006") + noPrinted},  // 未分配
        {"999999", "Li", QStringLiteral("用户[999999") + noPrinted},
        {"100004", "会计", notListed},  // an employee, but no cashier
        {"100004", "Wang", notListed},
        {"100004", "", notListed},
    };
    // Every case must be refused with the 提示 caption and the exact text, whether the row is
    // unprinted, unsettled, 未分配 or missing, or the cashier is not a listed cashier.
    for (const auto& c : cases) {
        const Outcome out = revertToUnprinted(conn(), kPlan, c.customer, QString(), QString::fromUtf8(c.cashier), kToday);
        EXPECT_EQ(out.kind, Outcome::Kind::Refused) << c.customer << c.cashier;
        EXPECT_EQ(out.caption, QStringLiteral("提示"));
        EXPECT_EQ(out.text, c.text);
    }
    // Nothing was written: the counts are unchanged, the unsettled row keeps its NULL state and
    // the 未分配 row keeps its state.
    EXPECT_EQ(states(), before);
    EXPECT_TRUE(cell("100003", "票据状态").isNull());
    EXPECT_EQ(text("100006", "票据状态"), QStringLiteral("未分配"));
}

// A bill of a plan submitted since the window listed it would be reopened outside the unpaid list; one of a
// plan deleted meanwhile has no table left: both are refused in words, nothing written.
TEST_P(ChargeStatistics_, RevertRefusesAPlanSubmittedOrDeletedMeanwhile)
{
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 开票人员) values ('01', 'Li', 1)"));
    // Submitted first: deletion takes the plan's tables with it.
    for (const bool submitted : {true, false}) {
        // closePlan reports success with an empty string.
        ASSERT_EQ(closePlan(conn(), kPlan, submitted), QString());
        const Outcome out = revertToUnprinted(conn(), kPlan, "100001", QString(), "Li", kToday);
        EXPECT_EQ(out.kind, Outcome::Kind::Refused) << submitted;
        EXPECT_EQ(out.text, closedPlanWords(kPlan, submitted));
        // Only after submission is the table still there to show that the row is untouched.
        if (submitted) {
            EXPECT_EQ(text("100001", "票据状态"), QStringLiteral("已打印"));
            EXPECT_EQ(text("100001", "收费人员"), QStringLiteral("Zhang"));
        }
    }
}

TEST_P(ChargeStatistics_, TwoDesksRevertingOneRowRevertItOnce)
{
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 开票人员) values ('01', 'Li', 1), ('02', 'Wu', 1)"));
    // Each round puts the row back to printed under its original cashier, so that both desks race
    // for the same single printed bill.
    for (int round = 0; round < raceRounds(); ++round) {
        sql(QStringLiteral("update %1 set 票据状态 = '已打印', 收费人员 = 'Zhang' where 用户编号 = '100001'").arg(kTable));
        std::atomic<int> done{0};
        QStringList refusals;
        std::mutex mutex;
        // Each desk reverts on its own connection. done is atomic and the refusal list is guarded
        // by the mutex, because the two desks run at once.
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            const Outcome out = revertToUnprinted(c, kPlan, "100001", QString(), desk == 0 ? "Li" : "Wu", kToday);
            if (out.done())
                ++done;
            const std::lock_guard<std::mutex> lock(mutex);
            if (out.kind == Outcome::Kind::Refused)
                refusals << out.text;
        });
        // Exactly one desk wins; the other finds no printed bill and is refused in words, not
        // failed.
        EXPECT_EQ(done.load(), 1);
        EXPECT_EQ(refusals, QStringList{QStringLiteral("用户[100001]没有已打印的票据，收费状态没有修改！")});
        EXPECT_EQ(text("100001", "票据状态"), QStringLiteral("未打印"));
    }
}

TEST_P(ChargeStatistics_, LooksUpTheCustomerAndListsTheRows)
{
    // The lookup fills the master meter, the name and the amount as text; an unsettled row is
    // still found, but with an empty amount, and an unknown customer gives no value.
    const auto found = lookUpChargedCustomer(conn(), kPlan, "100002", QString());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->master, QStringLiteral("M1"));
    EXPECT_EQ(found->name, QStringLiteral("户100002"));
    EXPECT_EQ(found->amount, QStringLiteral("54"));
    EXPECT_EQ(lookUpChargedCustomer(conn(), kPlan, "100003", QString())->amount, QString());
    EXPECT_FALSE(lookUpChargedCustomer(conn(), kPlan, "999999", QString()).has_value());

    auto* model = new QSqlQueryModel;
    const ListSelect printed = printedRows(kPlan);
    conn().setModelQuery(model, printed.sql, printed.params);
    // The printed list has 33 columns and the three printed rows.
    EXPECT_EQ(model->columnCount(), 33);
    EXPECT_EQ(model->rowCount(), 3);
    // The state of an unsettled row is NULL: it is not listed as not printed either.
    const ListSelect open = notPrintedRows(kPlan);
    conn().setModelQuery(model, open.sql, open.params);
    // The not-printed list holds the unprinted row and the 未分配 row, with the unprinted customer
    // first.
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("100002"));
    delete model;
}

TEST_P(ChargeStatistics_, ACustomerWithTwoMetersIsLookedUpAndRevertedByMeter)
{
    twoMeters();
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 开票人员) values ('01', 'Li', 1)"));
    // The row of the meter asked for; without one (or with one the customer has not), the first printed row.
    const struct {
        const char* meter;
        const char* amount;
        const char* found;
    } lookUps[] = {{"W2", "70", "W2"}, {"W1", "60", "W1"}, {"", "60", "W1"}, {"W9", "60", "W1"}};
    // With a meter the customer has, that meter's row is found; with an empty or unknown meter,
    // the first printed row W1 is found.
    for (const auto& c : lookUps) {
        const auto found = lookUpChargedCustomer(conn(), kPlan, "100007", QString::fromLatin1(c.meter));
        ASSERT_TRUE(found.has_value()) << c.meter;
        EXPECT_EQ(found->amount, QString::fromLatin1(c.amount)) << c.meter;
        EXPECT_EQ(found->meter, QString::fromLatin1(c.found)) << c.meter;
    }

    // W2's bill reverts alone; W1's stays printed, and is then the one found first no more.
    ASSERT_TRUE(revertToUnprinted(conn(), kPlan, "100007", "W2", "Li", kToday).done());
    EXPECT_EQ(meterText("W2", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(meterText("W2", "收费人员"), QStringLiteral("Li"));
    EXPECT_EQ(meterText("W1", "票据状态"), QStringLiteral("已打印"));
    EXPECT_EQ(meterText("W1", "收费人员"), QStringLiteral("Zhang"));
    EXPECT_EQ(meterText("W1", "制据日期"), QStringLiteral("2010-05-19"));
    // W2 is no longer printed, so a second revert is refused with the usual text, and an unknown
    // meter is refused as well; neither touches W1.
    const Outcome again = revertToUnprinted(conn(), kPlan, "100007", "W2", "Li", kToday);
    EXPECT_EQ(again.text, QStringLiteral("用户[100007]没有已打印的票据，收费状态没有修改！"));
    EXPECT_EQ(revertToUnprinted(conn(), kPlan, "100007", "W9", "Li", kToday).kind, Outcome::Kind::Refused);
    EXPECT_EQ(meterText("W1", "票据状态"), QStringLiteral("已打印"));
    // Once W2 is unprinted, W1 is the only printed row, and the lookup without a meter lands on
    // it.
    EXPECT_EQ(lookUpChargedCustomer(conn(), kPlan, "100007", QString())->meter, QStringLiteral("W1"));
    ASSERT_TRUE(revertToUnprinted(conn(), kPlan, "100007", "W1", "Li", kToday).done());
    EXPECT_EQ(meterText("W1", "票据状态"), QStringLiteral("未打印"));
}

TEST_P(ChargeStatistics_, AccountOpeningTotals)
{
    // The ticket number is built from the archive date, so each call in a test needs its own date.
    const auto order = [&](const char* state, const char* archived, const char* opening, const char* material,
                           const char* other) {
        sql(QStringLiteral("insert into F_报装申请 (传票号, 传票状态, 归档日期, 开户费用, 材料费用, 其他费用) "
                           "values (?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("KE-%1").arg(archived), QString::fromLatin1(state), QString::fromLatin1(archived),
             QString::fromLatin1(opening), QString::fromLatin1(material), QString::fromLatin1(other)});
    };
    // Only orders in state "6" count: the total opening fee is 300 + 300 = 600, the material fee
    // 120.50 + 0 = 120.50 and other fees 10 + 0.25 = 10.25.
    order("6", "2010-05-01", "300", "120.50", "10");
    order("6", "2010-05-20", "300", "0", "0.25");
    order("5", "2010-05-10", "300", "1", "1");

    EXPECT_EQ(overallAccountLines(accountTotals(conn())),
              (QStringList{"总开户数：2户", "总开户费：600.00元", "总材料费：120.50元", "总其它费用：10.25元"}));
    const std::pair<QString, QString> may{"2010-05-01", "2010-05-19"};
    // The range ends the day before the second order's archive day, so only the first order is
    // counted.
    EXPECT_EQ(rangeAccountLines(may.first, may.second, accountTotals(conn(), may)),
              (QStringList{"===============统计时间:2010-05-01  到  2010-05-19==================================",
                           "开户数：1户", "开户费：300.00元", "材料费：120.50元", "其它费用：10.00元"}));
    // Both ends are included; no order in the range, or a reversed range, gives 0 and empty sums.
    EXPECT_EQ(accountTotals(conn(), std::pair(QStringLiteral("2010-05-20"), QStringLiteral("2010-05-20"))).count, "1");
    // An empty range yields a count of 0 and empty text in each sum; mid(1) drops the header line,
    // which repeats the range.
    for (const auto& range : {std::pair(QStringLiteral("2011-01-01"), QStringLiteral("2011-12-31")),
                              std::pair(QStringLiteral("2010-05-30"), QStringLiteral("2010-05-01"))})
        EXPECT_EQ(rangeAccountLines(range.first, range.second, accountTotals(conn(), range)).mid(1),
                  (QStringList{"开户数：0户", "开户费：元", "材料费：元", "其它费用：元"}));
}

// ---- the panels ---------------------------------------------------------------------------------

class ChargePanels : public ChargeStatisticsTest {
protected:
    void TearDown() override
    {
        // Clears the chooser a test may have set to capture its own locals, so no later test uses
        // it.
        finance::setSaveFileChooser({});
        ChargeStatisticsTest::TearDown();
    }
    std::unique_ptr<TFrm_FNCM> openWindow(int financeRight = 1)
    {
        // Each window gets a new employee number (001, 002, …), all named 会计 and marked as
        // cashier, which is why 会计 passes as a cashier in the revert dialog.
        const QString number = QStringLiteral("00%1").arg(++employees_);
        sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 财务查询, 开票人员) values (?, ?, ?, ?, ?)"),
            {number, QStringLiteral("会计"), QStringLiteral("pw"), financeRight, 1});
        auto window = std::make_unique<TFrm_FNCM>();
        window->attach(&conn(), number, QStringLiteral("一水厂"));
        window->show();
        // Set after attaching, so the window's date-based work uses the fixed day instead of the
        // clock.
        window->Today = kToday;
        return window;
    }

private:
    int employees_ = 0;
};

TEST_P(ChargePanels, StatisticsOnThePanel)
{
    // Even with a row left over in the scratch table, the panel has to open with an empty
    // statistics grid.
    sql(QStringLiteral("insert into S_D收费统计 (总表名称) values ('left over')"));
    auto w = openWindow();
    w->sButton_HClick();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_TRUE(w->sPanFrmH->isVisible());
    EXPECT_EQ(w->sPanFrmH->title(), QStringLiteral("[收费统计]"));
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:收费统计"));
    // Opening the panel writes nothing to the system log.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from V_系统日志")).toInt(), 0);
    EXPECT_EQ(w->sDBGridH->model()->columnCount(), 7);
    EXPECT_EQ(w->sDBGridH->model()->rowCount(), 0);
    EXPECT_EQ(w->sCmbBoxH->count(), 1);
    EXPECT_EQ(w->sCmbBoxH->currentText(), QString());
    EXPECT_EQ(w->sCmbBox_HB1->count(), 1);
    EXPECT_TRUE(w->RevertMode);
    // The empty statistics list has no customer to revert.
    w->sDBGridHDblClick();
    EXPECT_FALSE(w->sPanFrm_HB->isVisible());
    EXPECT_TRUE(messages().empty());

    w->bsSkinSpeedButton14Click();
    EXPECT_TRUE(w->sPanFrm_HA->isVisible());
    EXPECT_EQ(w->sPanFrm_HA->title(), QStringLiteral("收费统计"));
    EXPECT_FALSE(w->RevertMode);
    // No plan: nothing happens and the dialog stays.
    w->sRadBox_HA->setChecked(true);
    w->bsSkinButton18Click();
    EXPECT_TRUE(w->sPanFrm_HA->isVisible());
    w->sCmbBoxH->setEditText(kPlan);
    w->bsSkinButton18Click();
    EXPECT_FALSE(w->sPanFrm_HA->isVisible());
    ASSERT_EQ(w->sDBGridH->model()->rowCount(), 3);
    EXPECT_EQ(w->sDBGridH->model()->data(w->sDBGridH->model()->index(0, 3)).toString(), QStringLiteral("96.00"));

    // The statistics list goes to a workbook like any other list.
    QTemporaryDir dir;
    // The chooser returns a path without an extension, and the export writes the .xlsx file next
    // to it.
    finance::setSaveFileChooser([&](QWidget*) { return dir.filePath(QStringLiteral("stat")); });
    w->sButHClick();
    EXPECT_EQ(messages().last().text, QStringLiteral("你已经成功导出列表中的数据!"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("stat.xlsx"))));

    // Neither kind chosen: nothing is queried; the dialog closes.
    w->bsSkinSpeedButton14Click();
    // A checked auto-exclusive radio button cannot be unchecked by setChecked(false), so
    // exclusivity is turned off first.
    w->sRadBox_HA->setAutoExclusive(false);
    w->sRadBox_HA->setChecked(false);
    w->bsSkinButton18Click();
    EXPECT_FALSE(w->sPanFrm_HA->isVisible());
    // The grid keeps the three rows from the earlier query.
    EXPECT_EQ(w->sDBGridH->model()->rowCount(), 3);
}

TEST_P(ChargePanels, RevertsAPrintedRow)
{
    auto w = openWindow();
    w->sButton_HClick();
    w->sCmbBoxH->setEditText(kPlan);
    EXPECT_FALSE(w->RevertMode);
    // This button lists the printed rows in the grid through listQuery and turns the revert mode
    // on.
    w->bsSkinSpeedButton15Click();
    EXPECT_TRUE(w->RevertMode);
    ASSERT_EQ(w->listQuery()->rowCount(), 3);
    EXPECT_EQ(w->sDBGridH->model(), w->listQuery());

    // The double-click fills the dialog from the current row: customer, master meter, name and
    // amount.
    w->sDBGridH->setCurrentIndex(w->listQuery()->index(0, 0));
    w->sDBGridHDblClick();
    ASSERT_TRUE(w->sPanFrm_HB->isVisible());
    EXPECT_EQ(w->sPanFrm_HB->title(), QStringLiteral("修改收费状态"));
    EXPECT_EQ(w->sEdit_HB1->text(), QStringLiteral("100001"));
    EXPECT_EQ(w->sEdit_HB2->text(), QStringLiteral("M1"));
    EXPECT_EQ(w->sEdit_HB3->text(), QStringLiteral("户100001"));
    EXPECT_EQ(w->sEdit_HB4->text(), QStringLiteral("42"));

    // Five digits look nothing up; the sixth does.
    w->sEdit_HB1->setText(QStringLiteral("10000"));
    EXPECT_EQ(w->sEdit_HB2->text(), QStringLiteral("M1"));
    w->sEdit_HB1->setText(QStringLiteral("100004"));
    EXPECT_EQ(w->sEdit_HB2->text(), QStringLiteral("M2"));
    EXPECT_EQ(w->sEdit_HB4->text(), QStringLiteral("10"));

    // The cashier is one of the box's names; anything else is refused and the dialog stays.
    w->sCmbBox_HB1->setEditText(QStringLiteral("出纳"));
    w->sBut_HB1Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("收费人员必须从列表中选择！"));
    EXPECT_TRUE(w->sPanFrm_HB->isVisible());
    EXPECT_EQ(text("100004", "票据状态"), QStringLiteral("已打印"));
    messages().clear();

    w->sCmbBox_HB1->setEditText(QStringLiteral("会计"));
    EXPECT_FALSE(w->RevertMode);
    w->sBut_HB1Click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_FALSE(w->sPanFrm_HB->isVisible());
    EXPECT_EQ(text("100004", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(text("100004", "收费人员"), QStringLiteral("会计"));
    // The date now reads kToday in place of the seeded date, so the revert writes the current day.
    EXPECT_EQ(text("100004", "制据日期"), QStringLiteral("2010-05-20"));
    // After the revert the list shows the not-printed rows again.
    EXPECT_EQ(w->listQuery()->rowCount(), 3);  // 100002, 100004 and 100006, not printed
}

TEST_P(ChargePanels, RevertsTheRowOfTheMeterClicked)
{
    twoMeters();
    auto w = openWindow();
    w->sButton_HClick();
    w->sCmbBoxH->setEditText(kPlan);
    w->bsSkinSpeedButton15Click();
    // The three seeded printed rows plus W1 and W2; the row is found by the meter column, so no
    // order of rows is assumed.
    ASSERT_EQ(w->listQuery()->rowCount(), 5);
    const int meterColumn = w->listQuery()->record().indexOf(QStringLiteral("水表编号"));
    ASSERT_GE(meterColumn, 0);
    int w2 = -1;
    for (int row = 0; row < w->listQuery()->rowCount(); ++row)
        if (w->listQuery()->data(w->listQuery()->index(row, meterColumn)).toString() == QStringLiteral("W2"))
            w2 = row;
    ASSERT_GE(w2, 0);
    w->sDBGridH->setCurrentIndex(w->listQuery()->index(w2, 0));
    w->sDBGridHDblClick();
    ASSERT_TRUE(w->sPanFrm_HB->isVisible());
    EXPECT_EQ(w->sEdit_HB1->text(), QStringLiteral("100007"));
    EXPECT_EQ(w->sEdit_HB4->text(), QStringLiteral("70"));
    w->sCmbBox_HB1->setEditText(QStringLiteral("会计"));
    w->sBut_HB1Click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(meterText("W2", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(meterText("W1", "票据状态"), QStringLiteral("已打印"));
}

TEST_P(ChargePanels, AccountOpeningPanel)
{
    sql(QStringLiteral("insert into F_报装申请 (传票号, 传票状态, 归档日期, 开户费用, 材料费用, 其他费用) "
                       "values ('KE-100001-1', '6', '2010-05-20', 300, 20, 0)"));
    auto w = openWindow();
    w->bsSkinButton16Click();
    EXPECT_TRUE(w->sPanFrmI->isVisible());
    EXPECT_EQ(w->sPanFrmI->title(), QStringLiteral("[开户统计]"));
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:开户统计"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from V_系统日志")).toInt(), 0);
    EXPECT_EQ(w->sRhEdit_IA->toPlainText(),
              QStringLiteral("总开户数：1户\n总开户费：300.00元\n总材料费：20.00元\n总其它费用：0.00元"));
    EXPECT_EQ(w->sDataTime_IA->date(), kToday);
    EXPECT_EQ(w->sDataTime_IB->date(), kToday);

    // Each click appends a block for the chosen range: first the single default day with one
    // order, then a month with none, so the text has 4 + 5 + 5 = 14 lines.
    w->sBut_IAClick();
    w->sDataTime_IA->setDate(QDate(2010, 6, 1));
    w->sDataTime_IB->setDate(QDate(2010, 6, 30));
    w->sBut_IAClick();
    const QStringList lines = w->sRhEdit_IA->toPlainText().split(u'\n');
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[4], QStringLiteral("===============统计时间:2010-05-20  到  2010-05-20=================================="));
    EXPECT_EQ(lines[5], QStringLiteral("开户数：1户"));
    EXPECT_EQ(lines[10], QStringLiteral("开户数：0户"));
    EXPECT_EQ(lines[11], QStringLiteral("开户费：元"));

    // Reopening starts again.
    w->bsSkinButton16Click();
    // Reopening the panel goes back to the four overall lines.
    EXPECT_EQ(w->sRhEdit_IA->toPlainText().split(u'\n').size(), 4);
    w->sBut_IBClick();
    EXPECT_FALSE(w->sPanFrmI->isVisible());

    // A clerk without the finance right is refused both panels, and the statistics panel stays
    // hidden.
    auto clerk = openWindow(0);
    clerk->bsSkinButton16Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有该功能的操作权限!"));
    clerk->sButton_HClick();
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有该功能的操作权限!"));
    EXPECT_FALSE(clerk->sPanFrmH->isVisible());
}

QUORVEL_DB_TEST(ChargeStatistics_);
QUORVEL_DB_TEST(ChargePanels);

}  // namespace

// A credit reaches one bill, a meter fitted while a plan is open is read from its own reading, and a batch
// meter change and the orders that act on a meter wait for each other: carried, plan and order rows over two
// plans, each read, settled and submitted.
#include <gtest/gtest.h>

#include <QDate>
#include <QSqlQuery>
#include <functional>

#include "account_closing.h"
#include "batch_meter_change.h"
#include "business_fixture.h"
#include "credits_fixture.h"
#include "paged_rows.h"
#include "meter_fault.h"
#include "meter_orders.h"
#include "plan_tables.h"
#include "plans.h"
#include "quorvel/dialect.h"
#include "quorvel/decimal.h"
#include "readings.h"
#include "relocation.h"
#include "settlement.h"
#include "sewage_credit.h"
#include "shared_steps.h"
#include "suspension.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

// A credit archived before a plan is made reaches that plan's bill and is taken off the carried row at its
// submission; one kept out of the plan by a flag of 0 ends there too; one archived while the plan is open
// waits for the next plan. The sewage archive's flag clash and a batch meter change count only a credit still
// waiting: a batch change adds its volume as the archives do and leaves out, named, a row whose flag differs
// from a waiting credit's.
TEST_P(CreditsAndMeters, EachCreditReachesOneBill)
{
    enum Stage { BeforePlan, PlanOpen, Submitted };
    struct Archive {
        Stage stage;
        const char* kind;  // "fault", "sewage" or "batch"
        long long volume;
        int flag;  // sewage and batch
    };
    const struct {
        const char* name;
        std::vector<Archive> archives;
        const char* firstCredit;   // the first plan's row: volume
        const char* firstStart;    // the credit that waited when it was made
        const char* firstCharge;   // and the volume's charge
        const char* carriedAfter;  // after its submission
        const char* secondCredit;
        const char* secondStart;
        const char* carriedAtEnd;  // after the second plan's submission: volume|flag
        const char* told;          // the last archive's words
    } cases[] = {
        {"a fault's credit joins a sewage credit under its flag", {{BeforePlan, "sewage", 5, 1}, {BeforePlan, "fault", 3, 0}}, "8",
         "8", "20.00", "0", "0", "0", "0|1", ""},
        {"a sewage credit of the other flag than a fault's waits for the next plan",
         {{BeforePlan, "fault", 3, 0}, {BeforePlan, "sewage", 5, 1}}, "0", "3", "0.00", "0", "0", "0", "0|0",
         "该水表已有故障传票[KE-100002-2]的贴补水量3(不核减)等待下一个抄表计划,与本传票的贴补核减不同,请在下一个抄表计划生成以后再归档!"},
        {"a credit archived while the plan is open waits",
         {{BeforePlan, "sewage", 5, 1}, {PlanOpen, "sewage", 7, 1}}, "5", "5", "12.50", "7", "7", "7", "0|1", ""},
        {"a credit kept out by its flag ends at the plan's submission", {{BeforePlan, "sewage", 5, 0}}, "0", "5", "0.00", "0",
         "0", "0", "0|0", ""},
        {"a fault's credit kept out by the flag ends at the plan's submission", {{BeforePlan, "fault", 3, 0}}, "0", "3", "0.00",
         "0", "0", "0", "0|0", ""},
        {"the other flag while the first credit is on the open plan",
         {{BeforePlan, "sewage", 5, 1}, {PlanOpen, "sewage", 7, 0}}, "5", "5", "12.50", "7", "0", "7", "0|0", ""},
        {"the other flag once the first credit was billed",
         {{BeforePlan, "sewage", 5, 1}, {Submitted, "sewage", 7, 0}}, "5", "5", "12.50", "0", "0", "7", "0|0", ""},
        {"the other flag once a credit kept out has ended",
         {{BeforePlan, "sewage", 5, 0}, {Submitted, "sewage", 7, 1}}, "0", "5", "0.00", "0", "7", "7", "0|1", ""},
        {"the other flag while a credit kept out waits for the next plan",
         {{PlanOpen, "sewage", 5, 0}, {PlanOpen, "sewage", 7, 1}}, "0", "0", "0.00", "5", "0", "5", "0|0",
         "该水表已有传票KE-100002-2归档的排污贴补(不核减),与本传票的贴补核减不同,请在下一个抄表计划生成以后再归档!"},
        {"a batch change", {{BeforePlan, "batch", 30, 1}}, "30", "30", "75.00", "0", "0", "0", "0|1", ""},
        {"a batch change adds to a waiting credit", {{BeforePlan, "fault", 3, 0}, {PlanOpen, "batch", 30, 0}}, "0", "3", "0.00",
         "30", "0", "30", "0|0", ""},
        {"a batch change of the other flag waits", {{BeforePlan, "sewage", 5, 1}, {BeforePlan, "batch", 30, 0}}, "5", "5",
         "12.50", "0", "0", "0", "0|1", "这些用户的水表还有等待贴补的水量,与本行的贴补核减不同,没有换表!\n用户100002:水表M002等待贴补的水量5(核减)"},
        {"a batch change of the other flag while a credit kept out is on the open plan",
         {{BeforePlan, "fault", 3, 0}, {PlanOpen, "batch", 30, 1}}, "0", "3", "0.00", "30", "30", "30", "0|1", ""},
        {"a batch change of the other flag once a credit kept out has ended",
         {{BeforePlan, "fault", 3, 0}, {Submitted, "batch", 30, 1}}, "0", "3", "0.00", "0", "30", "30", "0|1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (HasFatalFailure())
            return;
        Outcome last;
        const auto archive = [&](Stage stage) {
            for (const Archive& a : c.archives) {
                if (a.stage != stage)
                    continue;
                const QByteArray kind(a.kind);
                last = kind == "fault" ? archiveFaultOf(a.volume, 5)
                       : kind == "sewage" ? archiveSewageOf(a.volume, a.flag)
                                          : applyBatchOf(a.volume, a.flag);
            }
        };
        archive(BeforePlan);
        generate(kPlan1, "9", "10");
        archive(PlanOpen);
        read(kPlan1, 20);
        const QStringList first = planRow(kPlan1, meterOf());
        ASSERT_EQ(first.size(), 6) << first.join(u' ').toStdString();
        EXPECT_EQ(first[4].toStdString(), c.firstCredit);
        EXPECT_EQ(startCredit(kPlan1), c.firstStart);
        EXPECT_EQ(first[5].toStdString(), c.firstCharge);
        settleAndSubmit(kPlan1);
        EXPECT_EQ(scalar(QStringLiteral("select 贴补水量 from K_水表示数 where 用户编号=?"), {kCustomer}).toString().toStdString(),
                  c.carriedAfter);
        archive(Submitted);
        generate(kPlan2, "11", "12");
        read(kPlan2, 30);
        EXPECT_EQ(planRow(kPlan2, meterOf()).value(4).toStdString(), c.secondCredit);
        EXPECT_EQ(startCredit(kPlan2), c.secondStart);
        settleAndSubmit(kPlan2);
        const QList<QStringList> carried = selectRows(
            conn(), QStringLiteral("select cast(贴补水量 as text) || '|' || cast(贴补核减 as text) from K_水表示数 where 用户编号=?"),
            {kCustomer});
        EXPECT_EQ(carried, (QList<QStringList>{{QString::fromUtf8(c.carriedAtEnd)}})) << carried.value(0).value(0).toStdString();
        EXPECT_EQ(last.text.toStdString(), c.told);
    }
}

// A fault archived while a plan is open: the row not yet read reads the new meter from its fitted reading;
// a row already read keeps the old meter's reading and bill, and its submission leaves the new meter's
// fitted reading carried, for one meter of the customer as for one of two. A credit archived with the
// fault waits for the next plan (the customer's credits are deducted).
TEST_P(CreditsAndMeters, FaultWhileAPlanIsOpen)
{
    const struct {
        const char* name;
        bool readFirst;
        bool secondMeter;  // the customer also has M009, carried at 300 and read 10 at the settlement
        const char* firstRow;  // the first plan's row read: meter|start|reading|volume|credit|charge
        const char* carried;   // after its submission (see carriedRows)
        const char* secondRow;
    } cases[] = {
        {"not yet read", false, false, "F2|25|45|20|0|0.00", "F2|45|3|1", "F2|45|75|30|3|7.50"},
        {"already read", true, false, "M002|100|120|20|0|0.00", "F2|5|3|1", "F2|5|35|30|3|7.50"},
        {"already read, one of two meters", true, true, "M002|100|120|20|0|0.00", "F2|5|3|1;M009|310|0|1",
         "F2|5|35|30|3|7.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (HasFatalFailure())
            return;
        if (c.secondMeter)
            addSecondMeter();
        sql(QStringLiteral("update K_水表示数 set 贴补核减=1 where 用户编号=?"), {kCustomer});
        generate(kPlan1, "9", "10");
        if (c.readFirst)
            readMeter(kPlan1, QStringLiteral("M002"), 20);
        const Outcome archived = archiveFaultOf(3, c.readFirst ? 5 : 25, QStringLiteral("M002"));
        ASSERT_TRUE(archived.done()) << archived.text.toStdString();
        if (!c.readFirst)
            readMeter(kPlan1, QStringLiteral("F2"), 20);
        EXPECT_EQ(planRow(kPlan1, QString::fromUtf8(c.firstRow).section(u'|', 0, 0)).join(u'|').toStdString(), c.firstRow);
        settleAndSubmit(kPlan1);
        EXPECT_EQ(carriedRows(), c.carried);
        generate(kPlan2, "11", "12");
        readMeter(kPlan2, QStringLiteral("F2"), 30);
        EXPECT_EQ(planRow(kPlan2, QStringLiteral("F2")).join(u'|').toStdString(), c.secondRow);
    }
}

// A batch meter change and the orders that act on a meter: a batch row whose meter has an open order is left
// out and named while the other rows go on; a meter listed in a batch not yet applied takes no such order.
TEST_P(CreditsAndMeters, BatchChangeAndOpenOrdersWaitForEachOther)
{
    const OwnerData owner{QStringLiteral("李四"), QString(), QString(), QString()};
    const auto application = [&](const QString& order, const char* kind) {
        return FaultApplication{order, kCustomer, QStringLiteral("2010-09-01"), QString::fromUtf8(kind), QStringLiteral("理由"), owner};
    };
    const struct {
        const char* business;
        std::function<Outcome(const QString& order)> apply;
    } cases[] = {
        {"故障", [&](const QString& o) { return applyFault(conn(), application(o, "水表故障")); }},
        {"销户", [&](const QString& o) { return applyClosing(conn(), application(o, "销户")); }},
        {"移表", [&](const QString& o) { return applyRelocation(conn(), application(o, "移表")); }},
        {"暂停", [&](const QString& o) { return applySuspension(conn(), application(o, "暂停")); }},
        {"暂停恢复", [&](const QString& o) {
             return applyResumption(conn(), o, kCustomer, QStringLiteral("2010-09-01"), QStringLiteral("暂停恢复"),
                                    QStringLiteral("回来"));
         }},
    };
    const auto fillBatch = [&] {
        addStockMeter(QStringLiteral("N2"), "正品");
        addStockMeter(QStringLiteral("N3"), "正品");
        EXPECT_TRUE(fillMeterChange(conn(), QStringLiteral("ZB")).done());
        sql(QStringLiteral("update P_批量换表 set 新表编号='N'||substr(用户编号, 6, 1), 新表示数=0, 老表示数=110, 贴补核减=1"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.business);
        fresh();
        if (HasFatalFailure())
            return;
        // An open order first: the batch leaves its meter out and changes the other.
        const QString order = QStringLiteral("KE-100002-2");
        ASSERT_TRUE(c.apply(order).done());
        fillBatch();
        const Outcome applied = applyMeterChange(conn());
        ASSERT_TRUE(applied.done()) << applied.text.toStdString();
        EXPECT_EQ(applied.text.toStdString(), QStringLiteral("这些用户的水表还有未完成的传票,没有换表,请在该传票完成以后再归档!\n"
                                                             "用户100002:水表M002还有未完成的%1传票%2")
                                                  .arg(QString::fromUtf8(c.business), order)
                                                  .toStdString());
        EXPECT_EQ(carriedRows(), "M002|100|0|0");
        EXPECT_EQ(carriedRows(kOther), "N3|0|10|1");
        EXPECT_EQ(meterOf(kCustomer).toStdString(), "M002");
        EXPECT_EQ(meterOf(kOther).toStdString(), "N3");
        EXPECT_EQ(count("P_批量换表", "用户编号=? and 换表状态='待换表'", {kCustomer}), 1);

        // The batch first: the order is refused naming it and the removal, and taken once the customer is removed.
        fresh();
        if (HasFatalFailure())
            return;
        fillBatch();
        const Outcome refused = c.apply(order);
        EXPECT_EQ(refused.kind, Outcome::Kind::Refused);
        EXPECT_EQ(refused.text.toStdString(), "水表M002已经列入总表ZB的批量换表,请在批量换表完成以后再申请,"
                                              "或在批量换表中用“剔除非换表用户”剔除该用户以后再申请!");
        EXPECT_EQ(count("O_F故障营业") + count("O_C销户营业") + count("O_D移表营业") + count("O_E暂停营业") + count("O_G暂停恢复"), 0);
        ASSERT_TRUE(removeMeterChangeRow(conn(), scalar(QStringLiteral("select id from P_批量换表 where 用户编号=?"), {kCustomer}),
                                         QStringLiteral("待换表"))
                        .done());
        const Outcome taken = c.apply(order);
        EXPECT_TRUE(taken.done()) << taken.text.toStdString();
    }
}

// A batch meter change while a plan is open credits the old meter's water from its latest reading: the
// carried one where its row is not read yet, the plan's where it is (that water is the plan's bill). An old
// reading below it is left out in words until the clerk corrects it. The read row keeps the old meter's
// reading and bill, its submission leaves the new meter carried, and the second plan bills the credit once.
TEST_P(CreditsAndMeters, BatchChangeCreditsFromTheLatestReading)
{
    const struct {
        const char* name;
        bool secondMeter;     // the customer also has M009, carried at 300 and read 5 above it first
        long long readFirst;  // m³ read on M002 before the batch; 0: not read
        long long oldReading;  // typed as 老表示数
        const char* told;      // the batch's words
        long long corrected;   // 老表示数 typed again after the words; 0: none
        const char* carried;   // after the batch applied
        const char* firstRow;  // the first plan's row of M002 (or of N9 where it was not read)
        const char* submitted;  // carried after the first plan's submission
        const char* secondRow;  // N9 in the second plan, read 30
        const char* atEnd;      // carried after the second plan's submission
    } cases[] = {
        {"not read", false, 0, 130, "", 0, "N9|0|30|1", "N9|0|10|10|0|0.00", "N9|10|30|1", "N9|10|40|30|30|75.00",
         "N9|40|0|1"},
        {"read", false, 20, 130, "", 0, "N9|0|10|1", "M002|100|120|20|0|0.00", "N9|0|10|1", "N9|0|30|30|10|25.00",
         "N9|30|0|1"},
        {"read, one of two meters", true, 20, 130, "", 0, "M009|300|0|0;N9|0|10|1", "M002|100|120|20|0|0.00",
         "M009|305|0|0;N9|0|10|1", "N9|0|30|30|10|25.00", "M009|315|0|0;N9|30|0|1"},
        {"read past the old reading", false, 20, 115,
         "这些用户的老表示数小于上期示数,没有换表,请核对老表示数后再归档!\n用户100002:老表示数115小于上期示数120", 130, "N9|0|10|1",
         "M002|100|120|20|0|0.00", "N9|0|10|1", "N9|0|30|30|10|25.00", "N9|30|0|1"},
    };
    const auto applyBatch = [&](long long oldReading) {
        sql(QStringLiteral("update P_批量换表 set 新表编号='N9', 新表示数=0, 老表示数=?, 贴补核减=1 where 换表状态='待换表'"),
            {oldReading});
        return applyMeterChange(conn());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (HasFatalFailure())
            return;
        if (c.secondMeter)
            addSecondMeter();
        generate(kPlan1, "9", "10");
        if (c.secondMeter)
            readMeter(kPlan1, QStringLiteral("M009"), 5);
        if (c.readFirst)
            readMeter(kPlan1, QStringLiteral("M002"), c.readFirst);
        addStockMeter(QStringLiteral("N9"), "正品");
        ASSERT_TRUE(fillMeterChange(conn(), QStringLiteral("ZB")).done());
        sql(QStringLiteral("delete from P_批量换表 where not (用户编号=? and 水表编号='M002')"), {kCustomer});
        Outcome applied = applyBatch(c.oldReading);
        ASSERT_TRUE(applied.done()) << applied.text.toStdString();
        EXPECT_EQ(applied.text.toStdString(), c.told);
        if (c.corrected) {
            EXPECT_EQ(count("P_批量换表", "换表状态='待换表'"), 1);
            EXPECT_EQ(carriedRows(), c.secondMeter ? "M002|100|0|0;M009|300|0|0" : "M002|100|0|0");
            applied = applyBatch(c.corrected);
            ASSERT_TRUE(applied.done()) << applied.text.toStdString();
            EXPECT_EQ(applied.text.toStdString(), "");
        }
        EXPECT_EQ(carriedRows(), c.carried);
        if (!c.readFirst)
            readMeter(kPlan1, QStringLiteral("N9"), 10);
        const QString firstMeter = QString::fromUtf8(c.firstRow).section(u'|', 0, 0);
        EXPECT_EQ(planRow(kPlan1, firstMeter).join(u'|').toStdString(), c.firstRow);
        settleAndSubmit(kPlan1);
        EXPECT_EQ(planRow(kPlan1, firstMeter).join(u'|').toStdString(), c.firstRow);
        EXPECT_EQ(carriedRows(), c.submitted);
        generate(kPlan2, "11", "12");
        readMeter(kPlan2, QStringLiteral("N9"), 30);
        EXPECT_EQ(planRow(kPlan2, QStringLiteral("N9")).join(u'|').toStdString(), c.secondRow);
        settleAndSubmit(kPlan2);
        EXPECT_EQ(carriedRows(), c.atEnd);
    }
}

// M002 read 100 → 120, then the batch change credited 130 − 120 = 10 m³ to N9: until the plan is submitted the
// grid and finance's correction refuse M002's reading in words naming the batch, and write nothing, while the
// other customer's row is corrected as before. The plan is settled and submitted, and the second plan bills the
// credit: the old meter's 30 m³ are billed once, 20 by the plan and 10 by the credit.
TEST_P(CreditsAndMeters, ABatchChangeHoldsTheReadingItCreditedFrom)
{
    generate(kPlan1, "9", "10");
    readMeter(kPlan1, QStringLiteral("M002"), 20);
    readMeter(kPlan1, QStringLiteral("M003"), 10, kOther);
    addStockMeter(QStringLiteral("N9"), "正品");
    ASSERT_TRUE(fillMeterChange(conn(), QStringLiteral("ZB")).done());
    sql(QStringLiteral("delete from P_批量换表 where 用户编号<>?"), {kCustomer});
    sql(QStringLiteral("update P_批量换表 set 新表编号='N9', 新表示数=0, 老表示数=130, 贴补核减=1"));
    const Outcome applied = applyMeterChange(conn());
    ASSERT_TRUE(applied.done()) << applied.text.toStdString();
    EXPECT_EQ(carriedRows(), "N9|0|10|1");

    const std::string held = reading::batchCreditedText(QStringLiteral("M002"), QStringLiteral("ZB")).toStdString();
    const reading::CustomerReadingResult grid = typeReading(QStringLiteral("M002"), 100, 125);
    EXPECT_FALSE(grid.outcome.written);
    EXPECT_EQ(grid.outcome.message.toStdString(), held);
    EXPECT_EQ(grid.stored.toLongLong(), 120);
    const Outcome settled = finance::settleMasterMeter(conn(), kPlan1, QStringLiteral("ZB"), QDate(2010, 11, 1));
    ASSERT_TRUE(settled.done()) << settled.text.toStdString();
    const Outcome corrected =
        finance::resettleCustomer(conn(), kPlan1, kCustomer, QStringLiteral("M002"), QStringLiteral("128"), QDate(2010, 11, 2));
    EXPECT_EQ(corrected.kind, Outcome::Kind::Refused);
    EXPECT_EQ(corrected.text.toStdString(), held);
    EXPECT_EQ(planRow(kPlan1, QStringLiteral("M002")).join(u'|').toStdString(), "M002|100|120|20|0|0.00");
    const Outcome other =
        finance::resettleCustomer(conn(), kPlan1, kOther, QStringLiteral("M003"), QStringLiteral("112"), QDate(2010, 11, 2));
    EXPECT_TRUE(other.done()) << other.text.toStdString();
    EXPECT_EQ(planRow(kPlan1, QStringLiteral("M003")).join(u'|').toStdString(), "M003|100|112|12|0|0.00");

    const reading::Outcome submitted = reading::submitPlan(conn(), kPlan1);
    ASSERT_TRUE(submitted.written) << submitted.message.toStdString();
    EXPECT_EQ(carriedRows(), "N9|0|10|1");
    generate(kPlan2, "11", "12");
    readMeter(kPlan2, QStringLiteral("N9"), 30);
    EXPECT_EQ(planRow(kPlan2, QStringLiteral("N9")).join(u'|').toStdString(), "N9|0|30|30|10|25.00");
}

// A plan is deleted only where deleting loses no water and bills no credit twice. A fault or batch change that
// replaced a meter after the plan read it, and an archive that changed the flag of a credit the plan billed or
// kept out, refuse the deletion in words naming the meter and the order, and the plan is then settled and
// submitted; the same businesses over a row not read, or under the same flag, leave the deletion as it was.
TEST_P(CreditsAndMeters, APlanIsDeletedOnlyWhereDeletingLosesNoWater)
{
    const QString plan = kPlan1;
    const struct {
        const char* name;
        std::function<void()> beforePlan;
        bool readFirst;  // M002 read 20 before the business
        std::function<Outcome()> business;
        std::function<QString()> refusal;  // empty: deleted
    } cases[] = {
        {"a batch change over a read row", {}, true, [&] { return applyBatchOf(30, 1); },
         [&] { return reading::replacedMeterPlanText(plan, QStringLiteral("M002"), reading::batchChangeName(QStringLiteral("ZB"))); }},
        {"a batch change over a row not read", {}, false, [&] { return applyBatchOf(30, 1); }, {}},
        {"a fault over a read row", {}, true, [&] { return archiveFaultOf(3, 5, QStringLiteral("M002")); },
         [&] {
             return reading::replacedMeterPlanText(plan, QStringLiteral("M002"), reading::faultOrderName(QStringLiteral("KE-100002-2")));
         }},
        {"a fault over a row not read", {}, false, [&] { return archiveFaultOf(3, 5, QStringLiteral("M002")); }, {}},
        {"a deducted credit beside one the plan kept out", [&] { archiveSewageOf(5, 0); }, false,
         [&] { return archiveSewageOf(4, 1); },
         [&] { return reading::creditFlagPlanText(plan, QStringLiteral("M002"), reading::sewageOrderName(QStringLiteral("KE-100002-3"))); }},
        {"a credit kept out beside one the plan billed", [&] { archiveSewageOf(5, 1); }, true,
         [&] { return archiveSewageOf(4, 0); },
         [&] { return reading::creditFlagPlanText(plan, QStringLiteral("M002"), reading::sewageOrderName(QStringLiteral("KE-100002-3"))); }},
        {"a batch change of the other flag beside a credit kept out", [&] { archiveFaultOf(3, 5); }, false,
         [&] { return applyBatchOf(30, 1); },
         [&] { return reading::creditFlagPlanText(plan, QStringLiteral("N3"), reading::batchChangeName(QStringLiteral("ZB"))); }},
        {"a credit of the same flag beside one the plan kept out", [&] { archiveSewageOf(5, 0); }, false,
         [&] { return archiveSewageOf(4, 0); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (HasFatalFailure())
            return;
        if (c.beforePlan)
            c.beforePlan();
        generate(plan, "9", "10");
        if (c.readFirst)
            readMeter(plan, QStringLiteral("M002"), 20);
        const Outcome done = c.business();
        ASSERT_TRUE(done.done()) << done.text.toStdString();
        ASSERT_EQ(done.text.toStdString(), "");
        const std::string carried = carriedRows();
        const reading::Outcome deleted = reading::deletePlan(conn(), plan);
        if (!c.refusal) {
            EXPECT_TRUE(deleted.written) << deleted.message.toStdString();
            EXPECT_EQ(count("J_抄表计划"), 0);
            continue;
        }
        EXPECT_FALSE(deleted.written);
        EXPECT_EQ(deleted.message.toStdString(), c.refusal().toStdString());
        EXPECT_EQ(count("J_抄表计划", "计划状态='录入示数'"), 1);
        EXPECT_EQ(carriedRows(), carried);
        settleAndSubmit(plan);
    }
}

}  // namespace

QUORVEL_DB_TEST(CreditsAndMeters);

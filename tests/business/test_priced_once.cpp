// Every cubic metre a meter registers is priced once, by a plan or by a survey: a survey prices from the
// meter's latest reading and asks the rollover question below it, an archive never carries a reading back,
// a plan's unread row starts from the archived reading, and a meter takes one open order at a time.
#include <gtest/gtest.h>

#include <functional>

#include "account_closing.h"
#include "business_fixture.h"
#include "desks.h"
#include "busm_window.h"
#include "message_recorder.h"
#include "meter_fault.h"
#include "meter_orders.h"
#include "new_connection.h"
#include "owner_change.h"
#include "paged_rows.h"
#include "plan_tables.h"
#include "plans.h"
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

const QString kCustomer = QStringLiteral("100002");
const QString kMeter = QStringLiteral("M002");
const QString kPlan = QStringLiteral("2010N9_2010N10");
const QString kNextPlan = QStringLiteral("2010N11_2010N12");
const QString kOther = QStringLiteral("M003");  // another customer's meter under ZB
const OwnerData kOwner{QStringLiteral("李四"), QString(), QString(), QString()};

FaultApplication application(const QString& order, const char* kind, const QString& customer = kCustomer)
{
    return {order, customer, QStringLiteral("2010-09-01"), QString::fromUtf8(kind), QStringLiteral("理由"), kOwner};
}

// Customer 100002 with meter M002 (largest reading 999) carried at 100 under master meter ZB; water 2.5 a m³,
// sewage 3 a survey, capacity 10 (0.1 a m³ at the survey), no minimum.
class PricedOnce : public BusinessTest {
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        if (HasFatalFailure())
            return;
        addPlanPlant();
        addPlanCustomer(kCustomer, QStringLiteral("李四"), kMeter);
    }

    // Each case of a table on a plant of its own.
    void fresh()
    {
        TearDown();
        SetUp();
    }

    long long carried() { return scalar(QStringLiteral("select 水表示数 from K_水表示数 where 水表编号=?"), {kMeter}).toLongLong(); }

    void generate(const QString& plan = kPlan)
    {
        reading::GenerationInput in;
        in.name = plan;
        in.date = QStringLiteral("2010-09-28");
        in.masters = {QStringLiteral("ZB")};
        in.startMonth = plan == kPlan ? QStringLiteral("9") : QStringLiteral("11");
        in.endMonth = plan == kPlan ? QStringLiteral("10") : QStringLiteral("12");
        const reading::Outcome generated = reading::generatePlan(conn(), in);
        ASSERT_TRUE(generated.written) << generated.error.toStdString() << generated.message.toStdString();
    }
    long long planColumn(const char* column)
    {
        return scalar(QStringLiteral("select %1 from %2 where 水表编号=?").arg(QString::fromUtf8(column), reading::customerTable(kPlan)),
                      {kMeter})
            .toLongLong();
    }
    // A plan row's columns as text, "" for NULL.
    QString rowOf(const QString& plan, const QString& meter, const char* columns)
    {
        const QList<QStringList> rows = selectRows(
            conn(), QStringLiteral("select %1 from %2 where 水表编号=?").arg(QString::fromUtf8(columns), reading::customerTable(plan)),
            {meter});
        return rows.isEmpty() ? QStringLiteral("no row") : rows.first().join(QLatin1Char('|'));
    }
    long long carriedOf(const QString& meter)
    {
        return scalar(QStringLiteral("select 水表示数 from K_水表示数 where 水表编号=?"), {meter}).toLongLong();
    }
    // The grid's entry of `meter`'s row (customer 100002 or 100003) from the row's own previous reading.
    reading::CustomerReadingResult readMeter(const QString& meter, long long current)
    {
        reading::CustomerReading read = planReading(0, current);
        read.customer = meter == kMeter ? kCustomer : QStringLiteral("100003");
        read.meter = meter;
        read.previous = scalar(QStringLiteral("select 上期示数 from %1 where 水表编号=?").arg(reading::customerTable(kPlan)), {meter})
                            .toLongLong();
        return reading::storeCustomerReading(conn(), read);
    }
    Outcome settle() { return finance::settleMasterMeter(conn(), kPlan, QStringLiteral("ZB"), QDate(2010, 10, 20)); }

    // The reading grid's entry of the plan row, the grid showing `previous` as the row's previous reading.
    static reading::CustomerReading planReading(long long previous, long long current)
    {
        reading::CustomerReading read;
        read.plan = kPlan;
        read.master = QStringLiteral("ZB");
        read.customer = kCustomer;
        read.meter = kMeter;
        read.previous = previous;
        read.current = current;
        read.readingText = QString::number(current);
        return read;
    }
    // The same from the row's own previous reading.
    void readPlan(long long current)
    {
        const reading::CustomerReadingResult stored =
            reading::storeCustomerReading(conn(), planReading(planColumn("上期示数"), current));
        ASSERT_TRUE(stored.outcome.written) << stored.outcome.message.toStdString() << stored.outcome.error.toStdString();
    }
    void submit()
    {
        settleReadRows(kPlan);
        const reading::Outcome submitted = reading::submitPlan(conn(), kPlan);
        ASSERT_TRUE(submitted.written) << submitted.error.toStdString();
    }

    // The survey of the relocation of M002 at `reading`.
    static RelocationSurvey relocationSurvey(const char* reading)
    {
        return {QStringLiteral("KE-100002-2"), kCustomer, QString::fromUtf8(reading), QStringLiteral("ZB"),
                QStringLiteral("B2"), QStringLiteral("8"), QStringLiteral("老张"),
                {{QStringLiteral("阀门"), "10", "1", "10"}}, QVariant()};
    }
    void applyRelocationOnce()
    {
        if (count("O_D移表营业") > 0)
            return;
        const Outcome applied = applyRelocation(conn(), application(QStringLiteral("KE-100002-2"), "移表"));
        EXPECT_TRUE(applied.done()) << applied.text.toStdString();
    }
    // A relocation of M002 applied and surveyed at `reading`; the survey's outcome.
    Outcome relocateSurvey(const char* reading, bool rollover = false, bool* question = nullptr)
    {
        applyRelocationOnce();
        RelocationSurvey s = relocationSurvey(reading);
        s.rollover = rollover;
        return surveyRelocation(conn(), s, question);
    }
    Outcome relocateToArchive()
    {
        const QString order = QStringLiteral("KE-100002-2");
        EXPECT_TRUE(payRelocation(conn(), order, "0", "10", "0").done());
        EXPECT_TRUE(buildRelocation(conn(), order, "老李").done());
        return archiveRelocation(conn(), {order, kCustomer, "同意", "好", "2010-10-02", QVariant()});
    }
    // A suspension of M002 applied and surveyed at `reading`; the survey's outcome.
    Outcome suspendSurvey(const char* reading, bool rollover = false, bool* question = nullptr)
    {
        const QString order = QStringLiteral("KE-100002-2");
        if (count("O_E暂停营业") == 0)
            EXPECT_TRUE(applySuspension(conn(), application(order, "暂停")).done());
        return surveySuspension(conn(), order, kCustomer, QString::fromUtf8(reading), "老张", QVariant(), QString(), rollover,
                                question);
    }
    Outcome suspendToArchive()
    {
        const QString order = QStringLiteral("KE-100002-2");
        EXPECT_TRUE(paySuspension(conn(), order, "1").done());
        EXPECT_TRUE(buildSuspension(conn(), order, "老李").done());
        return archiveSuspension(conn(), {order, kCustomer, "同意", "好", "2010-10-02", QVariant()});
    }
    QString relocationState()
    {
        return scalar(QStringLiteral("select 执行情况 from O_D移表营业")).toString();
    }
    QString relocationFee()
    {
        return Decimal::fromVariant(scalar(QStringLiteral("select 应缴水费 from O_D移表营业"))).rounded(2).toString(2);
    }
};

// A survey prices d = reading − 100 at 2.6 a m³ plus 3: 130 → 81.00; one below 100 is refused with the
// reading grid's rollover question, writing nothing, and, answered "是", prices 999 + reading − 100.
TEST_P(PricedOnce, SurveyBelowTheLatestReadingAsksTheRolloverQuestion)
{
    const QString question = reading::customerRolloverQuestion(QStringLiteral("李四"));
    struct Case {
        const char* business;
        std::function<Outcome(bool rollover, bool* asked)> survey;
        std::function<Outcome()> archive;
        const char* table;
        const char* reading;
        const char* fee;  // over the largest reading
    };
    const Case cases[] = {
        {"relocation", [this](bool rollover, bool* asked) { return relocateSurvey("10", rollover, asked); },
         [this] { return relocateToArchive(); }, "O_D移表营业", "10", "2366.40"},
        {"suspension", [this](bool rollover, bool* asked) { return suspendSurvey("20", rollover, asked); },
         [this] { return suspendToArchive(); }, "O_E暂停营业", "20", "2392.40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.business);
        fresh();
        if (HasFatalFailure())
            return;
        const QString table = QString::fromUtf8(c.table);
        bool asked = false;
        const Outcome refused = c.survey(false, &asked);
        EXPECT_TRUE(asked);
        EXPECT_EQ(refused.kind, Outcome::Kind::Refused);
        EXPECT_EQ(refused.text, question);
        EXPECT_EQ(count(table, "执行情况='待勘查' and 水表示数 is null and 应缴水费 is null"), 1);

        // "否" in the window: nothing more; "是": priced over the largest reading.
        messages().answerNext(false);
        EXPECT_FALSE(askRollover(c.survey));
        EXPECT_EQ(messages().texts(), QStringList{question});
        EXPECT_EQ(count(table, "执行情况='待勘查' and 水表示数 is null"), 1);
        messages().answerNext(true);
        const auto priced = askRollover(c.survey);
        ASSERT_TRUE(priced && priced->done()) << (priced ? priced->text.toStdString() : "");
        EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("select 应缴水费 from %1").arg(table))).rounded(2).toString(2),
                  QString::fromUtf8(c.fee));
        const Outcome archived = c.archive();
        ASSERT_TRUE(archived.done()) << archived.text.toStdString();
        // The meter ran over: the next plan starts from the survey's reading.
        EXPECT_EQ(carried(), QString::fromUtf8(c.reading).toLongLong());
    }
}

// A rollover survey keeps the reading it priced from (100): its archive carries the survey reading whatever
// the rates are by then, and the next plan starts there. An order surveyed before that reading was kept is
// known by its fee over today's rates, as before.
TEST_P(PricedOnce, ArchiveKnowsItsOwnRolloverWhateverTheRates)
{
    struct Case {
        const char* name;
        const char* table;
        const char* between;  // after the survey, before the archive
        long long reading;
    };
    const Case cases[] = {
        {"relocation, the price changed", "O_D移表营业", "update B_用水性质 set 水费单价=3", 10},
        {"suspension, the capacity fee changed", "O_E暂停营业", "update I_容量水费 set 容量水费=20", 20},
        {"suspension, the capacity-fee row deleted", "O_E暂停营业", "delete from I_容量水费", 20},
        {"relocation surveyed before the start was kept", "O_D移表营业", "update O_D移表营业 set 上期示数=null", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (HasFatalFailure())
            return;
        const bool relocation = QString::fromUtf8(c.table) == QStringLiteral("O_D移表营业");
        const QByteArray reading = QByteArray::number(c.reading);
        const Outcome surveyed = relocation ? relocateSurvey(reading.constData(), true) : suspendSurvey(reading.constData(), true);
        ASSERT_TRUE(surveyed.done()) << surveyed.text.toStdString();
        EXPECT_EQ(count(QString::fromUtf8(c.table), "上期示数=100"), 1);
        sql(QString::fromUtf8(c.between));
        const Outcome archived = relocation ? relocateToArchive() : suspendToArchive();
        ASSERT_TRUE(archived.done()) << archived.text.toStdString();
        EXPECT_EQ(carried(), c.reading);
        // A relocated meter's next plan starts there (a suspended one is not read).
        if (relocation) {
            generate();
            EXPECT_EQ(planColumn("上期示数"), c.reading);
        }
    }
}

// The three orders of a survey and an open plan of the meter, each m³ priced once: the plan's and the
// survey's volumes add up to the meter's advance, and the carried reading ends at the last reading.
TEST_P(PricedOnce, SurveyAndOpenPlanPriceEachCubicMetreOnce)
{
    struct Case {
        const char* order;
        std::function<void()> run;
        long long planVolume, carriedAfter;
        const char* surveyFee;
    };
    const Case cases[] = {
        // The plan read 120, then the survey at 130 prices 120 → 130; after submission 130 stays carried.
        {"plan read, survey, archive, submission",
         [this] {
             readPlan(120);
             ASSERT_TRUE(relocateSurvey("130").done());
             ASSERT_TRUE(relocateToArchive().done());
             submit();
         },
         20, 130, "29.00"},
        // While the survey that priced from the plan's 120 waits for its archive, the plan is not deleted:
        // 100 → 120 would be priced by nothing.
        {"plan read, survey, deletion refused, archive, submission",
         [this] {
             readPlan(120);
             ASSERT_TRUE(relocateSurvey("130").done());
             const reading::Outcome kept = reading::deletePlan(conn(), kPlan);
             EXPECT_FALSE(kept.written);
             EXPECT_TRUE(kept.error.isEmpty()) << kept.error.toStdString();
             EXPECT_EQ(kept.message,
                       reading::surveyedPlanText(kPlan, kMeter, QStringLiteral("移表"), QStringLiteral("KE-100002-2")));
             ASSERT_TRUE(relocateToArchive().done());
             submit();
         },
         20, 130, "29.00"},
        // A grid opened before the archive still shows 100 as the row's previous reading: a reading typed there
        // is refused and the grid is handed the stored 130; typed again from there, 130 → 140.
        {"survey, archive, stale grid refused, plan read, submission",
         [this] {
             ASSERT_TRUE(relocateSurvey("130").done());
             ASSERT_TRUE(relocateToArchive().done());
             const reading::CustomerReadingResult stale = reading::storeCustomerReading(conn(), planReading(100, 140));
             EXPECT_FALSE(stale.outcome.written);
             EXPECT_EQ(stale.outcome.message, reading::changedStartText(kCustomer, 130));
             EXPECT_EQ(stale.storedStart.toLongLong(), 130);
             EXPECT_TRUE(stale.stored.isNull());
             EXPECT_TRUE(scalar(QStringLiteral("select 本期示数 from %1").arg(reading::customerTable(kPlan))).isNull());
             readPlan(140);
             submit();
         },
         10, 140, "81.00"},
        // The survey at 130 prices 100 → 130 and is archived: the plan's unread row starts there and reads 140.
        {"survey, archive, plan read, submission",
         [this] {
             ASSERT_TRUE(relocateSurvey("130").done());
             ASSERT_TRUE(relocateToArchive().done());
             EXPECT_EQ(planColumn("上期示数"), 130);
             readPlan(140);
             submit();
         },
         10, 140, "81.00"},
        // A reading typed after the survey at 130, before its archive, would price 100 → 130 again: refused
        // naming the order, nothing stored; once archived, the plan's row starts at 130 and reads 140.
        {"survey, plan read refused, archive, plan read, submission",
         [this] {
             ASSERT_TRUE(relocateSurvey("130").done());
             reading::CustomerReading read;
             read.plan = kPlan;
             read.master = QStringLiteral("ZB");
             read.customer = kCustomer;
             read.meter = kMeter;
             read.previous = 100;
             read.current = 140;
             read.readingText = QStringLiteral("140");
             const reading::CustomerReadingResult refused = reading::storeCustomerReading(conn(), read);
             EXPECT_FALSE(refused.outcome.written);
             EXPECT_EQ(refused.outcome.message, reading::surveyedOrderText(kMeter, QStringLiteral("移表"),
                                                                           QStringLiteral("KE-100002-2")));
             EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where 本期示数 is not null")
                                  .arg(reading::customerTable(kPlan))).toInt(), 0);
             ASSERT_TRUE(relocateToArchive().done());
             EXPECT_EQ(planColumn("上期示数"), 130);
             readPlan(140);
             submit();
         },
         10, 140, "81.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        fresh();
        if (HasFatalFailure())
            return;
        generate();
        c.run();
        EXPECT_EQ(planColumn("抄表水量"), c.planVolume);
        EXPECT_EQ(relocationFee(), QString::fromUtf8(c.surveyFee));
        EXPECT_EQ(carried(), c.carriedAfter);
    }
}

// A survey and a reading of the meter at the same moment: either the reading is stored first and the survey
// prices from it (120 → 130), or the survey comes first and the reading is refused naming the order.
TEST_P(PricedOnce, ASurveyAndAReadingAtOnceNeverPriceTheSameWater)
{
    const QString refusal =
        reading::surveyedOrderText(kMeter, QStringLiteral("移表"), QStringLiteral("KE-100002-2"));
    for (int round = 0; round < raceRounds(); ++round) {
        SCOPED_TRACE(round);
        if (round > 0)
            fresh();
        if (HasFatalFailure())
            return;
        generate();
        applyRelocationOnce();
        Outcome surveyed;
        reading::CustomerReadingResult read;
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            if (desk == 0)
                surveyed = surveyRelocation(c, relocationSurvey("130"));
            else
                read = reading::storeCustomerReading(c, planReading(100, 120));
        });
        ASSERT_TRUE(surveyed.done()) << surveyed.text.toStdString();
        EXPECT_TRUE(read.outcome.error.isEmpty()) << read.outcome.error.toStdString();
        if (read.outcome.written) {
            EXPECT_EQ(planColumn("抄表水量"), 20);
            EXPECT_EQ(relocationFee(), QStringLiteral("29.00"));
        } else {
            EXPECT_EQ(read.outcome.message, refusal);
            EXPECT_TRUE(scalar(QStringLiteral("select 本期示数 from %1").arg(reading::customerTable(kPlan))).isNull());
            EXPECT_EQ(relocationFee(), QStringLiteral("81.00"));
        }
    }
}

// A meter with an open order of a business that prices, replaces, moves, suspends or resumes it takes no
// second one; the refusal names the open order.
TEST_P(PricedOnce, OneOpenOrderAMeter)
{
    struct Case {
        const char* business;
        std::function<Outcome(const QString& order)> apply;
    };
    const Case cases[] = {
        {"故障", [this](const QString& o) { return applyFault(conn(), application(o, "水表故障")); }},
        {"销户", [this](const QString& o) { return applyClosing(conn(), application(o, "销户")); }},
        {"移表", [this](const QString& o) { return applyRelocation(conn(), application(o, "移表")); }},
        {"暂停", [this](const QString& o) { return applySuspension(conn(), application(o, "暂停")); }},
    };
    for (const Case& first : cases) {
        SCOPED_TRACE(first.business);
        fresh();
        if (HasFatalFailure())
            return;
        const QString open = nextBusinessOrderNo(conn(), QStringLiteral("KE"), kCustomer).number;
        EXPECT_EQ(open, QStringLiteral("KE-100002-2"));
        ASSERT_TRUE(first.apply(open).done());
        // The next number offered passes over the one the open order carries; the same number is refused.
        const QString next = nextBusinessOrderNo(conn(), QStringLiteral("KE"), kCustomer).number;
        EXPECT_EQ(next, QStringLiteral("KE-100002-3"));
        EXPECT_EQ(applySewage(conn(), {open, kCustomer, "2010-09-01", "排污", "理由", "李四"}).text, orderNoInUseText(open));
        const QString text = openOrderText(kMeter, {1, QString::fromUtf8(first.business), open});
        for (const Case& second : cases)
            EXPECT_EQ(second.apply(next).text, text) << second.business;
        EXPECT_EQ(applyResumption(conn(), next, kCustomer, "2010-09-01", "暂停恢复", "回来").text, text);
        EXPECT_EQ(count("O_F故障营业") + count("O_C销户营业") + count("O_D移表营业") + count("O_E暂停营业") + count("O_G暂停恢复"), 1);
        // A credit prices no reading: it goes on under its own number.
        EXPECT_TRUE(applySewage(conn(), {next, kCustomer, "2010-09-01", "排污", "理由", "李四"}).done());
    }
}

// Two resumptions of one meter: the second is refused while the first is open, and only a suspended meter
// is resumed as only a meter in service is suspended.
TEST_P(PricedOnce, SuspensionTakesMetersInServiceOnly)
{
    const QString first = QStringLiteral("KE-100002-2");
    EXPECT_EQ(applicationMeters(conn(), kCustomer, MeterChoice::InService), QStringList{kMeter});
    sql(QStringLiteral("update E_水表信息 set 水表状态='暂停'"));
    sql(QStringLiteral("update G_抄表信息 set 用户状态='暂停'"));
    EXPECT_EQ(applicationMeters(conn(), kCustomer, MeterChoice::InService), QStringList());
    EXPECT_EQ(applySuspension(conn(), application(first, "暂停")).text, suspendedMeterText(kMeter));
    EXPECT_EQ(count("O_E暂停营业"), 0);
    ASSERT_TRUE(applyResumption(conn(), first, kCustomer, "2010-09-01", "暂停恢复", "回来").done());
    const QString second = nextBusinessOrderNo(conn(), QStringLiteral("KE"), kCustomer).number;
    EXPECT_EQ(second, QStringLiteral("KE-100002-3"));
    EXPECT_EQ(applyResumption(conn(), second, kCustomer, "2010-09-01", "暂停恢复", "回来").text,
              openOrderText(kMeter, {1, QStringLiteral("暂停恢复"), first}));
    EXPECT_EQ(applyResumption(conn(), first, kCustomer, "2010-09-01", "暂停恢复", "回来").text, orderNoInUseText(first));
    EXPECT_EQ(count("O_G暂停恢复"), 1);
}

// The application's number box and customer box must name the same customer.
TEST_P(PricedOnce, NumberAndCustomerBoxesNameOneCustomer)
{
    const QString order = QStringLiteral("KE-100002-2");
    const QString other = QStringLiteral("100009");
    const QString text = *orderNoCustomerProblem(order, other);
    EXPECT_EQ(text, QStringLiteral("传票号KE-100002-2和用户编号100009不是同一个用户,请检查传票号和用户编号!"));
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号) values (?, 'M009')"), {other});
    EXPECT_EQ(applyFault(conn(), application(order, "水表故障", other)).text, text);
    EXPECT_EQ(applySuspension(conn(), application(order, "暂停", other)).text, text);
    EXPECT_EQ(applySewage(conn(), {order, other, "2010-09-01", "排污", "理由", "李四"}).text, text);
    EXPECT_EQ(applyOwnerChange(conn(), {order, "2010-09-01", other, "王五", "王五", "1", "一路", "过户", "理由"}).text, text);
    EXPECT_EQ(applyResumption(conn(), order, other, "2010-09-01", "暂停恢复", "回来").text, text);
    EXPECT_EQ(count("O_F故障营业") + count("O_E暂停营业") + count("O_A排污营业") + count("O_B更名营业") + count("O_G暂停恢复"), 0);

    Application a;
    a.date = QStringLiteral("2010-09-01");
    a.orderNo = QStringLiteral("KE-100001-1");
    a.customerNo = other;
    a.owner = a.contact = a.phone = a.useType = a.customerKind = a.address = QStringLiteral("x");
    EXPECT_EQ(submitApplication(conn(), a).text, *orderNoCustomerProblem(a.orderNo, other));
    EXPECT_EQ(count("F_报装申请"), 1);
}

// A survey over a row the plan has not read holds that row, not its master meter nor the plan: settlement
// bills the other rows and leaves it unbilled, submission carries nothing for it, and the archive carries the
// survey reading. Archived while the plan is open, the row starts there and is read and settled on its own;
// the rows settled before keep their bills. M003 (customer 100003) reads 110 beside M002.
TEST_P(PricedOnce, AWaitingSurveyHoldsNeitherSettlementNorSubmission)
{
    const QString settled = QStringLiteral("本期计划的总表[ZB]下的用户水费成功结算，该总表可以出票!");
    const QString settledAgain = QStringLiteral("本期计划下的总表[ZB]已经结算成功，不可再进行结算!");
    const char* const columns = "上期示数, 本期示数, 抄表水量, 票据状态";
    struct Case {
        const char* name;
        const char* table;
        std::function<Outcome()> survey, archive;
        bool archivedWhileOpen;
        long long carriedAfterSubmission;
        const char* nextPlanStart;  // M002's row in the next plan ("no row": a suspended meter is not read)
    };
    const Case cases[] = {
        {"relocation archived after submission", "O_D移表营业", [this] { return relocateSurvey("130"); },
         [this] { return relocateToArchive(); }, false, 100, "130"},
        {"suspension archived after submission", "O_E暂停营业", [this] { return suspendSurvey("130"); },
         [this] { return suspendToArchive(); }, false, 100, "no row"},
        {"relocation archived while the plan is open", "O_D移表营业", [this] { return relocateSurvey("130"); },
         [this] { return relocateToArchive(); }, true, 140, "140"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (HasFatalFailure())
            return;
        addPlanCustomer(QStringLiteral("100003"), QStringLiteral("王五"), kOther);
        generate();
        ASSERT_TRUE(readMeter(kOther, 110).outcome.written);
        ASSERT_TRUE(c.survey().done());
        // Priced from the carried reading: no plan named.
        EXPECT_EQ(count(QString::fromUtf8(c.table), "上期示数=100 and 上期计划=''"), 1);

        const Outcome first = settle();
        ASSERT_TRUE(first.done()) << first.text.toStdString();
        EXPECT_EQ(first.text, settled);
        EXPECT_EQ(rowOf(kPlan, kMeter, columns), QStringLiteral("100|<null>|<null>|<null>"));
        EXPECT_EQ(rowOf(kPlan, kOther, columns), QStringLiteral("100|110|10|未分配"));
        EXPECT_EQ(settle().text, settledAgain);

        if (c.archivedWhileOpen) {
            ASSERT_TRUE(c.archive().done());
            EXPECT_EQ(rowOf(kPlan, kMeter, columns), QStringLiteral("130|<null>|<null>|<null>"));
            const QString other = rowOf(kPlan, kOther, "本期示数, 抄表水量, 票据状态, 本期金额, 制据日期");
            sql(QStringLiteral("update %1 set 制据日期='2010-10-19' where 水表编号=?").arg(reading::customerTable(kPlan)), {kOther});
            ASSERT_TRUE(readMeter(kMeter, 140).outcome.written);
            const Outcome late = settle();
            ASSERT_TRUE(late.done()) << late.text.toStdString();
            EXPECT_EQ(late.text, finance::lateRowsSettledText(QStringLiteral("ZB")));
            EXPECT_EQ(rowOf(kPlan, kMeter, columns), QStringLiteral("130|140|10|未分配"));
            EXPECT_EQ(rowOf(kPlan, kOther, "本期示数, 抄表水量, 票据状态, 本期金额, 制据日期"),
                      QString(other).replace(QStringLiteral("2010-10-20"), QStringLiteral("2010-10-19")));
            EXPECT_EQ(settle().text, settledAgain);
        }

        const reading::Outcome submitted = reading::submitPlan(conn(), kPlan);
        ASSERT_TRUE(submitted.written) << submitted.message.toStdString() << submitted.error.toStdString();
        EXPECT_EQ(carriedOf(kMeter), c.carriedAfterSubmission);
        EXPECT_EQ(carriedOf(kOther), 110);
        // An unbilled row is listed unpaid nowhere.
        EXPECT_EQ(count("S_E未交用户", "水表编号=?", {kMeter}), c.archivedWhileOpen ? 1 : 0);

        if (!c.archivedWhileOpen) {
            ASSERT_TRUE(c.archive().done());
            EXPECT_EQ(carriedOf(kMeter), 130);
        }
        generate(kNextPlan);
        EXPECT_EQ(rowOf(kNextPlan, kMeter, "上期示数"), QString::fromUtf8(c.nextPlanStart));
        EXPECT_EQ(rowOf(kNextPlan, kOther, "上期示数"), QStringLiteral("110"));
    }
}

// M002 read 120 and a survey at 130 priced 120 → 130 from it, paid, built and archived (carried 130): while
// the plan is open the grid, finance's correction and the plan's deletion refuse, in words naming the order,
// and write nothing; the plan is settled and submitted, keeping 130 carried, and the next plan starts there.
TEST_P(PricedOnce, AReadingAnArchivedSurveyPricedFromStaysUntilSubmission)
{
    struct Business {
        const char* name;
        const char* table;
        std::function<Outcome()> survey, archive;
        const char* nextPlanStart;
    };
    const Business businesses[] = {
        {"移表", "O_D移表营业", [this] { return relocateSurvey("130"); }, [this] { return relocateToArchive(); }, "130"},
        {"暂停", "O_E暂停营业", [this] { return suspendSurvey("130"); }, [this] { return suspendToArchive(); }, "no row"},
    };
    const QString order = QStringLiteral("KE-100002-2");
    for (const Business& b : businesses) {
        SCOPED_TRACE(b.name);
        fresh();
        if (HasFatalFailure())
            return;
        const QString business = QString::fromUtf8(b.name);
        generate();
        readPlan(120);
        ASSERT_TRUE(b.survey().done());
        EXPECT_EQ(count(QString::fromUtf8(b.table), "上期示数=120 and 上期计划=?", {kPlan}), 1);
        ASSERT_TRUE(b.archive().done());
        EXPECT_EQ(carried(), 130);
        // A later survey or batch change runs from the reading the archive carried, not the plan's.
        EXPECT_EQ(business::latestReading(conn(), kCustomer, kMeter).reading, std::optional<long long>(130));
        {
            Step step(conn().database());
            EXPECT_EQ(step.scalar(QStringLiteral("select ") +
                                  business::latestReadingSql(step, QStringLiteral("?"), QStringLiteral("?"),
                                                             QStringLiteral("-1")),
                                  {kCustomer, kMeter})
                          .toLongLong(),
                      -1);
        }

        const QString rowText = reading::archivedSurveyText(kMeter, business, order);
        struct Refusal {
            const char* step;
            std::function<QString()> run;
            QString text;
        };
        const Refusal refusals[] = {
            {"grid 125", [&] { return reading::storeCustomerReading(conn(), planReading(100, 125)).outcome.message; }, rowText},
            {"correction 128",
             [&] {
                 return finance::resettleCustomer(conn(), kPlan, kCustomer, kMeter, "128", QDate(2010, 10, 20)).text;
             },
             rowText},
            {"deletion", [&] { return reading::deletePlan(conn(), kPlan).message; },
             reading::archivedSurveyPlanText(kPlan, kMeter, business, order)},
        };
        for (const Refusal& r : refusals) {
            EXPECT_EQ(r.run(), r.text) << r.step;
            EXPECT_EQ(rowOf(kPlan, kMeter, "上期示数, 本期示数, 抄表水量, 票据状态"), QStringLiteral("100|120|20|<null>")) << r.step;
            EXPECT_EQ(carried(), 130) << r.step;
        }

        ASSERT_TRUE(settle().done());
        const reading::Outcome submitted = reading::submitPlan(conn(), kPlan);
        ASSERT_TRUE(submitted.written) << submitted.message.toStdString();
        EXPECT_EQ(carried(), 130);
        generate(kNextPlan);
        EXPECT_EQ(rowOf(kNextPlan, kMeter, "上期示数"), QString::fromUtf8(b.nextPlanStart));
    }
}

// Submission keeps the carried reading an archive wrote after the plan's reading, by the plan the survey
// priced from: a rollover survey (99995 read, surveyed at 10 with "是": 14 m³) keeps 10, and the next plan
// starts there. An order surveyed before the plan was kept is known by the numbers, as before.
TEST_P(PricedOnce, SubmissionKeepsTheReadingAnArchivedSurveyCarried)
{
    struct Case {
        const char* name;
        long long carriedBefore, planReading;
        std::function<Outcome()> survey, archive;
        const char* table;
        bool forgetPlan;  // the order as one surveyed before it kept its plan
        const char* fee;
        long long carriedAfter;
        const char* nextPlanStart;
    };
    const Case cases[] = {
        {"relocation rolled over", 99980, 99995, [this] { return relocateSurvey("10", true); },
         [this] { return relocateToArchive(); }, "O_D移表营业", false, "39.40", 10, "10"},
        {"suspension rolled over", 99980, 99995, [this] { return suspendSurvey("10", true); },
         [this] { return suspendToArchive(); }, "O_E暂停营业", false, "39.40", 10, "no row"},
        {"relocation surveyed before the plan was kept", 100, 120, [this] { return relocateSurvey("130"); },
         [this] { return relocateToArchive(); }, "O_D移表营业", true, "29.00", 130, "130"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (HasFatalFailure())
            return;
        const QString table = QString::fromUtf8(c.table);
        sql(QStringLiteral("update E_水表信息 set 最大示数=99999 where 水表编号=?"), {kMeter});
        sql(QStringLiteral("update K_水表示数 set 水表示数=? where 水表编号=?"), {c.carriedBefore, kMeter});
        generate();
        readPlan(c.planReading);
        ASSERT_TRUE(c.survey().done());
        EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("select 应缴水费 from %1").arg(table))).rounded(2).toString(2),
                  QString::fromUtf8(c.fee));
        if (c.forgetPlan)
            sql(QStringLiteral("update %1 set 上期计划=null").arg(table));
        ASSERT_TRUE(c.archive().done());
        EXPECT_EQ(carried(), c.carriedAfter);
        ASSERT_TRUE(settle().done());
        const reading::Outcome submitted = reading::submitPlan(conn(), kPlan);
        ASSERT_TRUE(submitted.written) << submitted.message.toStdString();
        EXPECT_EQ(carried(), c.carriedAfter);
        EXPECT_EQ(rowOf(kPlan, kMeter, "本期示数"), QString::number(c.planReading));
        generate(kNextPlan);
        EXPECT_EQ(rowOf(kNextPlan, kMeter, "上期示数"), QString::fromUtf8(c.nextPlanStart));
    }
}

}  // namespace

QUORVEL_DB_TEST(PricedOnce);

/*
 * Tests the reading module in two layers. First, computeCharges is checked in memory: item
 * arithmetic, rounding to two places and meter rollover. Then storeCustomerReading,
 * storeMasterReading, computeMasterStatistics and releaseMaster are run against a database, with
 * tables and rows built by test::ReadingTest plus generate(). Most database cases use customer
 * 100001 on meter S001 and master meter M1 (meter Z001). The released-master list is the plan
 * row's 加锁总表 column, a run of names each ending in '&'. The race tests run several desks at once,
 * each on its own connection, through test::runDesks, and repeat this test::raceRounds() times.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QSqlQuery>

#include "readings.h"
#include "desks.h"
#include "reading_fixture.h"

using namespace quorvel;
using namespace quorvel::reading;
using quorvel::test::kPlan;
using quorvel::test::kTableA;
using quorvel::test::kTableB;

namespace {
// Converts to std::string so that EXPECT_EQ can compare with, and print, plain narrow literals.
std::string s(const QString& text) { return text.toStdString(); }
// Formats a Decimal with exactly two places, so "24" shows as "24.00" and zero shows as "0.00".
std::string money(const Decimal& d) { return d.toString(2).toStdString(); }
// Dereferences the parse result without a check, so every literal passed here must be a valid
// decimal.
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }
}  // namespace

// Every amount that lands on a half cent must round away from zero. A value just below the half,
// such as 0.3349, must round down.
TEST(ChargeItems, RoundHalfAwayFromZeroToTwoPlaces) {
    // Volume is 0 in each case, so the sewage item depends only on price × sewageRate × month
    // count. The trailing comments give the unrounded product.
    struct Case {
        const char* price;
        const char* sewageRate;
        int startMonth, endMonth;
        const char* sewage;
    };
    const Case cases[] = {
        {"1.1", "0.75", 3, 3, "0.83"},   // 0.825
        {"1.15", "0.5", 1, 3, "1.73"},   // 3 × 1.15 × 0.5 = 1.725
        {"1.15", "0.5", 12, 1, "1.15"},  // two months
        {"2.5", "0.8", 1, 12, "24.00"},
        {"0.335", "1", 3, 3, "0.34"},    // 0.335
        {"0.3349", "1", 3, 3, "0.33"},
    };
    // A fresh ChargeRates per case, so no rate leaks from one case into the next. The streamed
    // price and rate name the failing case.
    for (const Case& c : cases) {
        ChargeRates r;
        r.price = dec(c.price);
        r.sewageRate = dec(c.sewageRate);
        r.startMonth = c.startMonth;
        r.endMonth = c.endMonth;
        EXPECT_EQ(money(computeCharges(0, 0, 0, false, r).sewage), c.sewage) << c.price << " " << c.sewageRate;
    }
    // Water rounding is checked with volume 3 (previous 0, current 3): 3 × 0.275 = 0.825 rounds to
    // 0.83, and 3 × 0.575 = 1.725 rounds to 1.73.
    ChargeRates r;
    r.price = dec("0.275");
    EXPECT_EQ(money(computeCharges(0, 3, 0, false, r).water), "0.83");  // 0.825
    r.price = dec("0.575");
    EXPECT_EQ(money(computeCharges(0, 3, 0, false, r).water), "1.73");  // 1.725
}

// Traces each item for volume 15 over months 3 to 4, which counts as two months.
TEST(ChargeItems, VolumeAndMonths) {
    ChargeRates r;
    r.price = dec("2.5");
    r.capacityFee = dec("3");
    r.resourceRate = dec("0.2");
    r.minimum = 5;
    r.sewageRate = dec("0.8");
    r.startMonth = 3;
    r.endMonth = 4;
    // Expected: water 15 × 2.5 = 37.50; capacity 3 × 2 months = 6.00; resource 15 × 0.2 = 3.00;
    // minimum 5 × 2.5 × 2 months = 25.00; sewage 2.5 × 0.8 × 2 months = 4.00. Subsidy is 0 because
    // the subsidy argument is 0.
    const ChargeItems a = computeCharges(120, 135, 0, false, r);
    EXPECT_EQ(a.volume, 15);
    EXPECT_EQ(money(a.water), "37.50");
    EXPECT_EQ(money(a.capacity), "6.00");
    EXPECT_EQ(money(a.resource), "3.00");
    EXPECT_EQ(money(a.minimum), "25.00");
    EXPECT_EQ(money(a.sewage), "4.00");
    EXPECT_EQ(money(a.subsidy), "0.00");
    r.maxReading = 99999;
    // On rollover the volume is maxReading − previous + current: 99999 − 99990 + 5 = 14.
    EXPECT_EQ(computeCharges(99990, 5, 0, true, r).volume, 14);
    // No rates at all: the volume stands, every item is 0.
    const ChargeItems none = computeCharges(120, 135, 10, false, ChargeRates{});
    EXPECT_EQ(none.volume, 15);
    for (const Decimal& d : {none.water, none.subsidy, none.capacity, none.resource, none.minimum, none.sewage})
        EXPECT_TRUE(d.isZero());
}

// Database fixture for single-customer readings on customer 100001 under master M1.
class CustomerReadings : public test::ReadingTest {
protected:
    void SetUp() override {
        ReadingTest::SetUp();
        // Skips generate() when the base setup already failed fatally, so no queries run on a
        // half-built database.
        if (HasFatalFailure()) return;
        generate();
    }
    // readingText mirrors current, so these readings pass the text checks. Tests that probe bad
    // input replace readingText afterwards.
    CustomerReading reading(long long previous, long long current, long long subsidy) {
        CustomerReading in;
        in.plan = kPlan;
        in.master = QStringLiteral("M1");
        in.customer = QStringLiteral("100001");
        in.meter = QStringLiteral("S001");
        in.readingText = QString::number(current);
        in.previous = previous;
        in.current = current;
        in.subsidy = subsidy;
        return in;
    }
    // Column order matters. Index 0 is the current reading and 1 is the volume. Indexes 2 to 7 are
    // the six money items that the tests compare by position: water, subsidy, capacity, resource,
    // minimum, sewage. Each call runs a fresh query and expects the row to exist.
    QSqlQuery row() {
        QSqlQuery q = sql(QStringLiteral("select 本期示数,抄表水量,抄表水费,贴补水费,容量水费,水资源费,最小需量,排污水费 "
                                         "from %1 where 用户编号 = '100001'")
                              .arg(kTableA));
        EXPECT_TRUE(q.next());
        return q;
    }
};

TEST_P(CustomerReadings, StoresTheVolumeAndTheChargeItems) {
    const CustomerReadingResult result = storeCustomerReading(conn(), reading(120, 135, 10));
    ASSERT_TRUE(result.outcome.written) << s(result.outcome.error);
    QSqlQuery q = row();
    EXPECT_EQ(q.value(0).toInt(), 135);
    EXPECT_EQ(q.value(1).toInt(), 15);
    // Subsidy 10 × price 2.5 = 25.00. Capacity 6.00 matches the capacity-fee rate 3 for A居民/LXS-15
    // over two months. The other figures follow the rates set up by the fixture.
    const char* expected[] = {"37.50", "25.00", "6.00", "5.00", "25.00", "4.00"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(money(Decimal::fromVariant(q.value(2 + i))), expected[i]) << i;
    EXPECT_EQ(money(result.items.water), "37.50");

    // The same reading again rewrites the same values.
    ASSERT_TRUE(storeCustomerReading(conn(), reading(120, 135, 10)).outcome.written);
    // The sum over the whole table stays 37.50, so storing the same reading again rewrites the row
    // rather than adding to it.
    EXPECT_EQ(money(amount(QStringLiteral("select sum(抄表水费) from %1").arg(kTableA))), "37.50");
}

TEST_P(CustomerReadings, RolloverAddsTheLargestReading) {
    // The table row's previous reading is set to match the 99990 passed in, so the stored volume
    // is 99999 − 99990 + 5 = 14.
    sql(QStringLiteral("update %1 set 上期示数 = 99990 where 用户编号 = '100001'").arg(kTableA));
    CustomerReading in = reading(99990, 5, 0);
    in.rollover = true;
    ASSERT_TRUE(storeCustomerReading(conn(), in).outcome.written);
    EXPECT_EQ(row().value(1).toInt(), 14);
}

// The use type prices the water whatever the capacity fees hold: without a capacity-fee row for the meter's
// model (or without the meter in the stock) only the capacity fee is 0.
TEST_P(CustomerReadings, AMissingCapacityFeeRowCostsOnlyTheCapacityFee) {
    // Each case changes one thing about the capacity fee or the meter. Water, subsidy, resource,
    // minimum and sewage must stay as in the baseline; only the capacity column varies.
    const struct {
        const char* name;
        const char* change;
        const char* capacity;
    } cases[] = {
        {"a capacity-fee row", "", "6.00"},
        {"none for the use type", "delete from I_容量水费 where 用水性质 = 'A居民'", "0.00"},
        {"only another model's", "update I_容量水费 set 水表型号 = 'LXS-20' where 用水性质 = 'A居民'", "0.00"},
        {"a meter the stock does not know", "delete from E_水表信息 where 水表编号 = 'S001'", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty change string is the baseline case and runs no SQL.
        if (*c.change) sql(QString::fromUtf8(c.change));
        ASSERT_TRUE(storeCustomerReading(conn(), reading(120, 135, 10)).outcome.written);
        QSqlQuery q = row();
        EXPECT_EQ(q.value(1).toInt(), 15);
        const std::string expected[] = {"37.50", "25.00", c.capacity, "5.00", "25.00", "4.00"};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(money(Decimal::fromVariant(q.value(2 + i))), expected[i]) << i;
        // Puts the capacity-fee rows and meter S001 back as the baseline after every case, so each
        // mutation starts from the same data. The first case's 6.00 relies on this baseline.
        sql(QStringLiteral("delete from I_容量水费"));
        sql(QStringLiteral("delete from E_水表信息 where 水表编号 = 'S001'"));
        sql(QStringLiteral("insert into I_容量水费 (用水性质,水表型号,容量水费) values ('A居民','LXS-15',3), ('B商业','LXS-20',5)"));
        sql(QStringLiteral("insert into E_水表信息 (水表编号,规格型号,水表状态,最大示数) values ('S001','LXS-15','在用',99999)"));
    }
}

// A settled row (票据状态 set) keeps what it was billed; an unsettled one takes the reading.
TEST_P(CustomerReadings, ASettledRowKeepsItsReadingAndItems) {
    // The three non-empty states mark a billed row and must refuse the reading. NULL and the empty
    // string count as unsettled.
    const struct {
        const char* state;  // nullptr: NULL
        bool written;
    } cases[] = {{"未分配", false}, {"未打印", false}, {"已打印", false}, {nullptr, true}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state ? c.state : "NULL");
        // Presets the row to reading 130, volume 10, water 25 and capacity 6, so a refusal can be
        // told apart from a rewrite.
        sql(QStringLiteral("update %1 set 本期示数 = 130, 抄表水量 = 10, 抄表水费 = 25, 容量水费 = 6, 票据状态 = ? "
                           "where 用户编号 = '100001'").arg(kTableA),
            {c.state ? QVariant(QString::fromUtf8(c.state)) : QVariant(QMetaType(QMetaType::QString))});
        const CustomerReadingResult result = storeCustomerReading(conn(), reading(120, 200, 10));
        EXPECT_EQ(result.outcome.written, c.written);
        QSqlQuery q = row();
        // Written case: 200 − 120 = 80.
        if (c.written) {
            EXPECT_EQ(q.value(0).toInt(), 200);
            EXPECT_EQ(q.value(1).toInt(), 80);
            continue;
        }
        // A refusal here is reported through settled, a message and the stored reading (130), with
        // no error text. The row keeps every preset value.
        EXPECT_TRUE(result.settled);
        EXPECT_TRUE(result.outcome.error.isEmpty()) << s(result.outcome.error);
        EXPECT_EQ(s(result.outcome.message), "用户[100001]的水费已经结算,请在财务管理中修改本期示数!");
        EXPECT_EQ(result.stored.toInt(), 130);
        EXPECT_EQ(q.value(0).toInt(), 130);
        EXPECT_EQ(q.value(1).toInt(), 10);
        EXPECT_EQ(money(Decimal::fromVariant(q.value(2))), "25.00");
        EXPECT_EQ(money(Decimal::fromVariant(q.value(4))), "6.00");
        // Nor as a rollover.
        CustomerReading rollover = reading(120, 5, 10);
        rollover.rollover = true;
        EXPECT_FALSE(storeCustomerReading(conn(), rollover).outcome.written);
        EXPECT_EQ(row().value(0).toInt(), 130);
    }
}

TEST_P(CustomerReadings, AReleasedMasterMeterTakesNoReading) {
    // 'M12&' holds "M1" only as a prefix, so M1 is not released and the reading must be written.
    // Entries match whole, up to the '&'.
    sql(QStringLiteral("update J_抄表计划 set 加锁总表 = 'M12&'"));
    EXPECT_TRUE(storeCustomerReading(conn(), reading(120, 135, 10)).outcome.written);
    sql(QStringLiteral("update %1 set 本期示数 = NULL").arg(kTableA));
    // Now M1& is a full entry: the reading is refused and the column, cleared just before, stays
    // NULL.
    sql(QStringLiteral("update J_抄表计划 set 加锁总表 = 'M12&M1&'"));
    const CustomerReadingResult locked = storeCustomerReading(conn(), reading(120, 136, 10));
    EXPECT_FALSE(locked.outcome.written);
    EXPECT_EQ(s(locked.outcome.message), "该总表已经提交出票,该总表不可做任何数据改动！");
    EXPECT_TRUE(row().value(0).isNull());
}

// A plan another desk submitted or deleted since the window listed it: every step of the reading window on
// it is refused in words, and nothing is written.
TEST_P(CustomerReadings, APlanSubmittedOrDeletedTakesNothing) {
    // A master reading that would be valid on an open plan, so any refusal comes only from the
    // plan's state.
    MasterReading master;
    master.plan = kPlan;
    master.master = QStringLiteral("M1");
    master.meter = QStringLiteral("Z001");
    master.readingText = QStringLiteral("1200");
    master.previous = 1000;
    master.current = 1200;
    const struct {
        const char* name;
        std::function<Outcome()> step;
    } steps[] = {
        {"customer reading", [&] { return storeCustomerReading(conn(), reading(120, 135, 10)).outcome; }},
        {"master reading", [&] { return storeMasterReading(conn(), master); }},
        {"statistics", [&] { return computeMasterStatistics(conn(), kPlan); }},
        {"release", [&] { return releaseMaster(conn(), kPlan, QStringLiteral("M1")); }},
    };
    // Counts every trace a step could leave: current readings in both plan tables, a nonzero 收费户数,
    // or any released-master text. Zero means nothing was written.
    const auto written = [&] {
        return scalar(QStringLiteral("select count(*) from %1 where 本期示数 is not null").arg(kTableA)).toInt() +
               scalar(QStringLiteral("select count(*) from %1 where 本期示数 is not null or 收费户数 <> 0").arg(kTableB)).toInt() +
               scalar(QStringLiteral("select count(*) from J_抄表计划 where 加锁总表 is not null and 加锁总表 <> ''")).toInt();
    };
    // The submitted pass runs first. The deleted pass then removes the plan row, so closedPlanText
    // gets the matching flag each time.
    for (const bool submitted : {true, false}) {
        if (submitted)
            sql(QStringLiteral("update J_抄表计划 set 计划状态 = '完成'"));
        else
            sql(QStringLiteral("delete from J_抄表计划"));
        for (const auto& step : steps) {
            const Outcome out = step.step();
            EXPECT_FALSE(out.written) << step.name;
            EXPECT_TRUE(out.error.isEmpty()) << step.name << s(out.error);
            EXPECT_EQ(s(out.message), s(closedPlanText(kPlan, submitted))) << step.name;
        }
        EXPECT_EQ(written(), 0);
    }
}

namespace {

// What a careless or hostile clerk types, and the refusal each gets; nothing is stored.
struct BadReading {
    const char* text;
    const char* message;
};
// Each text gets the exact refusal the clerk sees. Digit strings too long for any integer are
// reported as above the meter's largest reading, not as non-integers.
const BadReading kBadReadings[] = {
    {"'", "本期示数必须是整数！"},
    {"'; drop table J_抄表计划;--", "本期示数必须是整数！"},
    {"abc", "本期示数必须是整数！"},
    {"-5", "本期示数不能小于0！"},
    {"1e308", "本期示数必须是整数！"},
    {"99999999999999999999999999999999999999", "本期示数不能大于水表的最大示数99999！"},
    {"100000", "本期示数不能大于水表的最大示数99999！"},
    {"12.345", "本期示数必须是整数！"},
    {"１２３", "本期示数必须是整数！"},
    {"1,000", "本期示数必须是整数！"},
    {"+7", "本期示数必须是整数！"},
    {"", "本期示数必须是整数！"},
    {"   ", "本期示数必须是整数！"},
};

}  // namespace

TEST_P(CustomerReadings, RefusesReadingsThatAreNoMeterReading) {
    for (const BadReading& bad : kBadReadings) {
        // current is 0 and only readingText carries the bad input, so the checks must work on the
        // text, not on the numeric field.
        CustomerReading in = reading(120, 0, 10);
        in.readingText = QString::fromUtf8(bad.text);
        in.rollover = true;  // even a clerk who answered the rollover question is refused
        const CustomerReadingResult result = storeCustomerReading(conn(), in);
        EXPECT_FALSE(result.outcome.written) << bad.text;
        EXPECT_TRUE(result.outcome.error.isEmpty()) << bad.text << s(result.outcome.error);
        EXPECT_EQ(s(result.outcome.message), bad.message) << bad.text;
        EXPECT_EQ(s(result.outcome.caption), "提示");
    }
    QSqlQuery q = row();
    EXPECT_TRUE(q.value(0).isNull());
    EXPECT_TRUE(q.value(1).isNull());
    EXPECT_TRUE(q.value(2).isNull());
    // The plan table still has its one row, so no input text ran as SQL.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt(), 1);

    // The largest reading itself and 0 are readings.
    ASSERT_TRUE(storeCustomerReading(conn(), reading(120, 99999, 10)).outcome.written);
    EXPECT_EQ(row().value(1).toInt(), 99879);
    // 0 with rollover is a reading too: 99999 − 120 + 0 = 99879, the same volume as before.
    CustomerReading zero = reading(120, 0, 10);
    zero.rollover = true;
    ASSERT_TRUE(storeCustomerReading(conn(), zero).outcome.written);
    EXPECT_EQ(row().value(1).toInt(), 99879);
}

// Database fixture for master meter Z001 of M1. The reading helper takes the rollover flag
// directly.
class MasterReadings : public test::ReadingTest {
protected:
    void SetUp() override {
        ReadingTest::SetUp();
        if (HasFatalFailure()) return;
        generate();
    }
    MasterReading reading(long long previous, long long current, long long subsidy, bool rollover = false) {
        MasterReading in;
        in.plan = kPlan;
        in.master = QStringLiteral("M1");
        in.meter = QStringLiteral("Z001");
        in.readingText = QString::number(current);
        in.previous = previous;
        in.current = current;
        in.subsidy = subsidy;
        in.rollover = rollover;
        return in;
    }
};

// Supply is the master's volume plus subsidy: 1200 − 1000 + 50 = 250. Loss is a percentage of
// supply: (250 − 200) / 250 × 100 = 20.00.
TEST_P(MasterReadings, StoresSupplyAndLoss) {
    sql(QStringLiteral("update %1 set 实收水量 = 200").arg(kTableB));
    long long supply = 0;
    // The optional out-parameter receives the computed supply.
    ASSERT_TRUE(storeMasterReading(conn(), reading(1000, 1200, 50), &supply).written);
    EXPECT_EQ(supply, 250);
    QSqlQuery q = sql(QStringLiteral("select 本期示数,供水总量,本期水损 from %1").arg(kTableB));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1200);
    EXPECT_EQ(q.value(1).toInt(), 250);
    EXPECT_EQ(money(Decimal::fromVariant(q.value(2))), "20.00");

    // 1/3 of the supply lost: rounded to two places.
    sql(QStringLiteral("update %1 set 实收水量 = 2").arg(kTableB));
    // Supply 3 against 2 collected: (3 − 2) / 3 × 100 = 33.333… rounds to 33.33.
    ASSERT_TRUE(storeMasterReading(conn(), reading(0, 3, 0)).written);
    EXPECT_EQ(money(amount(QStringLiteral("select 本期水损 from %1").arg(kTableB))), "33.33");
}

TEST_P(MasterReadings, RolloverAndZeroSupply) {
    long long supply = 0;
    // 99999 − 99990 + 30 = 39, plus subsidy 0.
    ASSERT_TRUE(storeMasterReading(conn(), reading(99990, 30, 0, true), &supply).written);
    EXPECT_EQ(supply, 39);
    EXPECT_EQ(scalar(QStringLiteral("select 供水总量 from %1").arg(kTableB)).toInt(), 39);

    // Zero supply (1000 → 1000) still stores the reading and sets supply to 0. The loss keeps its
    // preset 12.5 instead of being divided by zero.
    sql(QStringLiteral("update %1 set 本期水损 = 12.5").arg(kTableB));
    ASSERT_TRUE(storeMasterReading(conn(), reading(1000, 1000, 0), &supply).written);
    EXPECT_EQ(supply, 0);
    EXPECT_EQ(scalar(QStringLiteral("select 本期示数 from %1").arg(kTableB)).toInt(), 1000);
    EXPECT_EQ(money(amount(QStringLiteral("select 本期水损 from %1").arg(kTableB))), "12.50");
}

TEST_P(MasterReadings, RefusesReadingsThatAreNoMeterReading) {
    sql(QStringLiteral("update %1 set 实收水量 = 200").arg(kTableB));
    for (const BadReading& bad : kBadReadings) {
        // previous 1000 with rollover set, so only the text checks can refuse.
        MasterReading in = reading(1000, 0, 50, true);
        in.readingText = QString::fromUtf8(bad.text);
        const Outcome out = storeMasterReading(conn(), in);
        EXPECT_FALSE(out.written) << bad.text;
        EXPECT_TRUE(out.error.isEmpty()) << bad.text << s(out.error);
        EXPECT_EQ(s(out.message), bad.message) << bad.text;
    }
    QSqlQuery q = sql(QStringLiteral("select 本期示数,供水总量,本期水损 from %1").arg(kTableB));
    ASSERT_TRUE(q.next());
    // Nothing was stored: the current reading stays NULL, supply 0 and loss zero.
    EXPECT_TRUE(q.value(0).isNull());
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_TRUE(Decimal::fromVariant(q.value(2)).isZero());
}

// Extends M1 to three read customers: 100001 (A居民, volume 15, subsidy 10), 100004 (B商业 on an
// LXS-20 meter, volume 8) and 100005 (A居民, 40 → 40, volume 0). The statistics tests sum these.
class MasterStatistics : public test::ReadingTest {
protected:
    void SetUp() override {
        ReadingTest::SetUp();
        if (HasFatalFailure()) return;
        // A second customer of M1, of the other use type; and a third read with no volume.
        sql(QStringLiteral("insert into E_水表信息 (水表编号,规格型号,水表状态,最大示数) values "
                           "('S004','LXS-20','在用',99999), ('S005','LXS-15','在用',99999)"));
        sql(QStringLiteral("insert into H_用户信息 (用户编号,户主姓名) values ('100004','李一'), ('100005','李二')"));
        sql(QStringLiteral("insert into G_抄表信息 (用户编号,水表编号,用水性质,最小需量,总表名称,所属账本,本组序号,用户状态) "
                           "values ('100004','S004','B商业',0,'M1','2',1,'正常'), ('100005','S005','A居民',0,'M1','2',2,'正常')"));
        // Previous readings 0 and 40 match the previous values passed to read() below.
        sql(QStringLiteral("insert into K_水表示数 (用户编号,水表编号,水表示数,累积欠费,贴补水量,贴补核减) values "
                           "('100004','S004',0,0,0,1), ('100005','S005',40,0,0,1)"));
        generate();
        // The readings are stored before any statistics test body runs. A failure inside read()
        // aborts only that helper, not SetUp.
        read(QStringLiteral("100001"), 120, 135, 10);
        read(QStringLiteral("100004"), 0, 8, 0);
        read(QStringLiteral("100005"), 40, 40, 0);
    }
    void read(const QString& customer, long long previous, long long current, long long subsidy) {
        CustomerReading in;
        in.plan = kPlan;
        in.master = QStringLiteral("M1");
        in.customer = customer;
        // Builds the meter number from the customer's last three digits: 100004 → S004.
        in.meter = QStringLiteral("S") + customer.right(3);
        in.readingText = QString::number(current);
        in.previous = previous;
        in.current = current;
        in.subsidy = subsidy;
        ASSERT_TRUE(storeCustomerReading(conn(), in).outcome.written);
    }
    QSqlQuery masterRow() {
        QSqlQuery q = sql(QStringLiteral("select * from %1 where 总表名称 = 'M1'").arg(kTableB));
        EXPECT_TRUE(q.next());
        return q;
    }
};

TEST_P(MasterStatistics, SumsPerMasterAndUseType) {
    const Outcome out = computeMasterStatistics(conn(), kPlan);
    ASSERT_TRUE(out.written) << s(out.error);
    QSqlQuery b = masterRow();
    const auto whole = [&](const char* c) { return b.value(QString::fromUtf8(c)).toInt(); };
    const auto cash = [&](const char* c) { return money(Decimal::fromVariant(b.value(QString::fromUtf8(c)))); };
    // A居民: 15 + 0; water 15 × 2.5 = 37.50. B商业: 8 at 4 per unit = 32.00.
    EXPECT_EQ(whole("A居民"), 15);
    EXPECT_EQ(cash("A居民水费"), "37.50");
    EXPECT_EQ(whole("B商业"), 8);
    EXPECT_EQ(cash("B商业水费"), "32.00");
    EXPECT_EQ(whole("实收水量"), 23);
    EXPECT_EQ(whole("收费水量"), 23);
    EXPECT_EQ(whole("户贴补水"), 10);
    // Counts all three read customers, including the one with volume 0.
    EXPECT_EQ(whole("收费户数"), 3);  // the reading without volume counts here
    EXPECT_EQ(whole("贴补水量"), 50);
    // Capacity: 3×2 + 5×2 + 3×2 (volume 0 counts); sewage: 2.5×0.8×2 + 4×1×2 (volume 0 does not).
    EXPECT_EQ(cash("容量水费"), "22.00");
    EXPECT_EQ(cash("排污水费"), "12.00");
    // Water total 37.50 + 32.00 = 69.50. The collected amount adds capacity and sewage: 69.50 +
    // 22.00 + 12.00 = 103.50.
    EXPECT_EQ(cash("水费金额"), "69.50");
    EXPECT_EQ(cash("实收金额"), "103.50");
    EXPECT_TRUE(b.value(QStringLiteral("供水总量")).toInt() == 0);
    EXPECT_TRUE(b.value(QStringLiteral("水资源费")).isNull());

    // Repeating the step gives the same figures.
    ASSERT_TRUE(computeMasterStatistics(conn(), kPlan).written);
    EXPECT_EQ(money(Decimal::fromVariant(masterRow().value(QStringLiteral("实收金额")))), "103.50");
}

TEST_P(MasterStatistics, EachMasterMeterGetsTheVolumesOfItsOwnTypes) {
    // A second master meter whose customers of both types are read; its sums must not mix with M1's.
    sql(QStringLiteral("insert into %1 (水表编号, 总表名称, 总表别名) values ('Z003', 'M2', 'M2A')").arg(kTableB));
    // M2 and its four customers are inserted directly into the plan tables, bypassing
    // storeCustomerReading, so only the statistics step touches them.
    sql(QStringLiteral("insert into G_抄表信息 (用户编号,水表编号,用水性质,总表名称) values ('200001','T001','A居民','M2'), "
                       "('200002','T002','B商业','M2'), ('200003','T003','A居民','M2'), ('200004','T004','B商业','M2')"));
    sql(QStringLiteral("insert into %1 (用户编号, 水表编号, 所属总表, 抄表水量, 本期示数) values "
                       "('200001','T001','M2',7,7), ('200002','T002','M2',9,9), ('200003','T003','M2',5,5), "
                       "('200004','T004','M2',0,0)")
            .arg(kTableA));
    ASSERT_TRUE(computeMasterStatistics(conn(), kPlan).written);
    const struct {
        const char* master;
        int households, business, total;
        const char* charge;
    } expected[] = {{"M1", 15, 8, 23, "69.50"}, {"M2", 12, 9, 21, "66.00"}};
    for (const auto& e : expected) {
        QSqlQuery b = sql(QStringLiteral("select * from %1 where 总表名称 = ?").arg(kTableB), {QString::fromUtf8(e.master)});
        ASSERT_TRUE(b.next()) << e.master;
        EXPECT_EQ(b.value(QStringLiteral("A居民")).toInt(), e.households) << e.master;
        EXPECT_EQ(b.value(QStringLiteral("B商业")).toInt(), e.business) << e.master;
        EXPECT_EQ(b.value(QStringLiteral("实收水量")).toInt(), e.total) << e.master;
        EXPECT_EQ(money(Decimal::fromVariant(b.value(QStringLiteral("水费金额")))), e.charge) << e.master;
    }
}

TEST_P(MasterStatistics, ATypeWithoutColumnsInThePlanIsLeftOut) {
    // Renames the business type in both the type table and the customer rows, so customer 100004
    // belongs to a type for which the plan table has no columns.
    sql(QStringLiteral("update B_用水性质 set 用水性质 = 'C商业' where 用水性质 = 'B商业'"));
    sql(QStringLiteral("update G_抄表信息 set 用水性质 = 'C商业' where 用水性质 = 'B商业'"));
    sql(QStringLiteral("update D_总表信息 set 是否核减 = 0"));
    const Outcome out = computeMasterStatistics(conn(), kPlan);
    ASSERT_TRUE(out.written) << s(out.error);
    QSqlQuery b = masterRow();
    EXPECT_EQ(b.value(QStringLiteral("A居民")).toInt(), 15);
    EXPECT_EQ(b.value(QStringLiteral("B商业")).toInt(), 0);
    // The left-out type adds to no total: collected volume and water charge drop to the A居民
    // figures alone.
    EXPECT_EQ(b.value(QStringLiteral("实收水量")).toInt(), 15);
    EXPECT_EQ(money(Decimal::fromVariant(b.value(QStringLiteral("水费金额")))), "37.50");
    // 是否核减 0: the master meter keeps the subsidy it got at generation.
    EXPECT_EQ(b.value(QStringLiteral("贴补水量")).toInt(), 50);
}

// Each release appends the name with a trailing '&'. A second release of a listed name is refused
// with a message.
TEST_P(MasterStatistics, ReleaseAppendsWholeEntries) {
    EXPECT_TRUE(releaseMaster(conn(), kPlan, QStringLiteral("M1")).written);
    EXPECT_EQ(text(QStringLiteral("select 加锁总表 from J_抄表计划")), QStringLiteral("M1&"));
    EXPECT_TRUE(releaseMaster(conn(), kPlan, QStringLiteral("M2")).written);
    EXPECT_EQ(text(QStringLiteral("select 加锁总表 from J_抄表计划")), QStringLiteral("M1&M2&"));
    const Outcome again = releaseMaster(conn(), kPlan, QStringLiteral("M1"));
    EXPECT_FALSE(again.written);
    EXPECT_EQ(s(again.message), "该总表已经提交出票");
    // 'M10&' does not count as M1 being listed, so M1 is appended after it.
    sql(QStringLiteral("update J_抄表计划 set 加锁总表 = 'M10&'"));
    EXPECT_TRUE(releaseMaster(conn(), kPlan, QStringLiteral("M1")).written);
    EXPECT_EQ(text(QStringLiteral("select 加锁总表 from J_抄表计划")), QStringLiteral("M10&M1&"));
}

TEST_P(MasterStatistics, DesksReleasingAtOnceKeepEveryEntry) {
    // Three desks release M0, M1 and M2 at once. Each must succeed and none may overwrite
    // another's entry.
    for (int round = 0; round < test::raceRounds(); ++round) {
        sql(QStringLiteral("update J_抄表计划 set 加锁总表 = NULL"));
        std::vector<Outcome> outs(3);
        test::runDesks(paramsFor(plantDb()), 3, [&](int desk, Connection& c) {
            outs[desk] = releaseMaster(c, kPlan, QStringLiteral("M%1").arg(desk));
        });
        for (const Outcome& o : outs) EXPECT_TRUE(o.written) << s(o.error) << s(o.message);
        // The trailing '&' leaves an empty last piece after the split, hence the "" in the
        // expected list.
        QStringList entries = text(QStringLiteral("select 加锁总表 from J_抄表计划")).split(QLatin1Char('&'));
        entries.sort();
        EXPECT_EQ(entries, (QStringList{"", "M0", "M1", "M2"}));

        // The same master meter from two desks: listed once, the second desk told so.
        sql(QStringLiteral("update J_抄表计划 set 加锁总表 = NULL"));
        // Two desks release M1 at once. M1 is listed once and one desk gets the already-released
        // message.
        test::runDesks(paramsFor(plantDb()), 2,
                       [&](int desk, Connection& c) { outs[desk] = releaseMaster(c, kPlan, QStringLiteral("M1")); });
        EXPECT_EQ(s(loser({outs[0], outs[1]}).message), "该总表已经提交出票");
        EXPECT_EQ(text(QStringLiteral("select 加锁总表 from J_抄表计划")), QStringLiteral("M1&"));
    }
}

// Two concurrent statistics runs must leave the figures of a single run (23, 3, 103.50), not
// doubled or partial sums.
TEST_P(MasterStatistics, DesksComputingAtOnceGiveTheFiguresOfOneRun) {
    for (int round = 0; round < test::raceRounds(); ++round) {
        std::vector<Outcome> outs(2);
        test::runDesks(paramsFor(plantDb()), 2,
                       [&](int desk, Connection& c) { outs[desk] = computeMasterStatistics(c, kPlan); });
        for (const Outcome& o : outs) EXPECT_TRUE(o.written) << s(o.error);
        QSqlQuery b = masterRow();
        EXPECT_EQ(b.value(QStringLiteral("实收水量")).toInt(), 23);
        EXPECT_EQ(b.value(QStringLiteral("收费户数")).toInt(), 3);
        EXPECT_EQ(money(Decimal::fromVariant(b.value(QStringLiteral("实收金额")))), "103.50");
    }
}

// Each round resets the release list and the reading so both orders can occur.
TEST_P(CustomerReadings, AReadingAndAReleaseAtOnceEndOneWayOrTheOther) {
    // A reading and a release of its master meter at once: either the reading came first and stands,
    // or the release did and the reading is refused; never an error.
    for (int round = 0; round < test::raceRounds(); ++round) {
        sql(QStringLiteral("update J_抄表计划 set 加锁总表 = NULL"));
        sql(QStringLiteral("update %1 set 本期示数 = NULL").arg(kTableA));
        CustomerReadingResult read;
        Outcome release;
        test::runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            if (desk == 0) read = storeCustomerReading(c, reading(120, 135, 10));
            else release = releaseMaster(c, kPlan, QStringLiteral("M1"));
        });
        // The release always succeeds. The reading either stands with 135 or is refused with the
        // released-master message and leaves the column NULL.
        EXPECT_TRUE(release.written) << s(release.error);
        EXPECT_TRUE(read.outcome.error.isEmpty()) << s(read.outcome.error);
        if (read.outcome.written) EXPECT_EQ(row().value(0).toInt(), 135);
        else {
            EXPECT_EQ(s(read.outcome.message), "该总表已经提交出票,该总表不可做任何数据改动！");
            EXPECT_TRUE(row().value(0).isNull());
        }
    }
}

// The TEST_P bodies above run only once their suite is instantiated; each line here does this for
// one fixture.
QUORVEL_DB_TEST(CustomerReadings);
QUORVEL_DB_TEST(MasterReadings);
QUORVEL_DB_TEST(MasterStatistics);

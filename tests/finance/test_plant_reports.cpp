/*
 * Tests the plant reports. These recompute a plan's master-meter table from its customers' rows,
 * store a master meter's subsidy, build the revenue and wage reports from the master table, and
 * drive the window panels that run them. PlantReports seeds a plan with master meters and
 * customers; RevenueReports adds fixed master figures and quota rows; ReportPanels adds employees
 * and opens the finance window. Each report call returns an Outcome whose kind and text the tests
 * check. Several tests rerun a report to show that a second run adds no rows, or run it from two
 * connections at once.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>

#include <tuple>

#include "desks.h"
#include "finance_fixture.h"
#include "fncm_window.h"
#include "grid_export.h"
#include "plant_reports.h"

using namespace quorvel;
using namespace quorvel::finance;
using namespace quorvel::test;

namespace {

// The master-meter table that the plan's reports read and write; the tests fill and read it
// directly.
const QString kMasterTable = QStringLiteral("CB_2010N4_2010N5_B");

class PlantReports : public FinanceTest {
protected:
    // Inserts a master meter under kPlan with its alias and its previous and current readings. A
    // null QVariant stores NULL.
    void master(const QString& name, const QVariant& alias, const QVariant& previous, const QVariant& current)
    {
        sql(QStringLiteral("insert into %1 (总表名称, 总表别名, 本期计划, 上期示数, 本期示数) values (?, ?, ?, ?, ?)")
                .arg(kMasterTable),
            {name, alias, kPlan, previous, current});
    }
    // A customer of the plan with its volume, subsidy and fees; use type 居民.
    void customer(const QString& number, const QString& masterName, int volume, int subsidy, const char* capacity,
                  const char* resource, const char* sewage, const char* lateFee)
    {
        // The current reading is 1000 plus the volume, so it is never NULL or 0. The fees are
        // passed as decimal text.
        sql(QStringLiteral("insert into %1 (用户编号, 所属总表, 本期示数, 抄表水量, 贴补水量, 容量水费, 水资源费, 排污水费, 滞纳金) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(kTable),
            {number, masterName, 1000 + volume, volume, subsidy, QString::fromLatin1(capacity),
             QString::fromLatin1(resource), QString::fromLatin1(sewage), QString::fromLatin1(lateFee)});
        // The register row gives the customer the use type 居民, and the report charges the
        // customer's volume under that type.
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 用水性质) values (?, '居民')"), {number});
    }
    QString masterValue(const QString& name, const QString& column, int scale)
    {
        const QVariant v =
            scalar(QStringLiteral("select %1 from %2 where 总表名称 = ?").arg(column, kMasterTable), {name});
        // NULL comes back as the text NULL, so a test can tell an unwritten figure from zero.
        return v.isNull() ? QStringLiteral("NULL") : Decimal::fromVariant(v, scale).toString(scale);
    }
    QString revenue(const QString& name, const QString& column, int scale = 2)
    {
        const QVariant v = scalar(
            QStringLiteral("select %1 from S_B收益报表 where 总表名称 = ? and 本期计划 = ?").arg(column), {name, kPlan});
        // The figure is read at six places and shown at scale places, so a figure such as the
        // average price can be compared at one place.
        return v.isNull() ? QStringLiteral("NULL") : Decimal::fromVariant(v, 6).toString(scale);
    }

    // M1 (alias Z1) read 1000 → 1500 with a deducted subsidy of 40; its customers read 200 (10), 150 (0)
    // and 0 (5). M3 has no alias; M4 rolled over.
    void operationsPlant()
    {
        // Price per use type: 居民 at 1.50 and 商业 at 3.00.
        sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价) values ('居民', 1.50), ('商业', 3.00)"));
        // M1 is deducted with a subsidy of 40. M4 has a subsidy of 30 that is not deducted. M3 has
        // no row here.
        sql(QStringLiteral("insert into D_总表信息 (总表名称, 总表别名, 贴补水量, 是否核减) values "
                           "('M1', 'Z1', 40, 1), ('M4', 'Z4', 30, 0)"));
        master(QStringLiteral("M1"), QStringLiteral("Z1"), 1000, 1500);
        master(QStringLiteral("M3"), QVariant(), 10, 20);
        master(QStringLiteral("M4"), QStringLiteral("Z4"), 900, 100);
        // M3 and M4 start with a supply of 100 and a loss of 5, so the tests can see which figures
        // a recompute keeps.
        sql(QStringLiteral("update %1 set 供水总量 = 100, 本期水损 = 5 where 总表名称 in ('M3', 'M4')").arg(kMasterTable));
        customer(QStringLiteral("100001"), QStringLiteral("M1"), 200, 10, "6.00", "2.10", "3.00", "0.50");
        customer(QStringLiteral("100002"), QStringLiteral("M1"), 150, 0, "6.00", "1.50", "2.00", "0");
        // 100003 has no volume, so its sewage fee and its subsidy of 5 drop out of M1's sums. Its
        // capacity fee, resource fee and late fee still count.
        customer(QStringLiteral("100003"), QStringLiteral("M1"), 0, 5, "6.00", "0.05", "1.00", "0.25");
    }
};

TEST_P(PlantReports, RecomputesTheMasterTable)
{
    operationsPlant();
    // A clean run is done and has an empty text.
    const Outcome out = recomputeOperationsReport(conn(), kPlan);
    ASSERT_TRUE(out.done()) << out.text.toStdString();
    EXPECT_TRUE(out.text.isEmpty());
    EXPECT_EQ(masterValue("M1", "贴补水量", 0), "40");
    EXPECT_EQ(masterValue("M1", "户贴补水", 0), "10");
    // The charged volume is 200 + 150 + 0 = 350, all under 居民, so the 居民 charge is 350 × 1.50 =
    // 525.00, which is also the water charge.
    EXPECT_EQ(masterValue("M1", "收费水量", 0), "350");
    EXPECT_EQ(masterValue("M1", "居民", 0), "350");
    EXPECT_EQ(masterValue("M1", "居民水费", 2), "525.00");
    EXPECT_EQ(masterValue("M1", "水费金额", 2), "525.00");
    EXPECT_EQ(masterValue("M1", "供水总量", 0), "530");  // 1500 − 1000 + 40 − 10
    EXPECT_EQ(masterValue("M1", "实收水量", 0), "350");
    EXPECT_EQ(masterValue("M1", "收费户数", 0), "3");
    // The capacity fee is 3 × 6.00 = 18.00 and the resource fee is 2.10 + 1.50 + 0.05 = 3.65; both
    // count every customer. The late fees are 0.50 + 0 + 0.25 = 0.75.
    EXPECT_EQ(masterValue("M1", "容量水费", 2), "18.00");
    EXPECT_EQ(masterValue("M1", "水资源费", 2), "3.65");
    EXPECT_EQ(masterValue("M1", "排污水费", 2), "5.00");  // customers above 0 only
    EXPECT_EQ(masterValue("M1", "滞纳金", 2), "0.75");
    // 525.00 + 18.00 + 3.65 + 5.00 = 551.65; the late fee is not added.
    EXPECT_EQ(masterValue("M1", "实收金额", 2), "551.65");  // with the water-resource fee
    // The 180 is the supply of 530 less the 350 collected, so the loss is the uncollected share of
    // the supply in percent.
    EXPECT_EQ(masterValue("M1", "本期水损", 2), "33.96");   // 180 / 530 · 100
    // Not deducted: no subsidy. No alias: the supply stays. Rolled over: negative supply, the loss stays.
    EXPECT_EQ(masterValue("M4", "贴补水量", 0), "0");
    EXPECT_EQ(masterValue("M3", "供水总量", 0), "100");
    EXPECT_EQ(masterValue("M3", "本期水损", 2), "100.00");
    // M4 goes from 900 to 100, which would give a supply of −800, so its stored supply and loss of
    // 5 stay.
    EXPECT_EQ(masterValue("M4", "本期水损", 2), "5.00");

    // Without the deduction the same master meter supplies 490.
    sql(QStringLiteral("update D_总表信息 set 是否核减 = 0"));
    ASSERT_TRUE(recomputeOperationsReport(conn(), kPlan).done());
    EXPECT_EQ(masterValue("M1", "贴补水量", 0), "0");
    // 1500 − 1000 − 10 = 490. The master subsidy of 40 drops out, but the customers' subsidy of 10
    // is still taken off. The loss becomes (490 − 350) / 490 · 100 = 28.57.
    EXPECT_EQ(masterValue("M1", "供水总量", 0), "490");
    EXPECT_EQ(masterValue("M1", "本期水损", 2), "28.57");
}

// A master meter read for the first time (no previous reading) supplies nothing, its subsidies included,
// and keeps its loss; a master meter sharing its alias supplies what it read.
TEST_P(PlantReports, AMasterMetersFirstReadingSuppliesNothing)
{
    operationsPlant();
    // M5 is deducted with a subsidy of 20 but has no previous reading.
    sql(QStringLiteral("insert into D_总表信息 (总表名称, 总表别名, 贴补水量, 是否核减) values ('M5', 'Z5', 20, 1)"));
    master(QStringLiteral("M5"), QStringLiteral("Z5"), QVariant(), 700);
    // The stored loss of 0 must survive the recompute.
    sql(QStringLiteral("update %1 set 本期水损 = 0 where 总表名称 = 'M5'").arg(kMasterTable));
    // The customer's volume of 40 and subsidy of 3 do not make M5's supply nonzero.
    customer(QStringLiteral("100005"), QStringLiteral("M5"), 40, 3, "6.00", "0", "0", "0");
    ASSERT_TRUE(recomputeOperationsReport(conn(), kPlan).done());
    EXPECT_EQ(masterValue("M5", "供水总量", 0), "0");
    EXPECT_EQ(masterValue("M5", "本期水损", 2), "0.00");
    // Adding M5 leaves M1's supply unchanged.
    EXPECT_EQ(masterValue("M1", "供水总量", 0), "530");

    // M6 shares M5's alias and was read from 100 to 160: the pair supplies M6's 60.
    master(QStringLiteral("M6"), QStringLiteral("Z5"), 100, 160);
    ASSERT_TRUE(recomputeOperationsReport(conn(), kPlan).done());
    // Once M6 shares alias Z5, both rows get the pair's supply of 160 − 100 = 60.
    EXPECT_EQ(masterValue("M5", "供水总量", 0), "60");
    EXPECT_EQ(masterValue("M6", "供水总量", 0), "60");
}

TEST_P(PlantReports, ACustomerWithTwoMetersCountsEachMetersVolumeOnce)
{
    // 100004 on M1 has meter W1 (居民, 30) and W2 (20) of the type the case gives: its two register rows
    // must not count each of its plan rows twice.
    operationsPlant();
    const struct {
        const char* secondType;
        const char* households;  // 居民
        const char* charge;      // 居民水费
    } cases[] = {{"居民", "400", "600.00"}, {"商业", "380", "570.00"}};
    for (const auto& c : cases) {
        // Each case starts with no rows for 100004, so the second case does not see the first
        // case's meters.
        sql(QStringLiteral("delete from %1 where 用户编号 = '100004'").arg(kTable));
        sql(QStringLiteral("delete from G_抄表信息 where 用户编号 = '100004'"));
        for (const auto& [meter, volume, type] :
             {std::tuple{"W1", 30, "居民"}, std::tuple{"W2", 20, c.secondType}}) {
            sql(QStringLiteral("insert into %1 (用户编号, 水表编号, 所属总表, 本期示数, 抄表水量) values ('100004', ?, 'M1', ?, ?)")
                    .arg(kTable),
                {QString::fromLatin1(meter), 1000 + volume, volume});
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质) values ('100004', ?, ?)"),
                {QString::fromLatin1(meter), QString::fromUtf8(type)});
        }
        const Outcome out = recomputeOperationsReport(conn(), kPlan);
        ASSERT_TRUE(out.done()) << out.text.toStdString();
        EXPECT_EQ(masterValue("M1", "居民", 0), c.households) << c.secondType;
        EXPECT_EQ(masterValue("M1", "居民水费", 2), c.charge) << c.secondType;
        EXPECT_EQ(masterValue("M1", "收费水量", 0), "400") << c.secondType;
        // The count is 5: the three customers' rows plus 100004's two rows.
        EXPECT_EQ(masterValue("M1", "收费户数", 0), "5") << c.secondType;
    }
}

TEST_P(PlantReports, RefusesWhileAMasterMeterHasNoReading)
{
    operationsPlant();
    struct Case {
        const char* name;
        QVariant reading;
    };
    // A NULL current reading and a 0 current reading both count as no reading.
    for (const Case& c : {Case{"M5", QVariant()}, Case{"M6", 0}}) {
        SCOPED_TRACE(c.name);
        // Only one of M5 and M6 exists in each case, so each case tests its own kind of missing
        // reading.
        sql(QStringLiteral("delete from %1 where 总表名称 in ('M5', 'M6')").arg(kMasterTable));
        master(QString::fromLatin1(c.name), QStringLiteral("Z5"), 10, c.reading);
        const Outcome out = recomputeOperationsReport(conn(), kPlan);
        EXPECT_EQ(out.kind, Outcome::Kind::Refused);
        EXPECT_EQ(out.caption, QStringLiteral("提示!"));
        EXPECT_EQ(out.text, QStringLiteral("本期计划[2010N4_2010N5]下还有一些总表没有输入水表示数!"));
        EXPECT_EQ(out.icon, MsgIcon::None);
        // A refusal writes nothing, so M1's charge, never computed in this test, stays NULL.
        EXPECT_EQ(masterValue("M1", "居民水费", 2), "NULL");
    }
    // An empty plan is refused with the prompt text. A plan the fixture never set up fails instead
    // of being refused.
    EXPECT_EQ(recomputeOperationsReport(conn(), QString()).text, QStringLiteral("请选手你要结算的计划"));
    EXPECT_EQ(recomputeOperationsReport(conn(), QStringLiteral("2001N1_2001N2")).kind, Outcome::Kind::Failed);
}

TEST_P(PlantReports, TwoDesksRecomputingTheMasterTableLeaveOneDesksFigures)
{
    operationsPlant();
    // Repeating the race gives an interleaving that duplicates or mixes figures more chances to
    // show.
    for (int round = 0; round < raceRounds(); ++round) {
        // Two connections recompute the same plan at once. Each must succeed, and the stored
        // figures must equal those of a single run.
        runDesks(paramsFor(plantDb()), 2, [](int, Connection& c) {
            const Outcome out = recomputeOperationsReport(c, kPlan);
            EXPECT_TRUE(out.done()) << out.text.toStdString();
        });
        EXPECT_EQ(masterValue("M1", "供水总量", 0), "530");
        EXPECT_EQ(masterValue("M1", "实收金额", 2), "551.65");
        EXPECT_EQ(masterValue("M1", "本期水损", 2), "33.96");
    }
}

TEST_P(PlantReports, StoresTheSubsidyOfAMasterMeter)
{
    sql(QStringLiteral("insert into D_总表信息 (总表名称, 贴补水量, 是否核减) values ('M1', 0, 0), ('M2', 5, 1)"));
    // Stores a volume of 40 with deduction on.
    ASSERT_TRUE(storeMasterSubsidy(conn(), "M1", "40", true).done());
    EXPECT_EQ(scalar(QStringLiteral("select 贴补水量 from D_总表信息 where 总表名称 = 'M1'")).toInt(), 40);
    EXPECT_EQ(scalar(QStringLiteral("select 是否核减 from D_总表信息 where 总表名称 = 'M1'")).toInt(), 1);
    // Every text is refused. "-5" is refused for being negative; the rest, including a leading
    // plus, a fraction and a huge exponent, are refused as not whole numbers.
    for (const char* volume : {"4x", "-5", "+7", "12.5", "1e308"}) {
        const Outcome out = storeMasterSubsidy(conn(), "M2", QString::fromLatin1(volume), false);
        EXPECT_EQ(out.kind, Outcome::Kind::Refused) << volume;
        EXPECT_EQ(out.text, volume == std::string("-5") ? QStringLiteral("贴补水量不能小于0！")
                                                        : QStringLiteral("贴补水量必须是整数！"));
    }
    // The refusals leave M2's stored 5 and its deduction flag untouched.
    EXPECT_EQ(scalar(QStringLiteral("select 贴补水量 from D_总表信息 where 总表名称 = 'M2'")).toInt(), 5);
    EXPECT_EQ(scalar(QStringLiteral("select 是否核减 from D_总表信息 where 总表名称 = 'M2'")).toInt(), 1);
    // An empty volume is accepted and clears the deduction flag.
    ASSERT_TRUE(storeMasterSubsidy(conn(), "M2", "", false).done());
    EXPECT_EQ(scalar(QStringLiteral("select 是否核减 from D_总表信息 where 总表名称 = 'M2'")).toInt(), 0);
    // With only these two rows in D_总表信息, the name list is M1 and M2.
    EXPECT_EQ(masterMeterNames(conn()), (QStringList{"M1", "M2"}));
}

// ---- revenue and wages ---------------------------------------------------------------------------

class RevenueReports : public PlantReports {
protected:
    void SetUp() override
    {
        PlantReports::SetUp();
        if (HasFatalFailure())
            return;
        // Supply 1000, water charge 1800, capacity 100, sewage 50, billed 1950, 40 customers; losses differ.
        for (const auto& [name, loss] : {std::pair("M1", 12), std::pair("M2", 7), std::pair("M3", 10), std::pair("M4", 12)}) {
            // The alias equals the name and the readings go from 0 to 1. The update then
            // overwrites the figures the revenue report reads.
            master(QString::fromLatin1(name), QString::fromLatin1(name), 0, 1);
            sql(QStringLiteral("update %1 set 供水总量 = 1000, 水费金额 = 1800, 容量水费 = 100, 排污水费 = 50, "
                               "实收金额 = 1950, 本期水损 = ?, 收费户数 = 40 where 总表名称 = ?")
                    .arg(kMasterTable),
                {loss, QString::fromLatin1(name)});
        }
        // M4 has no row in D_总表信息.
        for (const char* name : {"M1", "M2", "M3"})
            sql(QStringLiteral("insert into D_总表信息 (总表名称, 管理人员, 水损定额, 容量定额, 排污定额, 水损奖, 水损罚, "
                               "户头定额, 水厂提留率) values (?, ?, 10, 20, 10, 5, 8, 2, 30)"),
                {QString::fromLatin1(name), QString::fromUtf8(std::string_view(name) == "M3" ? "无人" : "水工甲")});
    }
};

TEST_P(RevenueReports, ComputesWhatTheMeterReaderEarns)
{
    const Outcome out = makeRevenueReport(conn(), kPlan);
    ASSERT_TRUE(out.done()) << out.text.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_B收益报表")).toInt(), 4);
    // 平均水价 is 水费金额 / 供水总量 = 1800 / 1000 = 1.8.
    EXPECT_EQ(revenue("M1", "平均水价", 1), "1.8");
    // 应缴水费 is 1000 · (100 − 10) / 100 · 1.8 = 1620. 应缴费用 adds 100 · (100 − 20) / 100 = 80 and 50 ·
    // (100 − 10) / 100 = 45, giving 1745.
    EXPECT_EQ(revenue("M1", "应缴水费"), "1620.00");
    EXPECT_EQ(revenue("M1", "应缴费用"), "1745.00");
    EXPECT_EQ(revenue("M1", "考核水损"), "10.00");
    // M1's loss of 12 is 2 above its quota of 10, and 2 × 水损奖 5 = 10.00. 户头金额 is 40 households × 2
    // = 80.
    EXPECT_EQ(revenue("M1", "水损奖惩"), "10.00");
    EXPECT_EQ(revenue("M1", "户头金额"), "80.00");
    // 1950 − 1745 + 10 + 80 = 295. The plant keeps 30% of it, 88.50, which leaves 206.50.
    EXPECT_EQ(revenue("M1", "水工应得"), "295.00");
    EXPECT_EQ(revenue("M1", "水厂提留"), "88.50");
    EXPECT_EQ(revenue("M1", "水工实得"), "206.50");
    // Below the quota the penalty rate applies.
    EXPECT_EQ(revenue("M2", "水损奖惩"), "-24.00");
    EXPECT_EQ(revenue("M2", "水工应得"), "261.00");
    // At the quota nothing is earned or lost, and the wage is still computed.
    EXPECT_EQ(revenue("M3", "水损奖惩"), "0.00");
    // 205 + 0 + 80 = 285.
    EXPECT_EQ(revenue("M3", "水工应得"), "285.00");
    // Without quotas: the average price only.
    EXPECT_EQ(revenue("M4", "平均水价", 1), "1.8");
    // M4 has no D_总表信息 row, so every figure that needs a quota stays NULL.
    EXPECT_EQ(revenue("M4", "应缴水费"), "NULL");
    EXPECT_EQ(revenue("M4", "水工实得"), "NULL");

    // A second run copies nothing again; the average price follows the master table.
    sql(QStringLiteral("update %1 set 水费金额 = 2000, 实收金额 = 9999").arg(kMasterTable));
    ASSERT_TRUE(makeRevenueReport(conn(), kPlan).done());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_B收益报表")).toInt(), 4);
    // 2000 / 1000 = 2.0 follows the new charge, but 实收金额 keeps the 1950 copied in the first run
    // instead of the new 9999.
    EXPECT_EQ(revenue("M1", "平均水价", 1), "2.0");
    EXPECT_EQ(revenue("M1", "实收金额"), "1950.00");

    // An empty plan gets this report's own prompt text, and an unknown plan fails.
    EXPECT_EQ(makeRevenueReport(conn(), QString()).text, QStringLiteral("请选手你要处理的计划"));
    EXPECT_EQ(makeRevenueReport(conn(), QStringLiteral("2001N1_2001N2")).kind, Outcome::Kind::Failed);
}

TEST_P(RevenueReports, WagesPerMasterMeterOfTheManager)
{
    // Only 水工甲 is an employee, with a basic wage of 800.
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 基本工资) values ('009', '水工甲', 800)"));
    ASSERT_TRUE(makeRevenueReport(conn(), kPlan).done());
    // Overwriting M2's earnings makes the two wage rows differ, so 本期工资 tells them apart.
    sql(QStringLiteral("update S_B收益报表 set 水工实得 = 100 where 总表名称 = 'M2'"));

    const Outcome out = makeWageReport(conn(), kPlan);
    ASSERT_TRUE(out.done()) << out.text.toStdString();
    // M3's manager is no employee, M4 has no manager: one row per master meter of 水工甲.
    QSqlQuery rows = sql(QStringLiteral("select 员工姓名, 抄表计划, 基本工资, 管水所得, 本期工资 from S_C水工工资 "
                                        "order by 本期工资 desc"));
    QStringList seen;
    while (rows.next())
        seen << QStringList{rows.value(0).toString(), rows.value(1).toString(),
                            Decimal::fromVariant(rows.value(2), 2).toString(2),
                            Decimal::fromVariant(rows.value(3), 2).toString(2),
                            Decimal::fromVariant(rows.value(4), 2).toString(2)}
                    .join(u'|');
    // 800 + 206.50 = 1006.50 for M1 and 800 + 100 = 900 for M2, each row with the plan recorded.
    EXPECT_EQ(seen, (QStringList{"水工甲|2010N4_2010N5|800.00|206.50|1006.50", "水工甲|2010N4_2010N5|800.00|100.00|900.00"}));

    // A second run makes no rows; a later basic wage does not reach the stored ones.
    sql(QStringLiteral("update A_职工信息 set 基本工资 = 900"));
    ASSERT_TRUE(makeWageReport(conn(), kPlan).done());
    // The second run keeps two rows, and the highest wage stays 1006.50, computed from the basic
    // wage of 800.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_C水工工资")).toInt(), 2);
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("select max(本期工资) from S_C水工工资")), 2).toString(2),
              "1006.50");
    // The wage report refuses an empty plan with the settlement prompt, not the revenue report's
    // text.
    EXPECT_EQ(makeWageReport(conn(), QString()).text, QStringLiteral("请选手你要结算的计划"));
}

TEST_P(RevenueReports, SeveralQuotaRowsOfOneNameAreAveraged)
{
    // A second D_总表信息 row for M1, with 水损定额 30 and another 管理人员.
    sql(QStringLiteral("insert into D_总表信息 (总表名称, 管理人员, 水损定额, 容量定额, 排污定额, 水损奖, 水损罚, 户头定额, "
                       "水厂提留率) values ('M1', '水工乙', 30, 20, 10, 5, 8, 2, 30)"));
    ASSERT_TRUE(makeRevenueReport(conn(), kPlan).done());
    // Quotas 10 and 30: both figures take 20, whichever row a join meets first.
    EXPECT_EQ(revenue("M1", "考核水损"), "20.00");
    // At the averaged quota of 20, (100 − 20)% of 1000 at 1.8 is 1440.
    EXPECT_EQ(revenue("M1", "应缴水费"), "1440.00");
}

TEST_P(RevenueReports, TwoDesksMakingTheFirstRunMakeOneSetOfRows)
{
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 基本工资) values ('009', '水工甲', 800)"));
    for (int round = 0; round < raceRounds(); ++round) {
        // Both report tables are emptied each round, so every round is a first run for both desks.
        sql(QStringLiteral("delete from S_B收益报表"));
        sql(QStringLiteral("delete from S_C水工工资"));
        runDesks(paramsFor(plantDb()), 2, [](int, Connection& c) {
            const Outcome out = makeRevenueReport(c, kPlan);
            EXPECT_TRUE(out.done()) << out.text.toStdString();
        });
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_B收益报表")).toInt(), 4);
        // Four rows with four distinct names show that neither desk's rows were added twice.
        EXPECT_EQ(scalar(QStringLiteral("select count(distinct 总表名称) from S_B收益报表")).toInt(), 4);
        runDesks(paramsFor(plantDb()), 2, [](int, Connection& c) {
            const Outcome out = makeWageReport(c, kPlan);
            EXPECT_TRUE(out.done()) << out.text.toStdString();
        });
        // Two wage rows remain, one per master meter of 水工甲, whichever desk wrote them.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_C水工工资")).toInt(), 2);
    }
}

// ---- the panels ---------------------------------------------------------------------------------

class ReportPanels : public RevenueReports {
protected:
    void TearDown() override
    {
        // The export test installs a chooser that captures a loop variable by reference. Clearing
        // it here keeps that chooser from outliving the test.
        finance::setSaveFileChooser({});
        RevenueReports::TearDown();
    }
    std::unique_ptr<TFrm_FNCM> openWindow(int financeRight = 1)
    {
        // Each window gets a new employee number, so several windows in one test never reuse a
        // 职工工号.
        const QString number = QStringLiteral("01%1").arg(++employees_);
        sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 财务查询, 基本工资) values (?, ?, ?, ?, 800)"),
            {number, QStringLiteral("水工甲"), QStringLiteral("pw"), financeRight});
        auto window = std::make_unique<TFrm_FNCM>();
        window->attach(&conn(), number, QStringLiteral("一水厂"));
        window->show();
        window->Today = kToday;
        return window;
    }
    // Returns the greatest 操作 value. Each panel test checks it after opening a panel.
    QString lastLog() { return scalar(QStringLiteral("select max(操作) from V_系统日志")).toString(); }

private:
    int employees_ = 0;
};

TEST_P(ReportPanels, OperationsPanel)
{
    auto w = openWindow();
    // Opens the operations panel, which must raise no message.
    w->bsSkinButton7Click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_TRUE(w->sPanFrmB->isVisible());
    EXPECT_EQ(w->sPanFrmB->title(), QStringLiteral("[水厂经营报表]"));
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:水厂经营报表"));
    EXPECT_EQ(lastLog(), QStringLiteral("进入水厂经营报表系统"));
    EXPECT_EQ(w->listQuery()->record().fieldName(0), QStringLiteral("总表名称"));  // S_A经营报表
    // The plan box starts with one entry and no text.
    EXPECT_EQ(w->sCmbBoxB1->count(), 1);
    EXPECT_EQ(w->sCmbBoxB1->currentText(), QString());

    // With no plan chosen, changing the box and pressing recompute are both refused, each with its
    // own text and icon.
    w->sCmbBoxB1Change();
    EXPECT_EQ(messages().last().text, QStringLiteral("请先选中你要结算费用的计划!"));
    EXPECT_EQ(messages().last().icon, MsgIcon::None);
    w->bsSkinSpeedButton4Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("请选手你要结算的计划"));
    EXPECT_EQ(messages().last().icon, MsgIcon::Information);

    // Typing lists the plan at each change of the text, without a box for a partial name.
    messages().clear();
    // Neither a prefix nor a text with a quote raises a message. The full plan name lists its four
    // master meters.
    for (const QString& typed : {QStringLiteral("2010N4"), QStringLiteral("2010N4_20'"), kPlan}) {
        w->sCmbBoxB1->setEditText(typed);
        EXPECT_TRUE(messages().empty()) << typed.toStdString() << messages().texts().join(u'|').toStdString();
    }
    EXPECT_EQ(w->listQuery()->rowCount(), 4);
    // A prefix lists nothing. Choosing the box's only entry lists the four master meters again.
    w->sCmbBoxB1->setEditText(QStringLiteral("2010N"));
    EXPECT_EQ(w->listQuery()->rowCount(), 0);
    w->sCmbBoxB1->setCurrentIndex(0);
    EXPECT_EQ(w->listQuery()->rowCount(), 4);
    // One master meter without a reading: the message, and the list shows it.
    sql(QStringLiteral("update %1 set 本期示数 = null where 总表名称 = 'M2'").arg(kMasterTable));
    w->bsSkinSpeedButton4Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("本期计划[2010N4_2010N5]下还有一些总表没有输入水表示数!"));
    // The refusal leaves the list filtered to the master meters that have no reading.
    ASSERT_EQ(w->listQuery()->rowCount(), 1);
    EXPECT_EQ(w->listQuery()->data(w->listQuery()->index(0, w->listQuery()->record().indexOf("总表名称"))).toString(),
              QStringLiteral("M2"));
    sql(QStringLiteral("update %1 set 本期示数 = 5 where 总表名称 = 'M2'").arg(kMasterTable));
    messages().clear();
    w->bsSkinSpeedButton4Click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    // With M2 read again, the recompute succeeds and the list shows all four master meters.
    EXPECT_EQ(w->listQuery()->rowCount(), 4);

    // The subsidy editor.
    w->bsSkinSpeedButton11Click();
    ASSERT_TRUE(w->sPanFrmBA->isVisible());
    EXPECT_EQ(w->sPanFrmBA->title(), QStringLiteral("水费结算报表"));
    // The subsidy box offers the three master meters that have D_总表信息 rows.
    EXPECT_EQ(w->sCmbBoxBA1->count(), 3);
    w->sCmbBoxBA1->setEditText(QStringLiteral("M2"));
    w->sEditBA1->setText(QStringLiteral("25"));
    w->sCheckBoxBA1->setChecked(true);
    // Saving stores 25 with deduction on and closes the editor.
    w->bsSkinButton2Click();
    EXPECT_FALSE(w->sPanFrmBA->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("select 贴补水量 from D_总表信息 where 总表名称 = 'M2'")).toInt(), 25);
    EXPECT_EQ(scalar(QStringLiteral("select 是否核减 from D_总表信息 where 总表名称 = 'M2'")).toInt(), 1);
}

TEST_P(ReportPanels, RevenueAndWagePanels)
{
    auto w = openWindow();
    w->bsSkinButton8Click();
    EXPECT_TRUE(w->sPanFrmC->isVisible());
    EXPECT_EQ(w->sPanFrmC->title(), QStringLiteral("[总表收益报表]"));
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:总表收益报表"));
    EXPECT_EQ(lastLog(), QStringLiteral("进入总表收益报表系统"));
    // The revenue panel lists no rows until a plan is chosen and the report has been made.
    EXPECT_EQ(w->listQuery()->rowCount(), 0);
    w->bsSkinSpeedButton6Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("请选手你要处理的计划"));
    w->sCmbBoxC1->setCurrentIndex(0);
    EXPECT_EQ(w->listQuery()->rowCount(), 0);  // no report rows yet
    w->bsSkinSpeedButton6Click();
    // Making the report for the chosen plan lists its four master meters.
    EXPECT_EQ(w->listQuery()->rowCount(), 4);

    w->bsSkinButton9Click();
    EXPECT_TRUE(w->sPanFrmD->isVisible());
    EXPECT_EQ(w->sPanFrmD->title(), QStringLiteral("[工资结算报表]"));
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:工资结算报表"));
    EXPECT_EQ(lastLog(), QStringLiteral("进入水工工资管理系统"));
    // Both buttons are pressed without a plan. Each adds exactly one message, the first with the
    // settlement prompt and the second with the processing prompt.
    const int before = static_cast<int>(messages().messages.size());
    w->bsSkinSpeedButton8Click();
    w->bsSkinSpeedButton10Click();
    ASSERT_EQ(static_cast<int>(messages().messages.size()), before + 2);
    EXPECT_EQ(messages().messages[before].text, QStringLiteral("请选手你要结算的计划"));
    EXPECT_EQ(messages().last().text, QStringLiteral("请选手你要处理的计划"));
    // Neither press made any wage rows.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_C水工工资")).toInt(), 0);

    w->sCmbBoxD1->setCurrentIndex(0);
    w->bsSkinSpeedButton8Click();
    // With the plan chosen, both buttons lead to a list of 水工甲's two wage rows.
    EXPECT_EQ(w->listQuery()->rowCount(), 2);
    w->bsSkinSpeedButton10Click();
    EXPECT_EQ(w->listQuery()->rowCount(), 2);
    // Reopening keeps the plan box's text.
    w->bsSkinButton9Click();
    EXPECT_EQ(w->sCmbBoxD1->currentText(), kPlan);
}

TEST_P(ReportPanels, EveryReportListExports)
{
    auto w = openWindow();
    w->bsSkinButton8Click();
    w->sCmbBoxC1->setCurrentIndex(0);
    // Making the revenue report first gives the revenue list rows to export.
    w->bsSkinSpeedButton6Click();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        // Each case pairs the button that opens a panel with the button that exports its list;
        // both are called through member pointers on the same window.
        void (TFrm_FNCM::*open)();
        void (TFrm_FNCM::*exportList)();
        const char* file;
    };
    for (const Case& c : {Case{&TFrm_FNCM::bsSkinButton7Click, &TFrm_FNCM::bsSkinSpeedButton5Click, "ops"},
                          Case{&TFrm_FNCM::bsSkinButton8Click, &TFrm_FNCM::bsSkinSpeedButton7Click, "revenue"},
                          Case{&TFrm_FNCM::bsSkinButton9Click, &TFrm_FNCM::bsSkinSpeedButton9Click, "wages"},
                          Case{&TFrm_FNCM::sButton_HClick, &TFrm_FNCM::sButHClick, "charges"}}) {
        SCOPED_TRACE(c.file);
        messages().clear();
        (w.get()->*c.open)();
        const QString name = dir.filePath(QString::fromLatin1(c.file));
        // The chooser returns a path without an extension, and the export writes that path plus
        // .xlsx.
        finance::setSaveFileChooser([&](QWidget*) { return name; });
        (w.get()->*c.exportList)();
        EXPECT_EQ(messages().last().text, QStringLiteral("你已经成功导出列表中的数据!"));
        EXPECT_TRUE(QFile::exists(name + QStringLiteral(".xlsx")));
    }
}

// Each fixture's TEST_P cases run only through its instantiation here.
QUORVEL_DB_TEST(PlantReports);
QUORVEL_DB_TEST(RevenueReports);
QUORVEL_DB_TEST(ReportPanels);

}  // namespace

/*
 * Exercises generatePlan, submitPlan and deletePlan directly on the fixture database. The checks
 * cover the plan row in J_抄表计划, the customer table and master table each plan gets, and the
 * registers they read from and write back to. Generation copies the in-use customers of each
 * chosen master meter, with their carried readings and debts, and adds a master row per
 * first-level master meter. Submission carries read rows back into K_水表示数 and D_总表信息, lists unpaid
 * bills in S_E未交用户 and closes the plan; deletion drops the tables and frees invoice numbers. The
 * race tests run two desks through runDesks for raceRounds rounds and accept either order of
 * finishing.
 */
#include <gtest/gtest.h>

#include <QSqlRecord>

#include "plan_tables.h"
#include "plans.h"
#include "desks.h"
#include "reading_fixture.h"

using namespace quorvel;
using namespace quorvel::reading;
using quorvel::test::kPlan;
using quorvel::test::kTableA;
using quorvel::test::kTableB;

namespace {
std::string s(const QString& text) { return text.toStdString(); }
}  // namespace

// Uses the fixture as it is; each test generates, or deliberately fails to generate, the plan
// itself.
class PlanGeneration : public test::ReadingTest {};

// generate() makes kPlan for months 12 and 1. The plan row therefore carries the span
// 2009.12_2010.1, a month count of 2 and the state 录入示数, and both lock columns stay NULL.
TEST_P(PlanGeneration, CreatesThePlanWithItsPrimedTables) {
    generate();

    QSqlQuery plan = sql(QStringLiteral("select 计划名称,抄表日期,抄表范围,时间跨度,抄表月数,计划状态,加锁总表,结算加锁 "
                                        "from J_抄表计划"));
    ASSERT_TRUE(plan.next());
    EXPECT_EQ(s(plan.value(0).toString()), "2009N12_2010N1");
    EXPECT_EQ(s(plan.value(1).toString()), "2010-01-05");
    EXPECT_EQ(s(plan.value(2).toString()), "M1;W1;");
    EXPECT_EQ(s(plan.value(3).toString()), "2009.12_2010.1");
    EXPECT_EQ(s(plan.value(4).toString()), "2");
    EXPECT_EQ(s(plan.value(5).toString()), "录入示数");
    EXPECT_TRUE(plan.value(6).isNull());
    EXPECT_TRUE(plan.value(7).isNull());
    EXPECT_FALSE(plan.next());

    // Only the customers whose meter is in use; the well master meter contributes its customer.
    EXPECT_EQ(column(QStringLiteral("select 用户编号 from %1 order by 用户编号").arg(kTableA)),
              (QStringList{"100001", "100002"}));

    // One expected customer row: number, name, master meter, previous reading, arrears, subsidy,
    // price and the plan it carries from.
    struct Expect {
        const char* no;
        const char* name;
        const char* master;
        int previous;
        const char* arrears;
        int subsidy;
        const char* price;
        const char* carried;
    };
    const Expect rows[] = {
        {"100001", "张一", "M1", 120, "0.30", 10, "2.50", "2009N10_2009N11"},
        // 贴补核减 0 drops the subsidy.
        {"100002", "张二", "W1", 50, "-0.20", 0, "4.00", "2009N10_2009N11"},
    };
    // Every row also shares the plan's months 12 and 1 and the span, the manager and phone of its
    // master meter, the default charge method and state, zero late fee and zero accumulated
    // arrears.
    for (const Expect& e : rows) {
        QSqlQuery q = sql(QStringLiteral("select 用户姓名,所属总表,上期示数,本期示数,上期欠费,贴补水量,水费单价,管理人员,报修电话,"
                                         "始抄表时,终抄表时,时间跨度,收费方式,用户状态,滞纳金,累积欠费,上期计划,本期计划,水表编号 "
                                         "from %1 where 用户编号 = ?")
                              .arg(kTableA),
                          {QString::fromUtf8(e.no)});
        ASSERT_TRUE(q.next()) << e.no;
        EXPECT_EQ(s(q.value(0).toString()), e.name);
        EXPECT_EQ(s(q.value(1).toString()), e.master);
        EXPECT_EQ(q.value(2).toInt(), e.previous);
        // 本期示数 stays NULL until a reading is entered.
        EXPECT_TRUE(q.value(3).isNull());
        EXPECT_EQ(s(Decimal::fromVariant(q.value(4)).toString(2)), e.arrears);
        EXPECT_EQ(q.value(5).toInt(), e.subsidy);
        EXPECT_EQ(s(Decimal::fromVariant(q.value(6)).toString(2)), e.price);
        EXPECT_EQ(s(q.value(7).toString()), "张三");
        EXPECT_EQ(s(q.value(8).toString()), "13800000001");
        EXPECT_EQ(q.value(9).toInt(), 12);
        EXPECT_EQ(q.value(10).toInt(), 1);
        EXPECT_EQ(s(q.value(11).toString()), "2009.12_2010.1");
        EXPECT_EQ(s(q.value(12).toString()), "用水量*用水单价");
        EXPECT_EQ(s(q.value(13).toString()), "正常");
        EXPECT_TRUE(Decimal::fromVariant(q.value(14)).isZero());
        EXPECT_TRUE(Decimal::fromVariant(q.value(15)).isZero());
        EXPECT_EQ(s(q.value(16).toString()), e.carried);
        EXPECT_EQ(s(q.value(17).toString()), "2009N12_2010N1");
    }

    // One master row, for the first-level master meter, with a volume and a charge column per use type.
    QSqlQuery b = sql(QStringLiteral("select * from %1").arg(kTableB));
    const QSqlRecord rec = b.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i) names << rec.fieldName(i);
    // Fields 9 to 14 are 收费水量, then a volume column and a charge column for each use type, then
    // the first fixed subsidy column. A use type named like a fixed column therefore clashes,
    // which AFailureLeavesNoHalfMadePlan relies on.
    EXPECT_EQ(names.mid(9, 6), (QStringList{"收费水量", "A居民", "A居民水费", "B商业", "B商业水费", "户贴补水"}));
    ASSERT_TRUE(b.next());
    EXPECT_EQ(s(b.value(QStringLiteral("总表名称")).toString()), "M1");
    EXPECT_EQ(s(b.value(QStringLiteral("总表别名")).toString()), "M1A");
    EXPECT_EQ(s(b.value(QStringLiteral("水表编号")).toString()), "Z001");
    EXPECT_EQ(s(b.value(QStringLiteral("上期计划")).toString()), "2009N10_2009N11");
    EXPECT_EQ(s(b.value(QStringLiteral("本期计划")).toString()), "2009N12_2010N1");
    EXPECT_EQ(b.value(QStringLiteral("上期示数")).toInt(), 1000);
    EXPECT_EQ(b.value(QStringLiteral("贴补水量")).toInt(), 50);
    EXPECT_TRUE(b.value(QStringLiteral("本期示数")).isNull());
    // The volume, count and amount columns start at zero rather than NULL, while the per-type
    // charges and the fees below start NULL.
    for (const char* zero : {"A居民", "B商业", "户贴补水", "实收水量", "水费金额", "收费户数", "容量水费", "排污水费",
                             "实收金额", "本期水损", "供水总量", "收费水量"}) {
        const QVariant v = b.value(QString::fromUtf8(zero));
        EXPECT_FALSE(v.isNull()) << zero;
        EXPECT_TRUE(Decimal::fromVariant(v).isZero()) << zero;
    }
    for (const char* null : {"A居民水费", "B商业水费", "水资源费", "滞纳金"})
        EXPECT_TRUE(b.value(QString::fromUtf8(null)).isNull()) << null;
    EXPECT_FALSE(b.next());
}

// A customer without a carried row owes nothing and is credited nothing; it reads the plan's months and
// starts from its meter's initial reading in the stock, where the stock holds one.
TEST_P(PlanGeneration, CustomerWithoutCarriedRowAndMasterWithoutCredit) {
    // Removing 100001's carried row and turning off 是否核减 for M1 leaves the customer with nothing
    // carried and the master meter with no credited subsidy.
    sql(QStringLiteral("delete from K_水表示数 where 用户编号 = '100001'"));
    sql(QStringLiteral("update D_总表信息 set 是否核减 = 0 where 总表名称 = 'M1'"));
    // The first pass clears S001's initial reading (the empty text becomes a NULL QVariant), and
    // the second sets it to 40; each pass deletes the plan and generates it again.
    for (const char* initial : {"", "40"}) {
        SCOPED_TRACE(initial);
        sql(QStringLiteral("update E_水表信息 set 初始示数 = ? where 水表编号 = 'S001'"),
            {*initial ? QVariant(QString::fromLatin1(initial)) : QVariant()});
        ASSERT_TRUE(deletePlan(conn(), kPlan).written);
        generate();
        QSqlQuery q = sql(QStringLiteral("select 上期示数,始抄表时,终抄表时,上期欠费,贴补水量,上期计划 from %1 "
                                         "where 用户编号='100001'")
                              .arg(kTableA));
        ASSERT_TRUE(q.next());
        // A NULL previous reading is compared as empty text, so the expectation is the initial
        // reading that was set, or empty when there was none.
        EXPECT_EQ(s(q.value(0).isNull() ? QStringLiteral("") : Decimal::fromVariant(q.value(0)).toString(0)), initial);
        EXPECT_EQ(q.value(1).toInt(), 12);
        EXPECT_EQ(q.value(2).toInt(), 1);
        EXPECT_TRUE(Decimal::fromVariant(q.value(3)).isZero());
        EXPECT_TRUE(Decimal::fromVariant(q.value(4)).isZero());
        // With nothing carried, 上期计划 stays NULL, and the master row's subsidy is 0.
        EXPECT_TRUE(q.value(5).isNull());
        EXPECT_EQ(scalar(QStringLiteral("select 贴补水量 from %1").arg(kTableB)).toInt(), 0);
    }
}

// A master meter starts from its last reading; one never read (as basic data adds it) from its meter's
// initial reading in the stock, else from nothing.
TEST_P(PlanGeneration, AMasterMeterStartsFromItsReadingElseItsMetersInitialReading) {
    // Each case gives M1's own reading, its meter, Z001's initial reading and the expected
    // previous reading. 1000 wins over 30; without a reading Z001 gives 30, or nothing when its
    // initial reading is empty; Z999 gets no initial reading here, so it ends empty.
    const struct {
        const char* reading;  // D_总表信息.抄表示数
        const char* meter;    // D_总表信息.水表编号
        const char* initial;  // 初始示数 of Z001 in the stock
        const char* previous;
    } cases[] = {
        {"1000", "Z001", "30", "1000"},
        {"", "Z001", "30", "30"},
        {"", "Z001", "", ""},
        {"", "Z999", "30", ""},
    };
    // An empty text maps to a NULL QVariant, so the empty cases write NULL.
    const auto value = [](const char* text) { return *text ? QVariant(QString::fromLatin1(text)) : QVariant(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reading) + "|" + c.meter + "|" + c.initial);
        // 抄表计划, 贴补水量 and 是否核减 are reset too, so only the reading and the meter decide where M1
        // starts.
        sql(QStringLiteral("update D_总表信息 set 抄表示数 = ?, 水表编号 = ?, 抄表计划 = NULL, 贴补水量 = NULL, 是否核减 = NULL "
                           "where 总表名称 = 'M1'"),
            {value(c.reading), QString::fromLatin1(c.meter)});
        sql(QStringLiteral("update E_水表信息 set 初始示数 = ? where 水表编号 = 'Z001'"), {value(c.initial)});
        ASSERT_TRUE(deletePlan(conn(), kPlan).written);
        generate();
        const QVariant previous = scalar(QStringLiteral("select 上期示数 from %1 where 总表名称 = 'M1'").arg(kTableB));
        // The previous reading is read as an integer and compared as text, and NULL is compared as
        // empty.
        EXPECT_EQ(s(previous.isNull() ? QString() : QString::number(previous.toLongLong())), c.previous);
    }
}

// The chosen master meters decide the rows: one whose manager is no employee brings its customers without
// a manager, one chosen twice brings its customers twice, and one without customers brings none.
TEST_P(PlanGeneration, ChosenMasterMetersBringTheirCustomersWithOrWithoutAManager) {
    // W1's manager is set to a name that is no employee. Its customer 100002 then comes without
    // manager and phone, shown as '-' through coalesce. M1 chosen twice brings 100001 twice, and
    // X9 brings no one.
    sql(QStringLiteral("update D_总表信息 set 管理人员 = '王五' where 总表名称 = 'W1'"));
    GenerationInput in = planInput();
    in.masters = {QStringLiteral("M1"), QStringLiteral("W1"), QStringLiteral("X9"), QStringLiteral("M1")};
    const Outcome out = generatePlan(conn(), in);
    ASSERT_TRUE(out.written) << s(out.error) << s(out.message);
    EXPECT_EQ(column(QStringLiteral("select 用户编号 || ':' || coalesce(管理人员, '-') || ':' || coalesce(报修电话, '-') "
                                    "from %1 order by 用户编号")
                         .arg(kTableA)),
              (QStringList{"100001:张三:13800000001", "100001:张三:13800000001", "100002:-:-"}));
}

// A customer with one meter and a second carried row that names another meter comes in once, with the row
// of its own meter.
TEST_P(PlanGeneration, TwoCarriedRowsOfOneCustomerBringOneRow) {
    // The extra carried row for 100001 names meter S009, not the customer's S001, and an older
    // plan. Generation still yields one row, holding the S001 row's values 120, 0.30, 10 and
    // 2009N10_2009N11.
    sql(QStringLiteral("insert into K_水表示数 (用户编号,水表编号,水表示数,累积欠费,贴补水量,贴补核减,抄表时间,抄表计划) values "
                       "('100001','S009',300,1.10,4,1,'11','2009N8_2009N9')"));
    generate();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where 用户编号='100001'").arg(kTableA)).toInt(), 1);
    QSqlQuery q = sql(QStringLiteral("select 上期示数,上期欠费,贴补水量,上期计划 from %1 where 用户编号='100001'").arg(kTableA));
    ASSERT_TRUE(q.next());
    const QString carried = QStringLiteral("%1 %2 %3 %4")
                                .arg(q.value(0).toInt())
                                .arg(Decimal::fromVariant(q.value(1)).toString(2))
                                .arg(q.value(2).toInt())
                                .arg(q.value(3).toString().trimmed());
    EXPECT_EQ(s(carried), "120 0.30 10 2009N10_2009N11");
}

// After a reading is entered, generating the same plan is refused with an information box. It
// keeps the one plan row, the two customer rows and the entered 130.
TEST_P(PlanGeneration, SamePlanAgainChangesNothing) {
    generate();
    sql(QStringLiteral("update %1 set 本期示数 = 130 where 用户编号 = '100001'").arg(kTableA));
    const Outcome again = generatePlan(conn(), planInput());
    EXPECT_FALSE(again.written);
    EXPECT_EQ(s(again.message), "数据库中该计划已经存在!");
    EXPECT_EQ(s(again.caption), "提示");
    EXPECT_EQ(again.icon, MsgIcon::Information);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(kTableA)).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select 本期示数 from %1 where 用户编号='100001'").arg(kTableA)).toInt(), 130);
}

// A cleared name, no master meters and no use types are each refused by message. The last check
// shows that no plan row or customer table was written.
TEST_P(PlanGeneration, RefusesBeforeWritingAnything) {
    struct Case {
        const char* label;
        std::function<void(GenerationInput&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"no name", [](GenerationInput& in) { in.name.clear(); }, "选择抄表开始月份和结束月份以设置抄表计划名称!"},
        {"no master", [](GenerationInput& in) { in.masters.clear(); }, "请选择你要抄表的所属总表"},
    };
    for (const Case& c : cases) {
        GenerationInput in = planInput();
        c.change(in);
        const Outcome out = generatePlan(conn(), in);
        EXPECT_FALSE(out.written) << c.label;
        EXPECT_EQ(s(out.message), c.message) << c.label;
    }
    sql(QStringLiteral("delete from B_用水性质"));
    const Outcome noTypes = generatePlan(conn(), planInput());
    EXPECT_EQ(s(noTypes.message), "请先设置用水性质!");
    EXPECT_EQ(noTypes.icon, MsgIcon::Information);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt(), 0);
    EXPECT_FALSE(tableExists(kTableA));

    // A name that cannot name a table fails without writing.
    GenerationInput bad = planInput();
    bad.name = QStringLiteral("2010N1_2010N1;drop");
    EXPECT_FALSE(generatePlan(conn(), bad).error.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt(), 0);
}

// Months must be plain decimal digits from 1 to 12. -5 and -0 count as integers out of range,
// while +7, letters, 1.0 and a full-width digit count as non-integers. Each refusal is a message
// with an empty error, and nothing is written.
TEST_P(PlanGeneration, MonthsAreWholeNumbersFromOneToTwelve) {
    struct Case {
        const char* start;
        const char* end;
        const char* message;
    };
    const Case cases[] = {
        {"-5", "1", "开始月份必须是1到12之间的整数！"},  {"-0", "1", "开始月份必须是1到12之间的整数！"},
        {"+7", "1", "开始月份必须是整数！"},            {"abc", "1", "开始月份必须是整数！"},
        {"x", "1", "开始月份必须是整数！"},             {"12", "13", "结束月份必须是1到12之间的整数！"},
        {"12", "0", "结束月份必须是1到12之间的整数！"}, {"12", "1.0", "结束月份必须是整数！"},
        {"12", "１", "结束月份必须是整数！"},
    };
    for (const Case& c : cases) {
        GenerationInput in = planInput();
        in.startMonth = QString::fromUtf8(c.start);
        in.endMonth = QString::fromUtf8(c.end);
        const Outcome out = generatePlan(conn(), in);
        EXPECT_FALSE(out.written) << c.start << " " << c.end;
        EXPECT_TRUE(out.error.isEmpty()) << c.start << " " << c.end;
        EXPECT_EQ(s(out.message), c.message) << c.start << " " << c.end;
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt(), 0);
    EXPECT_FALSE(tableExists(kTableA));
}

// Each round two desks generate the same plan at once. The loser is told the plan exists, and the
// tables hold one copy (two customers, one master row) before deletePlan clears it for the next
// round.
TEST_P(PlanGeneration, TwoDesksGeneratingOnePlanMakeItOnce) {
    const GenerationInput input = planInput();
    for (int round = 0; round < test::raceRounds(); ++round) {
        std::vector<Outcome> outs(2);
        test::runDesks(paramsFor(plantDb()), 2,
                       [&](int desk, Connection& c) { outs[desk] = generatePlan(c, input); });
        EXPECT_EQ(s(loser(outs).message), "数据库中该计划已经存在!");
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt(), 1);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(kTableA)).toInt(), 2);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(kTableB)).toInt(), 1);
        ASSERT_TRUE(deletePlan(conn(), kPlan).written);
    }
}

// With the plan row deleted but its tables left, generation still reports the plan as existing,
// without an error, and writes no plan row.
TEST_P(PlanGeneration, TablesLeftWithoutAPlanRowCountAsThePlan) {
    generate();
    sql(QStringLiteral("delete from J_抄表计划"));
    const Outcome out = generatePlan(conn(), planInput());
    EXPECT_TRUE(out.error.isEmpty()) << s(out.error);
    EXPECT_EQ(s(out.message), "数据库中该计划已经存在!");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt(), 0);
}

TEST_P(PlanGeneration, AFailureLeavesNoHalfMadePlan) {
    // A use type named like a fixed column makes the master table fail after the plan row and the
    // customer table were written.
    sql(QStringLiteral("insert into B_用水性质 (用水性质,水费单价) values ('户贴补水', 1)"));
    // The failure comes back as an error. The plan row and both tables are all gone, so the
    // earlier writes are undone together with the failing one.
    const Outcome out = generatePlan(conn(), planInput());
    EXPECT_FALSE(out.written);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt(), 0);
    EXPECT_FALSE(tableExists(kTableA));
    EXPECT_FALSE(tableExists(kTableB));
}

// A plan not yet submitted holds its master meters and its meters: a second plan over some of those master
// meters is refused once, naming each with the plan, and a meter moved from it to another master meter is left
// out of that one's plan, named. Both end at the first plan's submission. Plan names and master meters are compared whole.
TEST_P(PlanGeneration, AMeterIsInOneOpenPlan) {
    const QString second = QStringLiteral("2010N2_2010N3");
    const struct {
        const char* name;
        QStringList firstMasters;
        bool moved;      // 100001 moved from M1 to W1 after the first plan was made
        bool submitted;  // the first plan, 100001 read at 135, submitted before the second
        QStringList secondMasters;
        QStringList refused;        // the refusal names them; none: generated
        const char* rows;           // the second plan's rows: customer:meter:master:start
        bool leftOut;               // 100001's meter named as left out
    } cases[] = {
        {"the same master meter", {"M1"}, false, false, {"W1", "M1"}, {"M1"}, "", false},
        {"blanks around it in the open plan's range", {" M1 "}, false, false, {"M1"}, {"M1"}, "", false},
        {"both master meters, one chosen twice", {"M1", "W1"}, false, false, {"W1", "X9", "M1", "W1"}, {"W1", "M1"}, "", false},
        {"another master meter", {"M1"}, false, false, {"W1"}, {}, "100002:S002:W1:50", false},
        {"a master meter whose name holds the other's", {"M10"}, false, false, {"M1"}, {}, "100001:S001:M1:120", false},
        {"a meter moved from the open plan's master meter", {"M1"}, true, false, {"W1"}, {}, "100002:S002:W1:50", true},
        {"the same master meter once submitted", {"M1"}, false, true, {"M1"}, {}, "100001:S001:M1:135", false},
        {"the moved meter once submitted", {"M1"}, true, true, {"W1"}, {}, "100001:S001:W1:135|100002:S002:W1:50", false},
    };
    // Each case starts over: both plans' tables are dropped, plan and unpaid rows cleared, and
    // 100001 is back on M1 with its carried 120 and plan.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& plan : {kPlan, second})
            for (const QString& table : {customerTable(plan), masterTable(plan)})
                sql(QStringLiteral("drop table if exists ") + table);
        sql(QStringLiteral("delete from J_抄表计划"));
        sql(QStringLiteral("delete from S_E未交用户"));
        sql(QStringLiteral("update G_抄表信息 set 总表名称 = 'M1' where 用户编号 = '100001'"));
        sql(QStringLiteral("update K_水表示数 set 水表示数 = 120, 抄表计划 = '2009N10_2009N11' where 用户编号 = '100001'"));

        GenerationInput first = planInput();
        first.masters = c.firstMasters;
        ASSERT_TRUE(generatePlan(conn(), first).written);
        // firstRows is the first plan's customer count. It is checked at the end to show that the
        // second generation left the first plan unchanged.
        const int firstRows = scalar(QStringLiteral("select count(*) from %1").arg(kTableA)).toInt();
        if (c.moved) sql(QStringLiteral("update G_抄表信息 set 总表名称 = 'W1' where 用户编号 = '100001'"));
        if (c.submitted) {
            // Submitting the first plan with 100001 read at 135 carries that reading, so the
            // second plan starts 100001 from 135 in the submitted cases.
            sql(QStringLiteral("update %1 set 本期示数 = 135, 票据状态 = '未打印'").arg(kTableA));
            ASSERT_TRUE(submitPlan(conn(), kPlan).written);
        }

        GenerationInput in = planInput();
        in.name = second;
        in.startMonth = QStringLiteral("2");
        in.endMonth = QStringLiteral("3");
        in.masters = c.secondMasters;
        const Outcome out = generatePlan(conn(), in);
        EXPECT_TRUE(out.error.isEmpty()) << s(out.error);
        // An empty refused list means the second plan is expected to be written. Worked cases: "
        // M1 " in the open range still matches M1, while M10 does not match M1.
        const bool refused = !c.refused.isEmpty();
        EXPECT_EQ(out.written, !refused);
        QStringList named;
        for (const QString& m : c.refused) named << masterInOpenPlanText(m, kPlan);
        // The expected text has one line per refused master meter, in the order of refused, each
        // named once: chosen W1, X9, M1, W1 gives W1 then M1. Otherwise it is the left-out notice,
        // or else nothing.
        const QString told = refused     ? named.join(QLatin1Char('\n'))
                             : c.leftOut ? leftOutMetersText(second, {leftOutMeterLine(QStringLiteral("100001"), QStringLiteral("S001"), kPlan)})
                                         : QString();
        EXPECT_EQ(s(out.message), s(told));
        EXPECT_EQ(column(QStringLiteral("select 计划名称 from J_抄表计划 order by 计划名称")),
                  (refused ? QStringList{kPlan} : QStringList{kPlan, second}));
        EXPECT_EQ(tableExists(customerTable(second)), !refused);
        if (!refused) {
            // Each row reads customer:meter:master:previous reading, joined with '|' in customer
            // order so it can be compared with the case's rows.
            const QStringList rows = column(QStringLiteral("select 用户编号 || ':' || 水表编号 || ':' || 所属总表 || ':' || "
                                                           "cast(上期示数 as text) from %1 order by 用户编号")
                                                .arg(customerTable(second)));
            EXPECT_EQ(s(rows.join(QLatin1Char('|'))), c.rows);
        }
        // The first plan stays as it was made.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(kTableA)).toInt(), firstRows);
    }
}

// Meters held by two other open plans (moved to W1 after each plan was made) are left out of W1's plan, each
// named with its plan, while a third open plan that holds none of them leaves W1's own customer in.
TEST_P(PlanGeneration, MetersOfSeveralOpenPlansAreEachLeftOutAndNamed) {
    addBook();
    // Two more first-level master meters, X1 and X2, are added, and 100012 and 100013 are moved
    // onto them, so each of the three open plans below holds one master meter.
    sql(QStringLiteral("insert into D_总表信息 (水表编号,总表名称,总表别名,管理人员,总表性质,贴补水量,是否核减,抄表示数) "
                       "values ('Z003','X1','X1A','张三','一级总表',0,1,0), ('Z004','X2','X2A','张三','一级总表',0,1,0)"));
    sql(QStringLiteral("update G_抄表信息 set 总表名称 = 'X1' where 用户编号 = '100012'"));
    sql(QStringLiteral("update G_抄表信息 set 总表名称 = 'X2' where 用户编号 = '100013'"));
    const struct {
        QString name, master;
    } open[] = {{kPlan, QStringLiteral("M1")}, {QStringLiteral("2010N2_2010N3"), QStringLiteral("X1")},
                {QStringLiteral("2010N4_2010N5"), QStringLiteral("X2")}};
    for (const auto& o : open) {
        GenerationInput in = planInput();
        in.name = o.name;
        in.masters = {o.master};
        ASSERT_TRUE(generatePlan(conn(), in).written) << s(o.name);
    }
    // Once all three plans exist, 100011 and 100012 move to W1. Their meters are held by kPlan
    // through M1 and by 2010N2_2010N3 through X1, while 2010N4_2010N5 holds only 100013.
    sql(QStringLiteral("update G_抄表信息 set 总表名称 = 'W1' where 用户编号 in ('100011', '100012')"));

    GenerationInput in = planInput();
    in.name = QStringLiteral("2010N6_2010N7");
    in.masters = {QStringLiteral("W1")};
    const Outcome out = generatePlan(conn(), in);
    ASSERT_TRUE(out.written) << s(out.error) << s(out.message);
    // The latest plan first, as the open plans are listed.
    EXPECT_EQ(s(out.message), s(leftOutMetersText(in.name, {leftOutMeterLine(QStringLiteral("100012"), QStringLiteral("B02"),
                                                                              QStringLiteral("2010N2_2010N3")),
                                                             leftOutMeterLine(QStringLiteral("100011"), QStringLiteral("B01"), kPlan)})));
    // Only W1's own customer 100002 enters the new plan.
    EXPECT_EQ(column(QStringLiteral("select 用户编号 from %1 order by 用户编号").arg(customerTable(in.name))),
              QStringList{QStringLiteral("100002")});
}

// One desk submits a plan while another generates the next plan over its master meter: the next plan is
// either refused or made after the submission, from the readings it carried.
TEST_P(PlanGeneration, GenerationBesideSubmissionBillsEachMeterOnce) {
    // next covers months 2 and 3 over planInput's master meters, M1 and W1, so it collides with
    // kPlan until kPlan is submitted.
    GenerationInput next = planInput();
    next.name = QStringLiteral("2010N2_2010N3");
    next.startMonth = QStringLiteral("2");
    next.endMonth = QStringLiteral("3");
    const QString nextTable = customerTable(next.name);
    for (int round = 0; round < test::raceRounds(); ++round) {
        // Later rounds undo the last one: next is deleted, kPlan reopened, 100001's carried
        // reading set back to 120 and the unpaid list emptied. The first round instead generates
        // kPlan and enters 135 for 100001.
        if (round > 0) {
            ASSERT_TRUE(deletePlan(conn(), next.name).written);
            sql(QStringLiteral("update J_抄表计划 set 计划状态 = '录入示数'"));
            sql(QStringLiteral("update K_水表示数 set 水表示数 = 120 where 用户编号 = '100001'"));
            sql(QStringLiteral("delete from S_E未交用户"));
        } else {
            generate();
            sql(QStringLiteral("update %1 set 本期示数 = 135, 票据状态 = '未打印' where 用户编号 = '100001'").arg(kTableA));
        }
        std::vector<Outcome> outs(2);
        test::runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            // Desk 0 submits kPlan while desk 1 generates next.
            outs[desk] = desk == 0 ? submitPlan(c, kPlan) : generatePlan(c, next);
        });
        ASSERT_TRUE(outs[0].written) << s(outs[0].error) << s(outs[0].message);
        EXPECT_TRUE(outs[1].error.isEmpty()) << s(outs[1].error);
        // A written plan must have run after the submission, so 100001 starts from 135. A refusal
        // names both of kPlan's master meters, and generating again alone must then succeed.
        if (outs[1].written) {
            EXPECT_EQ(scalar(QStringLiteral("select 上期示数 from %1 where 用户编号 = '100001'").arg(nextTable)).toInt(), 135);
        } else {
            EXPECT_EQ(s(outs[1].message), s(masterInOpenPlanText(QStringLiteral("M1"), kPlan) + QLatin1Char('\n') +
                                            masterInOpenPlanText(QStringLiteral("W1"), kPlan)));
            ASSERT_TRUE(generatePlan(conn(), next).written);
        }
    }
}

// Each test starts from kPlan with 100001 read at 135, accumulated arrears 0.40 and an unprinted
// bill. The master row is read at 1200, and an earlier plan's unpaid row exists for 100009.
class PlanSubmission : public test::ReadingTest {
protected:
    void SetUp() override {
        ReadingTest::SetUp();
        if (HasFatalFailure()) return;
        generate();
        sql(QStringLiteral("update %1 set 本期示数 = 135, 累积欠费 = 0.40, 票据状态 = '未打印' where 用户编号 = '100001'")
                .arg(kTableA));
        sql(QStringLiteral("update %1 set 本期示数 = 1200").arg(kTableB));
        sql(QStringLiteral("insert into S_E未交用户 (用户编号,未交计划,滞纳时间) values ('100009','2009N10_2009N11','2009-12-01')"));
    }
};

TEST_P(PlanSubmission, CarriesReadCustomersListsUnpaidAndClosesThePlan) {
    const Outcome out = submitPlan(conn(), kPlan);
    ASSERT_TRUE(out.written) << s(out.error);
    EXPECT_EQ(s(out.message), "计划[2009N12_2010N1]提交成功,该计划完全终结!");
    EXPECT_EQ(out.icon, MsgIcon::Information);

    // 100001 was read, so its carried row now holds 135, the 0.40, the end month 1 as reading time
    // and this plan's name.
    QSqlQuery k = sql(QStringLiteral("select 水表示数,累积欠费,抄表时间,抄表计划 from K_水表示数 where 用户编号 = '100001'"));
    ASSERT_TRUE(k.next());
    EXPECT_EQ(k.value(0).toInt(), 135);
    EXPECT_EQ(s(Decimal::fromVariant(k.value(1)).toString(2)), "0.40");
    EXPECT_EQ(s(k.value(2).toString()), "1");
    EXPECT_EQ(s(k.value(3).toString()), "2009N12_2010N1");
    // Not read in the plan: the carried row stays.
    QSqlQuery unread = sql(QStringLiteral("select 水表示数,累积欠费,抄表时间,抄表计划 from K_水表示数 where 用户编号 = '100002'"));
    ASSERT_TRUE(unread.next());
    EXPECT_EQ(unread.value(0).toInt(), 50);
    EXPECT_EQ(s(Decimal::fromVariant(unread.value(1)).toString(2)), "-0.20");
    EXPECT_EQ(s(unread.value(2).toString()), "11");
    EXPECT_EQ(s(unread.value(3).toString()), "2009N10_2009N11");

    // The one unpaid row (state 未打印), dated from the start date; a state still empty is not listed; an
    // earlier plan's row keeps its own date.
    QSqlQuery unpaid = sql(QStringLiteral("select 用户编号,未交计划,滞纳时间 from S_E未交用户 order by 用户编号"));
    ASSERT_TRUE(unpaid.next());
    EXPECT_EQ(s(unpaid.value(0).toString()), "100001");
    EXPECT_EQ(s(unpaid.value(1).toString()), "2009N12_2010N1");
    EXPECT_EQ(s(unpaid.value(2).toString()), "2010-03-01");
    ASSERT_TRUE(unpaid.next());
    EXPECT_EQ(s(unpaid.value(0).toString()), "100009");
    EXPECT_EQ(s(unpaid.value(2).toString()), "2009-12-01");
    EXPECT_FALSE(unpaid.next());

    // The first-level master meter's reading and plan move into the register; the well meter keeps its own.
    EXPECT_EQ(scalar(QStringLiteral("select 抄表示数 from D_总表信息 where 总表名称='M1'")).toInt(), 1200);
    EXPECT_EQ(text(QStringLiteral("select 抄表计划 from D_总表信息 where 总表名称='M1'")), kPlan);
    EXPECT_EQ(scalar(QStringLiteral("select 抄表示数 from D_总表信息 where 总表名称='W1'")).toInt(), 300);
    EXPECT_EQ(text(QStringLiteral("select 计划状态 from J_抄表计划")), QStringLiteral("完成"));

    // A second submission is refused and adds no unpaid row; there are still two.
    const Outcome again = submitPlan(conn(), kPlan);
    EXPECT_FALSE(again.written);
    EXPECT_EQ(s(again.message), "计划[2009N12_2010N1]的所有操作都已经完成,请重新选中要提交的计划!");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_E未交用户")).toInt(), 2);
}

// The rows already listed keep the day their late fee runs from: an earlier plan's row is never dated
// again, even when it has no date. A row left unnamed becomes this plan's, dated when it has no date.
TEST_P(PlanSubmission, DatesOnlyTheRowsItListsOrNames) {
    struct Case {
        const char* customer;
        const char* plan;  // nullptr: NULL
        const char* since;
        const char* planAfter;
        const char* sinceAfter;  // "" for NULL
    };
    // 100009 and 100011 name an earlier plan and keep their date, even when it is NULL. 100010 and
    // 100012 name no plan, so they become this plan's: 100010 gets the plan's date because it had
    // none, and 100012 keeps 2009-11-15.
    const Case cases[] = {
        {"100009", "2009N10_2009N11", "2009-12-01", "2009N10_2009N11", "2009-12-01"},
        {"100011", "2009N10_2009N11", nullptr, "2009N10_2009N11", ""},
        {"100010", nullptr, nullptr, "2009N12_2010N1", "2010-03-01"},
        {"100012", nullptr, "2009-11-15", "2009N12_2010N1", "2009-11-15"},
    };
    const auto orNull = [](const char* text) { return text ? QVariant(QString::fromUtf8(text)) : QVariant(); };
    sql(QStringLiteral("delete from S_E未交用户"));
    for (const Case& c : cases)
        sql(QStringLiteral("insert into S_E未交用户 (用户编号,未交计划,滞纳时间) values (?,?,?)"),
            {QString::fromUtf8(c.customer), orNull(c.plan), orNull(c.since)});
    ASSERT_TRUE(submitPlan(conn(), kPlan).written);
    for (const Case& c : cases) {
        QSqlQuery row = sql(QStringLiteral("select 未交计划,滞纳时间 from S_E未交用户 where 用户编号 = ?"),
                            {QString::fromUtf8(c.customer)});
        ASSERT_TRUE(row.next()) << c.customer;
        EXPECT_EQ(s(row.value(0).toString()), c.planAfter) << c.customer;
        EXPECT_EQ(s(row.value(1).toString()), c.sinceAfter) << c.customer;
    }
    // 100001, listed by this submission, is dated too.
    EXPECT_EQ(text(QStringLiteral("select 滞纳时间 from S_E未交用户 where 用户编号 = '100001'")), QStringLiteral("2010-03-01"));
}

// A row read and not settled would never be billed once the plan is closed: submission is refused naming its
// master meter, writing nothing. Rows not read do not count.
TEST_P(PlanSubmission, RefusedWhileARowItReadIsNotSettled) {
    struct Case {
        const char* name;
        const char* customer;  // the row changed from the fixture's
        const char* set;
        const char* master;  // "": submitted
    };
    // A row counts as read when 本期示数 is set and as settled when 票据状态 is set. 100002 read without a
    // state is refused naming W1; 100001 with its state cleared is refused naming M1; 100002 with
    // neither is unread and ignored.
    const Case cases[] = {
        {"W1's row read", "100002", "本期示数 = 60", "W1"},
        {"M1's row unsettled", "100001", "票据状态 = null", "M1"},
        {"W1's row unread", "100002", "票据状态 = null", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts from 100001 read and unprinted and 100002 unread, then applies its
        // single change.
        sql(QStringLiteral("update %1 set 本期示数 = 135, 票据状态 = '未打印' where 用户编号 = '100001'").arg(kTableA));
        sql(QStringLiteral("update %1 set 本期示数 = null, 票据状态 = null where 用户编号 = '100002'").arg(kTableA));
        sql(QStringLiteral("update %1 set %2 where 用户编号 = ?").arg(kTableA, QString::fromUtf8(c.set)),
            {QString::fromLatin1(c.customer)});
        const Outcome out = submitPlan(conn(), kPlan);
        EXPECT_TRUE(out.error.isEmpty()) << s(out.error);
        const bool submitted = !*c.master;
        EXPECT_EQ(out.written, submitted);
        if (!submitted) EXPECT_EQ(s(out.message), s(unsettledPlanText(kPlan, QString::fromLatin1(c.master))));
        EXPECT_EQ(text(QStringLiteral("select 计划状态 from J_抄表计划")), submitted ? QStringLiteral("完成") : QStringLiteral("录入示数"));
        // A refusal writes nothing: K_水表示数 keeps 120 and the unpaid list keeps its one fixture
        // row. A submission carries 135 and lists 100001.
        EXPECT_EQ(scalar(QStringLiteral("select 水表示数 from K_水表示数 where 用户编号 = '100001'")).toInt(), submitted ? 135 : 120);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_E未交用户")).toInt(), submitted ? 2 : 1);
    }
}

TEST_P(PlanSubmission, TwoDesksSubmittingOnePlanSubmitItOnce) {
    // Both customers' bills are unprinted, so a successful submission lists exactly 100001 and
    // 100002.
    sql(QStringLiteral("update %1 set 票据状态 = '未打印'").arg(kTableA));
    for (int round = 0; round < test::raceRounds(); ++round) {
        // Each round reopens the plan and empties the unpaid list before the two desks submit at
        // once.
        sql(QStringLiteral("update J_抄表计划 set 计划状态 = '录入示数'"));
        sql(QStringLiteral("delete from S_E未交用户"));
        std::vector<Outcome> outs(2);
        test::runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) { outs[desk] = submitPlan(c, kPlan); });
        EXPECT_EQ(s(loser(outs).message), "计划[2009N12_2010N1]的所有操作都已经完成,请重新选中要提交的计划!");
        // Each unpaid customer of the plan once.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_E未交用户")).toInt(), 2);
        EXPECT_EQ(scalar(QStringLiteral("select count(distinct 用户编号) from S_E未交用户")).toInt(), 2);
    }
}

TEST_P(PlanSubmission, InvoiceStatesDecideTheUnpaidList) {
    struct Case {
        const char* state;  // nullptr: NULL
        bool listed;
    };
    // A plan whose read rows are not settled is not submitted: the rows without a state are unread.
    const Case cases[] = {{nullptr, false}, {"未分配", true}, {"未打印", true}, {"已打印", false}};
    sql(QStringLiteral("delete from S_E未交用户"));
    for (const Case& c : cases) {
        sql(QStringLiteral("update J_抄表计划 set 计划状态 = '录入示数'"));
        sql(QStringLiteral("delete from S_E未交用户"));
        // The second binding is a boolean: true sets 本期示数 to 135, and false leaves it NULL through
        // the case without an else.
        sql(QStringLiteral("update %1 set 票据状态 = ?, 本期示数 = case when ? then 135 end").arg(kTableA),
            {c.state ? QVariant(QString::fromUtf8(c.state)) : QVariant(), c.state != nullptr});
        ASSERT_TRUE(submitPlan(conn(), kPlan).written);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_E未交用户")).toInt(), c.listed ? 2 : 0)
            << (c.state ? c.state : "NULL");
    }
}

// Deleting a later open plan removes only its plan row and its tables. The submitted kPlan, its
// carried readings and the two unpaid rows stay, and success comes with an empty message.
TEST_P(PlanSubmission, DeletionDropsThePlanAndItsTablesOnly) {
    ASSERT_TRUE(submitPlan(conn(), kPlan).written);
    GenerationInput other = planInput();
    other.name = QStringLiteral("2010N2_2010N3");
    other.startMonth = QStringLiteral("2");
    other.endMonth = QStringLiteral("3");
    ASSERT_TRUE(generatePlan(conn(), other).written);
    const int carried = scalar(QStringLiteral("select count(*) from K_水表示数 where 抄表计划 = ?"), {kPlan}).toInt();

    const Outcome out = deletePlan(conn(), other.name);
    EXPECT_TRUE(out.written) << s(out.error);
    EXPECT_TRUE(out.message.isEmpty());
    EXPECT_EQ(column(QStringLiteral("select 计划名称 from J_抄表计划")), QStringList{kPlan});
    EXPECT_FALSE(tableExists(QStringLiteral("CB_2010N2_2010N3_A")));
    EXPECT_FALSE(tableExists(QStringLiteral("CB_2010N2_2010N3_B")));
    EXPECT_TRUE(tableExists(kTableA));
    EXPECT_TRUE(tableExists(kTableB));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from K_水表示数 where 抄表计划 = ?"), {kPlan}).toInt(), carried);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_E未交用户")).toInt(), 2);

    // One table gone already: the plan and what is left of it still go.
    ASSERT_TRUE(generatePlan(conn(), other).written);
    sql(QStringLiteral("drop table CB_2010N2_2010N3_B"));
    const Outcome broken = deletePlan(conn(), other.name);
    // With the master table already dropped, deletion still succeeds without an error and removes
    // the customer table.
    EXPECT_TRUE(broken.error.isEmpty()) << s(broken.error);
    EXPECT_EQ(column(QStringLiteral("select 计划名称 from J_抄表计划")), QStringList{kPlan});
    EXPECT_FALSE(tableExists(QStringLiteral("CB_2010N2_2010N3_A")));
}

// Deletion of the plan in the state of each case. The plan's bills hold numbers of the invoice stock:
// 100001 ticket 5001 (bound by numbering), 100002 ticket 5002 (bound by allocation); 5003 carries 100001's
// number again but is bound to a customer of another plan, and 5004 is free.
class PlanDeletion : public test::ReadingTest {
protected:
    void SetUp() override {
        ReadingTest::SetUp();
        if (HasFatalFailure()) return;
        // The earlier plan's unpaid row for 100009 is present in every test, so deletion can be
        // shown to leave other plans' unpaid rows alone.
        sql(QStringLiteral("insert into S_E未交用户 (用户编号,未交计划,滞纳时间) values ('100009','2009N10_2009N11','2009-12-01')"));
    }
    // The plan is regenerated only when its tables are gone, so a case that refused deletion
    // reuses it. 100001 is read and numbered 5001; 100002 is read, numbered 5002 and given the
    // state of the case; the stock is rebuilt each time.
    void prepare(const char* secondState) {
        if (!tableExists(kTableA)) generate();
        sql(QStringLiteral("update %1 set 本期示数 = 135, 票据状态 = '未打印', 票据编号 = 5001 where 用户编号 = '100001'")
                .arg(kTableA));
        sql(QStringLiteral("update %1 set 本期示数 = 60, 票据状态 = ?, 票据编号 = 5002 where 用户编号 = '100002'").arg(kTableA),
            {QString::fromUtf8(secondState)});
        sql(QStringLiteral("delete from M_票据状态"));
        sql(QStringLiteral("insert into M_票据状态 (票据编号,票据状态,打印用户) values (5001,'已分配','100001'), "
                           "(5002,'未打印','100002'), (5001,'已分配','100077'), (5004,'未用',NULL)"));
    }
    // The stock as "number state customer|…", by number and customer.
    QString stock() {
        QStringList out;
        // NULL customers sort as empty text and print as '-', so the two 5001 rows always come in
        // customer order.
        QSqlQuery q = sql(QStringLiteral("select 票据编号,票据状态,coalesce(打印用户,'-') from M_票据状态 order by 票据编号, coalesce(打印用户,'')"));
        while (q.next())
            out << QStringLiteral("%1 %2 %3").arg(q.value(0).toLongLong()).arg(q.value(1).toString(), q.value(2).toString());
        return out.join(QLatin1Char('|'));
    }
};

TEST_P(PlanDeletion, RefusedOnceSubmittedOrPrintedElseFreesTheBillsNumbers) {
    // bound is the stock as prepare leaves it. freed is the stock after deletion: 100001's 5001
    // and 100002's 5002 become 未用 with no customer, while the 5001 bound to 100077 stays.
    const QString bound = QStringLiteral("5001 已分配 100001|5001 已分配 100077|5002 未打印 100002|5004 未用 -");
    const QString freed = QStringLiteral("5001 未用 -|5001 已分配 100077|5002 未用 -|5004 未用 -");
    struct Case {
        const char* name;
        const char* secondState;  // 100002's bill
        bool submitted;
        const char* message;  // empty: deleted
    };
    const Case cases[] = {
        {"submitted", "未打印", true, "计划[2009N12_2010N1]已经提交,不能删除!"},
        {"a bill printed", "已打印", false, "计划[2009N12_2010N1]中已有用户的发票已经打印,不能删除!"},
        {"open, numbered", "未打印", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.secondState);
        if (c.submitted) {
            ASSERT_TRUE(submitPlan(conn(), kPlan).written);
        }
        const int unpaid = scalar(QStringLiteral("select count(*) from S_E未交用户")).toInt();

        const Outcome out = deletePlan(conn(), kPlan);
        EXPECT_TRUE(out.error.isEmpty()) << s(out.error);
        EXPECT_EQ(s(out.message), c.message);
        const bool deleted = std::string(c.message).empty();
        EXPECT_EQ(out.written, deleted);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt(), deleted ? 0 : 1);
        EXPECT_EQ(tableExists(kTableA), !deleted);
        EXPECT_EQ(tableExists(kTableB), !deleted);
        EXPECT_EQ(stock(), deleted ? freed : bound);
        // Deletion never changes the unpaid list, whether it succeeds or is refused.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_E未交用户")).toInt(), unpaid);
        if (!deleted) {
            EXPECT_EQ(text(QStringLiteral("select 票据状态 from %1 where 用户编号 = '100002'").arg(kTableA)),
                      QString::fromUtf8(c.secondState));
        }
        if (c.submitted) {
            // Back to an open plan for the next case.
            sql(QStringLiteral("update J_抄表计划 set 计划状态 = '录入示数'"));
            // This removes only kPlan's unpaid rows, leaving 100009's.
            sql(QStringLiteral("delete from S_E未交用户 where 未交计划 = ?"), {kPlan});
        }
    }
}

// One desk deletes the plan while another submits it: either the plan is submitted and stays whole, or it
// is gone and no unpaid bill names it.
TEST_P(PlanDeletion, DeletionAndSubmissionAtOnceLeaveOneOfThem) {
    // Each round prepares kPlan, reopens it and removes its unpaid rows. Desk 0 then deletes while
    // desk 1 submits.
    for (int round = 0; round < test::raceRounds(); ++round) {
        prepare("未打印");
        sql(QStringLiteral("update J_抄表计划 set 计划状态 = '录入示数'"));
        sql(QStringLiteral("delete from S_E未交用户 where 未交计划 = ?"), {kPlan});
        std::vector<Outcome> outs(2);
        test::runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            outs[desk] = desk == 0 ? deletePlan(c, kPlan) : submitPlan(c, kPlan);
        });
        // The winner is read from the database. If the plan is gone, the submission found nothing
        // and no unpaid row names the plan. Otherwise the deletion was refused as submitted, and
        // both read customers are listed.
        const bool deleted = scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt() == 0;
        const int named = scalar(QStringLiteral("select count(*) from S_E未交用户 where 未交计划 = ?"), {kPlan}).toInt();
        if (deleted) {
            EXPECT_TRUE(outs[0].written);
            EXPECT_FALSE(outs[1].written);
            EXPECT_TRUE(outs[1].error.isEmpty()) << s(outs[1].error);
            EXPECT_EQ(s(outs[1].message), "计划[2009N12_2010N1]已经不存在,请重新选中要提交的计划!");
            EXPECT_EQ(named, 0);
            EXPECT_FALSE(tableExists(kTableA));
        } else {
            EXPECT_TRUE(outs[1].written) << s(outs[1].error);
            EXPECT_EQ(s(outs[0].message), "计划[2009N12_2010N1]已经提交,不能删除!");
            EXPECT_EQ(text(QStringLiteral("select 计划状态 from J_抄表计划")), QStringLiteral("完成"));
            EXPECT_EQ(named, 2);
            EXPECT_TRUE(tableExists(kTableA));
        }
    }
}

// Each suite runs only once it is instantiated here.
QUORVEL_DB_TEST(PlanGeneration);
QUORVEL_DB_TEST(PlanSubmission);
QUORVEL_DB_TEST(PlanDeletion);

// Customers with several meters: every meter has its own plan row, carried row and bill.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSqlQuery>
#include <QSqlRecord>

#include "mrdg_window.h"
#include "plans.h"
#include "reading_fixture.h"
#include "readings.h"
#include "string_grid.h"

using namespace quorvel;
using namespace quorvel::reading;
using quorvel::test::kPlan;
using quorvel::test::kTableA;

namespace {

std::string s(const QString& text) { return text.toStdString(); }

const QString kNextPlan = QStringLiteral("2010N2_2010N3");
const QString kNextA = QStringLiteral("CB_2010N2_2010N3_A");

// Besides the fixture's customers (100001 on S001 under M1): 100001 has a second meter S011 of the other
// use type and model, with a carried row of its own and an older, lower carried row of S001 beside the
// first; 100004 has two meters of which only S041 has a carried row; 100005 has one meter whose carried
// row names another meter (older data); 100006 has one meter and two such rows.
class SeveralMeters : public test::ReadingTest {
protected:
    void SetUp() override {
        ReadingTest::SetUp();
        if (HasFatalFailure()) return;
        sql(QStringLiteral("insert into E_水表信息 (水表编号,规格型号,水表状态,最大示数) values ('S011','LXS-20','在用',99999), "
                           "('S041','LXS-15','在用',99999), ('S042','LXS-15','在用',99999), "
                           "('S051','LXS-15','在用',99999), ('S061','LXS-15','在用',99999)"));
        sql(QStringLiteral("insert into H_用户信息 (用户编号,户主姓名) values ('100004','王四'), ('100005','王五'), "
                           "('100006','王六')"));
        sql(QStringLiteral("insert into G_抄表信息 (用户编号,水表编号,用水性质,最小需量,总表名称,所属账本,本组序号,收费方式,用户状态) "
                           "values ('100001','S011','B商业',0,'M1','1',3,'用水量*用水单价','正常'), "
                           "('100004','S041','A居民',0,'M1','2',1,'用水量*用水单价','正常'), "
                           "('100004','S042','A居民',0,'M1','2',2,'用水量*用水单价','正常'), "
                           "('100005','S051','A居民',0,'M1','2',3,'用水量*用水单价','正常'), "
                           "('100006','S061','A居民',0,'M1','2',4,'用水量*用水单价','正常')"));
        sql(QStringLiteral("insert into K_水表示数 (用户编号,水表编号,水表示数,累积欠费,贴补水量,贴补核减,抄表时间,抄表计划) values "
                           "('100001','S011',400,2.50,3,1,'9','2009N8_2009N9'), "
                           "('100001','S001',90,0.10,0,1,'10','2009N9_2009N10'), "
                           "('100004','S041',200,0.60,0,1,'11','2009N10_2009N11'), "
                           "('100005','S059',70,1.50,5,1,'11','2009N10_2009N11'), "
                           "('100006','S068',10,0,0,1,'11','2009N9_2009N10'), "
                           "('100006','S069',20,0.70,0,1,'11','2009N10_2009N11')"));
        generate();
    }

    // The plan after kPlan, months 2 to 3.
    void generateNextPlan() {
        GenerationInput next = planInput();
        next.name = kNextPlan;
        next.startMonth = QStringLiteral("2");
        next.endMonth = QStringLiteral("3");
        const Outcome generated = generatePlan(conn(), next);
        ASSERT_TRUE(generated.written) << s(generated.error) << s(generated.message);
    }

    // The reading window, logged in, on its reading entry.
    std::unique_ptr<TFrm_MRDG> readingWindow() {
        auto window = std::make_unique<TFrm_MRDG>();
        window->attach(&conn(), QStringLiteral("001"), QStringLiteral("一厂"));
        EXPECT_TRUE(window->readEmployee());
        window->bsSkinButton5Click();
        return window;
    }
    // The grid of `book` of master meter M1 in `plan`.
    static void showBook(TFrm_MRDG& window, const QString& plan, const QString& book) {
        window.sButD1Click();
        window.sCmbBoxDA1->setCurrentText(plan);
        window.sCmbBoxDA2->setCurrentText(QStringLiteral("M1"));
        window.sCmbBoxDA3->setCurrentText(book);
        window.sButDA2Click();
    }

    // A row of a plan table by customer and meter, its columns joined by "|" ("-" for NULL, amounts with two
    // places whatever the backend returns).
    QString planRow(const QString& table, const QString& customer, const QString& meter, const QString& columns) {
        static const QStringList amounts{"抄表水费", "贴补水费", "容量水费", "水资源费", "最小需量", "排污水费", "上期欠费", "累积欠费"};
        QSqlQuery q = sql(QStringLiteral("select %1 from %2 where 用户编号 = ? and 水表编号 = ?").arg(columns, table),
                          {customer, meter});
        if (!q.next()) return QStringLiteral("no row");
        QStringList out;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            if (v.isNull())
                out << QStringLiteral("-");
            else if (amounts.contains(q.record().fieldName(i)))
                out << Decimal::fromVariant(v).rounded(2).toString(2);
            else
                out << v.toString().trimmed();
        }
        EXPECT_FALSE(q.next()) << s(customer) << " " << s(meter);
        return out.join(QLatin1Char('|'));
    }
    // Previous reading, arrears, subsidy, previous plan and start month of a meter's row.
    QString carriedIn(const QString& table, const QString& customer, const QString& meter) {
        return planRow(table, customer, meter, QStringLiteral("上期示数,上期欠费,贴补水量,上期计划,始抄表时"));
    }
    // The carried rows of a customer: meter, reading, arrears and plan, by meter and reading.
    QStringList carriedRows(const QString& customer) {
        QStringList out;
        QSqlQuery q = sql(QStringLiteral("select 水表编号,水表示数,累积欠费,抄表计划 from K_水表示数 where 用户编号 = ? "
                                         "order by 水表编号, 水表示数"),
                          {customer});
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(q.value(0).toString(), q.value(1).toString(),
                            Decimal::fromVariant(q.value(2)).toString(2), q.value(3).toString().trimmed());
        return out;
    }
    CustomerReadingResult read(const QString& customer, const QString& meter, long long previous, long long current,
                               long long subsidy) {
        CustomerReading in;
        in.plan = kPlan;
        in.master = QStringLiteral("M1");
        in.customer = customer;
        in.meter = meter;
        in.readingText = QString::number(current);
        in.previous = previous;
        in.current = current;
        in.subsidy = subsidy;
        return storeCustomerReading(conn(), in);
    }
};

}  // namespace

TEST_P(SeveralMeters, EachMeterComesInWithItsOwnCarriedRow) {
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(kTableA)).toInt(), 7);
    const struct {
        const char* customer;
        const char* meter;
        const char* carried;  // 上期示数|上期欠费|贴补水量|上期计划|始抄表时
    } cases[] = {
        // Of two rows of one meter the one read highest, on both backends.
        {"100001", "S001", "120|0.30|10|2009N10_2009N11|12"},
        {"100001", "S011", "400|2.50|3|2009N8_2009N9|12"},
        {"100004", "S041", "200|0.60|0|2009N10_2009N11|12"},
        // A meter without a carried row of its own comes in as a customer without one.
        {"100004", "S042", "-|0.00|0|-|12"},
        // One meter in the register: its customer's row whatever meter it names, the highest read of two.
        {"100005", "S051", "70|1.50|5|2009N10_2009N11|12"},
        {"100006", "S061", "20|0.70|0|2009N10_2009N11|12"},
        // Its subsidy is not credited (贴补核减 0).
        {"100002", "S002", "50|-0.20|0|2009N10_2009N11|12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(carriedIn(kTableA, QString::fromLatin1(c.customer), QString::fromLatin1(c.meter))), c.carried)
            << c.customer << " " << c.meter;
}

TEST_P(SeveralMeters, EachMeterIsReadAndChargedOnItsOwnRow) {
    // S011: use type B商业 (4 a cubic metre, sewage rate 1, resource rate 0.3), model LXS-20 (5 a month),
    // two months: 10 m³ and 3 m³ of subsidy give 40, 12, 10, 3.90, 0 and 8.
    const CustomerReadingResult second = read(QStringLiteral("100001"), QStringLiteral("S011"), 400, 410, 3);
    ASSERT_TRUE(second.outcome.written) << s(second.outcome.error) << s(second.outcome.message);
    EXPECT_EQ(s(planRow(kTableA, "100001", "S011", "本期示数,抄表水量,抄表水费,贴补水费,容量水费,水资源费,最小需量,排污水费")),
              "410|10|40.00|12.00|10.00|3.90|0.00|8.00");
    EXPECT_EQ(s(planRow(kTableA, "100001", "S001", "本期示数,抄表水量,抄表水费")), "-|-|-");

    // S001: A居民 at 2.5 on LXS-15 (3 a month), minimum 5.
    ASSERT_TRUE(read(QStringLiteral("100001"), QStringLiteral("S001"), 120, 135, 10).outcome.written);
    EXPECT_EQ(s(planRow(kTableA, "100001", "S001", "本期示数,抄表水量,抄表水费,贴补水费,容量水费,水资源费,最小需量,排污水费")),
              "135|15|37.50|25.00|6.00|5.00|25.00|4.00");
    EXPECT_EQ(s(planRow(kTableA, "100001", "S011", "本期示数,抄表水量,抄表水费")), "410|10|40.00");

    // Each meter's own largest reading bounds its reading.
    sql(QStringLiteral("update E_水表信息 set 最大示数 = 999 where 水表编号 = 'S011'"));
    const CustomerReadingResult above = read(QStringLiteral("100001"), QStringLiteral("S011"), 400, 1000, 3);
    EXPECT_FALSE(above.outcome.written);
    EXPECT_EQ(s(above.outcome.message), "本期示数不能大于水表的最大示数999！");
    ASSERT_TRUE(read(QStringLiteral("100001"), QStringLiteral("S001"), 120, 1000, 10).outcome.written);
    // A meter the plan has no row of stores nothing and says so, as the grid's other refusals do.
    const CustomerReadingResult none = read(QStringLiteral("100001"), QStringLiteral("S999"), 120, 130, 0);
    EXPECT_FALSE(none.outcome.written);
    EXPECT_TRUE(none.outcome.error.isEmpty());
    EXPECT_EQ(s(none.outcome.caption), "提示");
    EXPECT_EQ(none.outcome.icon, MsgIcon::Information);
    EXPECT_EQ(s(none.outcome.message), "抄表计划中没有用户[100001]水表[S999]的抄表记录！");
}

TEST_P(SeveralMeters, TheReadingGridStoresTheRowTyped) {
    auto window = readingWindow();
    ASSERT_FALSE(HasFailure());
    showBook(*window, kPlan, QStringLiteral("1"));
    StringGrid* g = window->sGrid_M;
    ASSERT_EQ(g->rowCountAll(), 3);
    ASSERT_EQ(g->cell(2, 2), QStringLiteral("S011"));

    g->selectCell(6, 2);
    for (QChar ch : QStringLiteral("412")) window->sGrid_MKeyPress(0, QString(ch));
    EXPECT_TRUE(window->sGrid_MKeyPress(Qt::Key_Return, QStringLiteral("\r")));
    EXPECT_EQ(g->cell(7, 2), QStringLiteral("12"));
    EXPECT_EQ(s(planRow(kTableA, "100001", "S011", "本期示数,抄表水量,抄表水费")), "412|12|48.00");
    EXPECT_EQ(s(planRow(kTableA, "100001", "S001", "本期示数,抄表水量")), "-|-");
    EXPECT_TRUE(g->cell(6, 1).isEmpty());

    // A row whose meter the plan no longer holds is refused in the grid's own box.
    g->setCell(2, 2, QStringLiteral("S999"));
    ASSERT_EQ(g->row(), 2);
    for (QChar ch : QStringLiteral("415")) window->sGrid_MKeyPress(0, QString(ch));
    messages().clear();
    window->sGrid_MKeyPress(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(s(messages().last().caption), "提示");
    EXPECT_EQ(messages().last().icon, MsgIcon::Information);
    EXPECT_EQ(s(messages().last().text), "抄表计划中没有用户[100001]水表[S999]的抄表记录！");
    EXPECT_EQ(s(planRow(kTableA, "100001", "S011", "本期示数")), "412");
}

// S042 has no carried row. Typed in the grid, its first reading starts from the stock's initial reading
// where the stock holds one; else it is the meter's first and bills only what the plan bills at no water
// (capacity 2 months × 3, sewage 2 × 2.5 × 0.8). Submission gives it a carried row, and the next plan bills
// its water from there.
TEST_P(SeveralMeters, AMeterWithoutACarriedRowIsReadInTheGridFromItsFirstReading) {
    const struct {
        const char* initial;  // S042's 初始示数 in the stock
        const char* first;    // 上期示数|本期示数|抄表水量|抄表水费|容量水费|水资源费|最小需量|排污水费 of the first plan
    } cases[] = {
        {"", "-|37|0|0.00|6.00|0.00|0.00|4.00"},
        {"30", "30|37|7|17.50|6.00|1.40|0.00|4.00"},
    };
    const QString items = QStringLiteral("上期示数,本期示数,抄表水量,抄表水费,容量水费,水资源费,最小需量,排污水费");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initial);
        // A submitted plan is not deleted: the last case's plans are opened again first.
        sql(QStringLiteral("update J_抄表计划 set 计划状态 = '录入示数'"));
        for (const QString& plan : {kPlan, kNextPlan}) ASSERT_TRUE(deletePlan(conn(), plan).written);
        sql(QStringLiteral("delete from K_水表示数 where 水表编号 = 'S042'"));
        sql(QStringLiteral("update E_水表信息 set 初始示数 = ? where 水表编号 = 'S042'"),
            {*c.initial ? QVariant(QString::fromLatin1(c.initial)) : QVariant()});
        generate();

        auto window = readingWindow();
        ASSERT_FALSE(HasFailure());
        // Types `reading` into S042's row of `plan`, book 2, and confirms it; the row's previous reading as shown.
        const auto typeReading = [&](const QString& plan, const QString& reading) {
            showBook(*window, plan, QStringLiteral("2"));
            StringGrid* g = window->sGrid_M;
            int row = 1;
            while (row < g->rowCountAll() && g->cell(2, row) != QStringLiteral("S042")) ++row;
            EXPECT_LT(row, g->rowCountAll());
            if (row >= g->rowCountAll()) return QStringLiteral("no row");
            const QString shown = g->cell(5, row);
            g->selectCell(6, row);
            for (QChar ch : reading) window->sGrid_MKeyPress(0, QString(ch));
            messages().clear();
            EXPECT_TRUE(window->sGrid_MKeyPress(Qt::Key_Return, QStringLiteral("\r")));
            EXPECT_TRUE(messages().messages.empty()) << s(messages().texts().join(QLatin1Char('|')));
            return shown;
        };
        EXPECT_EQ(s(typeReading(kPlan, QStringLiteral("37"))), c.initial);
        EXPECT_EQ(s(planRow(kTableA, "100004", "S042", items)), c.first);

        settleReadRows(kPlan);
        ASSERT_TRUE(submitPlan(conn(), kPlan).written);
        EXPECT_EQ(s(planRow(QStringLiteral("K_水表示数"), "100004", "S042", QStringLiteral("水表示数,抄表计划"))),
                  "37|" + s(kPlan));
        generateNextPlan();
        if (HasFatalFailure()) return;
        EXPECT_EQ(s(typeReading(kNextPlan, QStringLiteral("45"))), "37");
        EXPECT_EQ(s(planRow(kNextA, "100004", "S042", items)), "37|45|8|20.00|6.00|1.60|0.00|4.00");
    }
}

TEST_P(SeveralMeters, SubmissionCarriesEachMeterAndListsItsUnpaidBill) {
    // Every meter read 10 above its previous reading (S042 from nothing to 5); the arrears left per meter.
    sql(QStringLiteral("update %1 set 本期示数 = coalesce(上期示数, 0) + case when 上期示数 is null then 5 else 10 end, "
                       "累积欠费 = 0.10, 票据状态 = '已打印'")
            .arg(kTableA));
    sql(QStringLiteral("update %1 set 累积欠费 = 0.40, 票据状态 = '未打印' where 水表编号 in ('S001', 'S051')").arg(kTableA));
    // S042's row twice, as a master meter named twice in the plan brings it.
    sql(QStringLiteral("insert into %1 (用户编号,水表编号,所属总表,所属账本,本组序号,终抄表时,本期示数,累积欠费,票据状态) "
                       "select 用户编号,水表编号,所属总表,所属账本,本组序号,终抄表时,本期示数,累积欠费,票据状态 from %1 "
                       "where 水表编号 = 'S042'")
            .arg(kTableA));
    const Outcome out = submitPlan(conn(), kPlan);
    ASSERT_TRUE(out.written) << s(out.error);

    // Both rows of S001 take S001's plan row, S011 its own.
    EXPECT_EQ(carriedRows(QStringLiteral("100001")),
              (QStringList{"S001|130|0.40|" + kPlan, "S001|130|0.40|" + kPlan, "S011|410|0.10|" + kPlan}));
    // A meter without a carried row gets one of its own, once.
    EXPECT_EQ(carriedRows(QStringLiteral("100004")),
              (QStringList{"S041|210|0.10|" + kPlan, "S042|5|0.10|" + kPlan}));
    // One meter in the register: its rows that name another meter move on, as before.
    EXPECT_EQ(carriedRows(QStringLiteral("100005")), (QStringList{"S059|80|0.40|" + kPlan}));
    EXPECT_EQ(carriedRows(QStringLiteral("100006")),
              (QStringList{"S068|30|0.10|" + kPlan, "S069|30|0.10|" + kPlan}));

    // The unpaid list names each bill's meter.
    QStringList unpaid;
    QSqlQuery q = sql(QStringLiteral("select 用户编号, 水表编号, 未交计划 from S_E未交用户 order by 用户编号"));
    while (q.next()) unpaid << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
    EXPECT_EQ(unpaid, (QStringList{"100001|S001|" + kPlan, "100005|S051|" + kPlan}));

    // The next plan starts each meter from its own reading and arrears.
    generateNextPlan();
    if (HasFatalFailure()) return;
    const QString after = QStringLiteral("上期示数,上期欠费,上期计划");
    const auto carried = [&](const char* customer, const char* meter) {
        return s(planRow(kNextA, QString::fromLatin1(customer), QString::fromLatin1(meter), after));
    };
    EXPECT_EQ(carried("100001", "S001"), "130|0.40|" + s(kPlan));
    EXPECT_EQ(carried("100001", "S011"), "410|0.10|" + s(kPlan));
    EXPECT_EQ(carried("100004", "S041"), "210|0.10|" + s(kPlan));
    EXPECT_EQ(carried("100004", "S042"), "5|0.10|" + s(kPlan));
    EXPECT_EQ(carried("100005", "S051"), "80|0.40|" + s(kPlan));
    EXPECT_EQ(carried("100006", "S061"), "30|0.10|" + s(kPlan));
}

TEST_P(SeveralMeters, MasterStatisticsCountEachMetersVolumeOnce) {
    // Each M1 row read a volume of its own; 100001's S011 is of type B商业, the rest A居民. A customer with
    // two meters has two register rows, which must not count each of its plan rows twice. 100006's meter
    // changed since the plan was made: with one meter in the register, its row still counts.
    sql(QStringLiteral("update %1 set 抄表水量 = case 水表编号 when 'S001' then 5 when 'S011' then 7 when 'S041' then 11 "
                       "when 'S042' then 13 when 'S051' then 17 when 'S061' then 19 else 0 end, 本期示数 = 1")
            .arg(kTableA));
    const struct {
        const char* swapped;  // 100006's register meter
        int households, business;
    } cases[] = {{"S061", 65, 7}, {"S062", 65, 7}};
    for (const auto& c : cases) {
        sql(QStringLiteral("update G_抄表信息 set 水表编号 = ? where 用户编号 = '100006'"), {QString::fromLatin1(c.swapped)});
        const Outcome out = computeMasterStatistics(conn(), kPlan);
        ASSERT_TRUE(out.written) << s(out.error);
        QSqlQuery b = sql(QStringLiteral("select * from %1 where 总表名称 = 'M1'").arg(quorvel::test::kTableB));
        ASSERT_TRUE(b.next());
        EXPECT_EQ(b.value(QStringLiteral("A居民")).toInt(), c.households) << c.swapped;
        EXPECT_EQ(b.value(QStringLiteral("B商业")).toInt(), c.business) << c.swapped;
        EXPECT_EQ(b.value(QStringLiteral("实收水量")).toInt(), c.households + c.business) << c.swapped;
        EXPECT_EQ(Decimal::fromVariant(b.value(QStringLiteral("B商业水费"))).rounded(2).toString(2), QStringLiteral("28.00"))
            << c.swapped;
    }
    // A plan row whose meter left the register of a customer with two meters names neither of them.
    sql(QStringLiteral("update G_抄表信息 set 水表编号 = 'S019' where 水表编号 = 'S011'"));
    ASSERT_TRUE(computeMasterStatistics(conn(), kPlan).written);
    QSqlQuery b = sql(QStringLiteral("select * from %1 where 总表名称 = 'M1'").arg(quorvel::test::kTableB));
    ASSERT_TRUE(b.next());
    EXPECT_EQ(b.value(QStringLiteral("A居民")).toInt(), 65);
    EXPECT_EQ(b.value(QStringLiteral("B商业")).toInt(), 0);
}

QUORVEL_DB_TEST(SeveralMeters);

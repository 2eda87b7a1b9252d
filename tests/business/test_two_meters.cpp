// A customer with two meters through the counter businesses: each work order names one meter, and its
// steps reach that meter's register, carried and stock rows alone; the next plan then bills each meter
// from its own reading, and the cash desk takes each bill once.
#include <gtest/gtest.h>

#include <QDate>
#include <algorithm>

#include "account_closing.h"
#include "bill.h"
#include "business_fixture.h"
#include "desks.h"
#include "meter_fault.h"
#include "paged_rows.h"
#include "payment.h"
#include "plan_tables.h"
#include "plans.h"
#include "readings.h"
#include "relocation.h"
#include "schema.h"
#include "sewage_credit.h"
#include "shared_steps.h"
#include "suspension.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

// Every seeded order, register row and carried row belongs to this customer. The upgrade and
// replaced-meter tests add a second customer, 100002, where a one-meter customer is needed.
const QString kCustomer = QStringLiteral("100001");
const OwnerData kOwner{QStringLiteral("张三"), QString(), QString(), QString()};

// Rows in code-point order, whatever the server's collation makes of Chinese text.
QList<QStringList> sorted(QList<QStringList> rows)
{
    // QStringList's operator< compares element by element and QString's compares by UTF-16 code
    // unit, so the order does not depend on the server. For example, "销户" sorts after "W1" in
    // registerRows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Gives customer 100001 two residential DN15 meters under master M1 and book B1: W1 at position 1
// carried at 100, and W2 at position 2 carried at 500. Minimum demand is 0, so a survey fee is
// volume × 2 + 0.5 + volume × 10 × 0.01 with no minimum to lift it. The two carried readings
// differ, so a fee taken from the wrong meter's row shows up as a different amount.
class TwoMeters : public BusinessTest {
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        if (HasFatalFailure())
            return;
        addOrder("KE-100001-1", kCustomer, "6", "W1");
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values (?, '张三')"), {kCustomer});
        // Both masters exist so that a relocation can move W2 to M2 and billAndPay can still plan
        // it there.
        for (const char* master : {"M1", "M2"})
            sql(QStringLiteral("insert into D_总表信息 (总表名称, 总表性质) values (?, '一级总表')"), {QString::fromUtf8(master)});
        sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价, 排污水费, 水资源费) values ('居民', 2, 0.5, 0)"));
        sql(QStringLiteral("insert into I_容量水费 (用水性质, 水表型号, 容量水费) values ('居民', 'DN15', 10)"));
        for (const auto& [meter, position, reading] : {std::tuple{"W1", 1, 100}, {"W2", 2, 500}}) {
            sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态, 最大示数) values (?, 'DN15', '在用', 99999)"),
                {QString::fromUtf8(meter)});
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量, 总表名称, 所属账本, 本组序号, "
                               "收费方式, 用户状态) values (?, ?, '居民', 0, 'M1', 'B1', ?, '用水量*用水单价', '正常')"),
                {kCustomer, QString::fromUtf8(meter), position});
            sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 累积欠费, 贴补水量, 贴补核减) "
                               "values (?, ?, ?, 0, 0, 0)"),
                {kCustomer, QString::fromUtf8(meter), reading});
        }
        // N1 starts in stock state 正品. A fault build moves it to 已配, and the archive moves it to
        // 在用.
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态, 最大示数) values ('N1', 'DN15', '正品', 99999)"));
    }

    // Builds the application that fault, relocation, suspension and closing share here: fixed date
    // and reason, the owner data, and the meter. An empty meter leaves the choice to the step,
    // which refuses it for a two-meter customer.
    FaultApplication application(const QString& order, const QString& kind, const QString& meter)
    {
        return {order, kCustomer, QStringLiteral("2010-09-01"), kind, QStringLiteral("理由"), kOwner, meter};
    }
    // An agreed archive with no meter given, so the step must take the meter the order already
    // names.
    BusinessArchive agreed(const QString& order) { return {order, kCustomer, "同意", "好", "2010-09-03", {}}; }

    QList<QStringList> registerRows()
    {
        // Casting 本组序号 to integer and then to text makes position 2 read as "2" whatever numeric
        // type the server returns. The rows are sorted in code because the meter column can hold
        // "销户".
        return sorted(selectRows(conn(), QStringLiteral("select 水表编号, 总表名称, 所属账本, cast(cast(本组序号 as integer) as text), "
                                                        "用户状态 from G_抄表信息 where 用户编号=?"),
                                 {kCustomer}));
    }
    QList<QStringList> carriedRows()
    {
        // Sorted in SQL because the meter codes read here are ASCII. 贴补核减 is cast straight to
        // text, so 0 and 1 compare as "0" and "1".
        return selectRows(conn(), QStringLiteral("select 水表编号, cast(cast(水表示数 as integer) as text), "
                                                 "cast(cast(贴补水量 as integer) as text), cast(贴补核减 as text) "
                                                 "from K_水表示数 where 用户编号=? order by 水表编号"),
                          {kCustomer});
    }
    QStringList states(std::initializer_list<const char*> meters)
    {
        QStringList out;
        for (const char* m : meters)
            out << meterState(QString::fromUtf8(m));
        return out;
    }
    QList<QStringList> logRows()
    {
        // Sorted in code because 操作状态 is Chinese. Each row pairs a meter with the state the log
        // recorded for it.
        return sorted(selectRows(conn(), QStringLiteral("select 水表编号, 操作状态 from E_水表日志")));
    }

    // A plan of both master meters, each meter read 10 more than its previous reading, and every bill
    // paid at the cash desk; a second payment of a bill is refused. The rows as meter, previous reading,
    // invoiced amount and invoice state.
    QList<QStringList> billAndPay()
    {
        // The plan covers both masters, so a meter that a relocation moved to M2 is still read.
        const QString plan = QStringLiteral("2010N9_2010N10");
        reading::GenerationInput in;
        in.name = plan;
        in.date = QStringLiteral("2010-09-28");
        in.masters = {QStringLiteral("M1"), QStringLiteral("M2")};
        in.startMonth = QStringLiteral("9");
        in.endMonth = QStringLiteral("10");
        const reading::Outcome generated = reading::generatePlan(conn(), in);
        // EXPECT rather than ASSERT, because ASSERT_* compiles only in functions returning void.
        // On failure the rows still come back for the caller to compare.
        EXPECT_TRUE(generated.written) << generated.error.toStdString() << generated.message.toStdString();
        const QString table = reading::customerTable(plan);
        const QList<QStringList> rows = selectRows(
            conn(), QStringLiteral("select 水表编号, 所属总表, cast(cast(上期示数 as integer) as text), "
                                   "cast(cast(贴补水量 as integer) as text) from %1 where 用户编号=? order by 水表编号")
                        .arg(table),
            {kCustomer});
        // The same day is used to load each bill and to book its payment.
        const QDate today(2010, 10, 5);
        // The cashier that every booking names by number 0901. It is inserted on each call, and
        // each test calls billAndPay once.
        conn().exec(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 开票人员) values ('0901', '收费员', 1)"));
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList& r = rows[i];
            reading::CustomerReading read;
            read.plan = plan;
            read.master = r[1];
            read.customer = kCustomer;
            read.meter = r[0];
            read.previous = r[2].toLongLong();
            // Ten units per meter give 10 × 2 = 20 in water. Capacity 20 and sewage 2 over the
            // plan's two months bring every meter to the 42 the tests expect. A carried subsidy
            // does not lower this while 贴补核减 is 0.
            read.current = read.previous + 10;
            read.subsidy = r[3].toLongLong();
            read.readingText = QString::number(read.current);
            const reading::CustomerReadingResult stored = reading::storeCustomerReading(conn(), read);
            EXPECT_TRUE(stored.outcome.written) << r[0].toStdString() << stored.outcome.error.toStdString();
            // The bill is looked up by meter as well as customer, so each meter's plan row gets
            // its own bill.
            const counter::Bill bill = counter::loadCurrentBill(conn(), plan, kCustomer, Decimal(), today, r[0]);
            EXPECT_TRUE(bill.found && bill.invoiceAmount) << r[0].toStdString();
            // A missing invoice amount skips the booking, since the amount is dereferenced below.
            if (!bill.invoiceAmount)
                continue;
            // Invoice numbers 9001 and 9002 keep the two meters' bookings apart. The invoice
            // amount fills both amount fields.
            const counter::Booking booking{bill, QString::number(9001 + i), *bill.invoiceAmount, *bill.invoiceAmount,
                                           QStringLiteral("收费员"), QStringLiteral("0901"), today};
            const Outcome paid = counter::bookPayment(conn(), booking);
            EXPECT_TRUE(paid.done()) << r[0].toStdString() << paid.text.toStdString();
            // Booking the same bill again must be refused with the cash desk's repeat-payment
            // message, so each bill is taken once.
            EXPECT_EQ(counter::bookPayment(conn(), booking).text, QStringLiteral("该票据已经收费，不能重复收费！"));
        }
        QList<QStringList> out;
        QSqlQuery q = sql(QStringLiteral("select 水表编号, 上期示数, 开票金额, 票据状态 from %1 where 用户编号=? order by 水表编号")
                              .arg(table),
                          {kCustomer});
        while (q.next())
            out << QStringList{q.value(0).toString(), Decimal::fromVariant(q.value(1), 0).toString(0),
                               Decimal::fromVariant(q.value(2), 0).toString(0), q.value(3).toString()};
        return out;
    }

    // A plan of M1 from month `from` to `to`, each of the customer's meters read `volume` above its previous
    // reading through the reading unit, then submitted. Per meter: previous and current reading, volume and
    // the water, subsidy, capacity and sewage charges.
    QList<QStringList> readAndSubmit(const QString& plan, int from, int to, long long volume)
    {
        reading::GenerationInput in;
        in.name = plan;
        in.date = QStringLiteral("2010-12-28");
        in.masters = {QStringLiteral("M1")};
        in.startMonth = QString::number(from);
        in.endMonth = QString::number(to);
        const reading::Outcome generated = reading::generatePlan(conn(), in);
        EXPECT_TRUE(generated.written) << generated.error.toStdString() << generated.message.toStdString();
        const QString table = reading::customerTable(plan);
        // coalesce turns a missing previous reading into "", which toLongLong reads as 0, so such
        // a meter is read from 0 up to the volume.
        const QList<QStringList> rows = selectRows(
            conn(), QStringLiteral("select 水表编号, coalesce(cast(cast(上期示数 as integer) as text), ''), "
                                   "cast(cast(贴补水量 as integer) as text) from %1 where 用户编号=? order by 水表编号")
                        .arg(table),
            {kCustomer});
        for (const QStringList& r : rows) {
            reading::CustomerReading read;
            read.plan = plan;
            read.master = QStringLiteral("M1");
            read.customer = kCustomer;
            read.meter = r[0];
            read.previous = r[1].toLongLong();
            read.current = read.previous + volume;
            read.subsidy = r[2].toLongLong();
            read.readingText = QString::number(read.current);
            const reading::CustomerReadingResult stored = reading::storeCustomerReading(conn(), read);
            EXPECT_TRUE(stored.outcome.written) << r[0].toStdString() << stored.outcome.error.toStdString();
        }
        QList<QStringList> out;
        QSqlQuery q = sql(QStringLiteral("select 水表编号, 上期示数, 本期示数, 抄表水量, 抄表水费, 贴补水费, 容量水费, 排污水费 "
                                         "from %1 where 用户编号=? order by 水表编号")
                              .arg(table),
                          {kCustomer});
        while (q.next()) {
            QStringList row{q.value(0).toString()};
            for (int i = 1; i < 8; ++i) {
                // Columns 1 to 3 (previous, current and volume) are shown to whole units, and the
                // four charges to two places, as in "30.00".
                const int places = i < 4 ? 0 : 2;
                row << Decimal::fromVariant(q.value(i), places).rounded(places).toString(places);
            }
            out << row;
        }
        // Ends the select's result set before the same connection settles and submits the plan.
        q.finish();
        settleReadRows(plan);
        // Submitting carries each meter's current reading forward: the second plan in the fault
        // test starts N1 at 20 and W1 at 115.
        const reading::Outcome submitted = reading::submitPlan(conn(), plan);
        EXPECT_TRUE(submitted.written) << submitted.error.toStdString();
        return out;
    }
};

TEST_P(TwoMeters, MeterFaultReplacesTheNamedMeterOnly)
{
    const QString order = QStringLiteral("KE-100001-2");
    // With two meters and none named, the application asks for one. Meter W9, not the customer's,
    // is refused by name. The count below shows that neither refusal writes an order row.
    EXPECT_EQ(applyFault(conn(), application(order, "水表故障", "")).text, chooseMeterText());
    EXPECT_EQ(applyFault(conn(), application(order, "水表故障", "W9")).text, notCustomersMeterText("W9"));
    EXPECT_EQ(count("O_F故障营业"), 0);
    ASSERT_TRUE(applyFault(conn(), application(order, "水表故障", "W2")).done());
    // The surveyed 3 becomes N1's carried subsidy once the order is archived.
    ASSERT_TRUE(surveyFault(conn(), order, "3", "老张").done());
    ASSERT_TRUE(payFault(conn(), order, "10", "5").done());
    // Fits stock meter N1 with reading 0. Only W2 goes to 待拆, and W1 stays in use.
    ASSERT_TRUE(buildFault(conn(), {order, kCustomer, "N1", "0", "老李", "2010-09-02", {}}).done());
    EXPECT_EQ(states({"W1", "W2", "N1"}), (QStringList{"在用", "待拆", "已配"}));
    ASSERT_TRUE(archiveFault(conn(), agreed(order)).done());

    // N1 takes over W2's register row with its master, book and position 2. W1's row is untouched.
    EXPECT_EQ(registerRows(), (QList<QStringList>{{"N1", "M1", "B1", "2", "正常"}, {"W1", "M1", "B1", "1", "正常"}}));
    // N1 is carried from the fitted 0 with subsidy 3 and 贴补核减 0, and W1 keeps 100.
    EXPECT_EQ(carriedRows(), (QList<QStringList>{{"N1", "0", "3", "0"}, {"W1", "100", "0", "0"}}));
    EXPECT_EQ(states({"W1", "W2", "N1"}), (QStringList{"在用", "待校", "在用"}));
    // Four log rows, two per meter: N1 fitted and then in use, and W2 to be removed and then to be
    // checked. There are none for W1.
    EXPECT_EQ(logRows(), (QList<QStringList>{{"N1", "在用"}, {"N1", "已配"}, {"W2", "待拆"}, {"W2", "待校"}}));
    // N1 is billed from 0 and W1 from 100, both at 42, so N1's subsidy of 3 is not taken while
    // 贴补核减 is 0.
    EXPECT_EQ(billAndPay(), (QList<QStringList>{{"N1", "0", "42", "已打印"}, {"W1", "100", "42", "已打印"}}));
}

TEST_P(TwoMeters, RelocationMovesAndChargesTheNamedMeterOnly)
{
    const QString order = QStringLiteral("KE-100001-2");
    ASSERT_TRUE(applyRelocation(conn(), application(order, "移表", "W2")).done());
    // The survey records reading 520 for W2 with master M2, book B9 and position 4. registerRows
    // and carriedRows show these after the archive.
    RelocationSurvey s{order, kCustomer, "520", "M2", "B9", "4", "老张", {{"A-粗", "2", "1", "2"}}, {}};
    ASSERT_TRUE(surveyRelocation(conn(), s).done());
    // W2's own carried 500: d 20 → 20 × 2 + 0.5 + 20 × 10 × 0.01 (W1's 100 would make it 882.5).
    EXPECT_EQ(count("O_D移表营业", "应缴水费=42.5 and 水表编号='W2'"), 1);
    // The payment step accepts empty amounts.
    ASSERT_TRUE(payRelocation(conn(), order, "", "", "").done());
    ASSERT_TRUE(buildRelocation(conn(), order, "老李").done());
    ASSERT_TRUE(archiveRelocation(conn(), agreed(order)).done());

    // Only W2's register row moves to M2, B9 and position 4, and only its carried reading becomes
    // the surveyed 520.
    EXPECT_EQ(registerRows(), (QList<QStringList>{{"W1", "M1", "B1", "1", "正常"}, {"W2", "M2", "B9", "4", "正常"}}));
    EXPECT_EQ(carriedRows(), (QList<QStringList>{{"W1", "100", "0", "0"}, {"W2", "520", "0", "0"}}));
    EXPECT_EQ(states({"W1", "W2"}), (QStringList{"在用", "在用"}));
    // W2, now under M2, is planned with W1, and each bills 42 from its own previous reading.
    EXPECT_EQ(billAndPay(), (QList<QStringList>{{"W1", "100", "42", "已打印"}, {"W2", "520", "42", "已打印"}}));
}

TEST_P(TwoMeters, SuspensionAndResumptionActOnTheNamedMeterOnly)
{
    const QString order = QStringLiteral("KE-100001-2");
    // W1 is named, so only W1's register row, meter state and carried reading change.
    ASSERT_TRUE(applySuspension(conn(), application(order, "暂停", "W1")).done());
    ASSERT_TRUE(surveySuspension(conn(), order, kCustomer, "130", "老张").done());
    // W1's own carried 100: d 30 → 60 + 0.5 + 3 (W2's 500 would bill the minimum, 0.5).
    EXPECT_EQ(count("O_E暂停营业", "应缴水费=63.5"), 1);
    ASSERT_TRUE(paySuspension(conn(), order, "20").done());
    ASSERT_TRUE(buildSuspension(conn(), order, "老李").done());
    ASSERT_TRUE(archiveSuspension(conn(), agreed(order)).done());

    // W1 is suspended and carried at the surveyed 130. W2 is untouched, and the one log row is
    // W1's.
    EXPECT_EQ(registerRows(), (QList<QStringList>{{"W1", "M1", "B1", "1", "暂停"}, {"W2", "M1", "B1", "2", "正常"}}));
    EXPECT_EQ(carriedRows(), (QList<QStringList>{{"W1", "130", "0", "0"}, {"W2", "500", "0", "0"}}));
    EXPECT_EQ(states({"W1", "W2"}), (QStringList{"暂停", "在用"}));
    EXPECT_EQ(logRows(), (QList<QStringList>{{"W1", "暂停"}}));
    // A suspended meter is not read: the plan bills W2 alone.
    EXPECT_EQ(billAndPay(), (QList<QStringList>{{"W2", "500", "42", "已打印"}}));

    const QString resume = QStringLiteral("KE-100001-3");
    // W1 is the customer's one suspended meter: the application takes it, and refuses the other.
    EXPECT_EQ(applyResumption(conn(), resume, kCustomer, "2010-10-08", "暂停恢复", "回来", "W2").text, notSuspendedMeterText("W2"));
    // With no meter given, the customer's one suspended meter, W1, is taken and stored on the
    // order.
    ASSERT_TRUE(applyResumption(conn(), resume, kCustomer, "2010-10-08", "暂停恢复", "回来").done());
    EXPECT_EQ(count("O_G暂停恢复", "原表编号='W1'"), 1);
    ASSERT_TRUE(surveyResumption(conn(), resume, "老张", "可以").done());
    ASSERT_TRUE(payResumption(conn(), resume, "10").done());
    // After this build the order's 传票状态 is 4, the value passed to resumptionListSql below. The
    // list yields one row for the order even though the customer has two register rows.
    ASSERT_TRUE(buildResumption(conn(), resume, "老李", "W1", "装").done());
    // The order is listed once, with its own meter.
    EXPECT_EQ(selectRows(conn(), QStringLiteral("select 水表编号 from (%1) r").arg(resumptionListSql(4))),
              (QList<QStringList>{{"W1"}}));
    ASSERT_TRUE(archiveResumption(conn(), {resume, kCustomer, "同意", "好", "2010-10-09", {}}).done());
    EXPECT_EQ(registerRows(), (QList<QStringList>{{"W1", "M1", "B1", "1", "正常"}, {"W2", "M1", "B1", "2", "正常"}}));
    EXPECT_EQ(states({"W1", "W2"}), (QStringList{"在用", "在用"}));
    // Log rows for W1 only: 暂停 from the suspension archive and 在用 from the resumption archive.
    EXPECT_EQ(logRows(), (QList<QStringList>{{"W1", "在用"}, {"W1", "暂停"}}));
}

TEST_P(TwoMeters, SewageCreditAndClosingReachTheNamedMeterOnly)
{
    const QString sewage = QStringLiteral("KE-100001-2");
    // A sewage credit also needs a named meter when the customer has two.
    EXPECT_EQ(applySewage(conn(), {sewage, kCustomer, "2010-09-01", "排污", "冲洗", "张三"}).text, chooseMeterText());
    ASSERT_TRUE(applySewage(conn(), {sewage, kCustomer, "2010-09-01", "排污", "冲洗", "张三", "W2"}).done());
    ASSERT_TRUE(surveySewage(conn(), {sewage, "10", "15", "老张", true, {}}).done());
    ASSERT_TRUE(archiveSewage(conn(), agreed(sewage)).done());
    // Only W2's carried row takes the credit, with subsidy 5 and 贴补核减 1. W1's row stays at zeros.
    EXPECT_EQ(carriedRows(), (QList<QStringList>{{"W1", "100", "0", "0"}, {"W2", "500", "5", "1"}}));

    const QString closing = QStringLiteral("KE-100001-3");
    ASSERT_TRUE(applyClosing(conn(), application(closing, "销户", "W2")).done());
    ASSERT_TRUE(surveyClosing(conn(), closing, "510", "20", "老张").done());
    ASSERT_TRUE(buildClosing(conn(), closing, "老李").done());
    ASSERT_TRUE(archiveClosing(conn(), agreed(closing)).done());
    // W2's register row keeps its master, book and position, but its meter becomes "销户". The meter
    // W2 goes to 待校.
    EXPECT_EQ(registerRows(), (QList<QStringList>{{"W1", "M1", "B1", "1", "正常"}, {"销户", "M1", "B1", "2", "正常"}}));
    EXPECT_EQ(states({"W1", "W2"}), (QStringList{"在用", "待校"}));
    // The customer keeps one meter: its next order names it without being asked.
    ASSERT_TRUE(applySuspension(conn(), application("KE-100001-4", "暂停", "")).done());
    // The "销户" row is not counted as a meter, so W1 is the customer's only one and the empty
    // application takes it.
    EXPECT_EQ(scalar("select 水表编号 from O_E暂停营业").toString(), QStringLiteral("W1"));
}

// Older data: W2 is in the register without a carried row. Its fault archive gives the new meter one, with
// the construction reading and the surveyed credit (its 贴补核减 0, as a new connection's, so the next plan
// does not take the credit); from there each plan bills N1 as it bills W1, which had a row all along.
TEST_P(TwoMeters, FaultArchiveOfAMeterWithoutACarriedRowGivesTheNewMeterOne)
{
    // W2 is left in the register with no carried row, as older data holds it.
    sql(QStringLiteral("delete from K_水表示数 where 水表编号='W2'"));
    const QString order = QStringLiteral("KE-100001-2");
    ASSERT_TRUE(applyFault(conn(), application(order, "水表故障", "W2")).done());
    ASSERT_TRUE(surveyFault(conn(), order, "8", "老张").done());
    ASSERT_TRUE(payFault(conn(), order, "10", "5").done());
    // N1 is fitted with reading 5. After the archive it is carried at 5, with the surveyed 8 as
    // subsidy and 贴补核减 0.
    ASSERT_TRUE(buildFault(conn(), {order, kCustomer, "N1", "5", "老李", "2010-09-02", {}}).done());
    ASSERT_TRUE(archiveFault(conn(), agreed(order)).done());
    EXPECT_EQ(registerRows(), (QList<QStringList>{{"N1", "M1", "B1", "2", "正常"}, {"W1", "M1", "B1", "1", "正常"}}));
    EXPECT_EQ(carriedRows(), (QList<QStringList>{{"N1", "5", "8", "0"}, {"W1", "100", "0", "0"}}));

    // 15 m³ at 2, capacity 10 and sewage 2 × 0.5 a month, two months.
    EXPECT_EQ(readAndSubmit(QStringLiteral("2010N9_2010N10"), 9, 10, 15),
              (QList<QStringList>{{"N1", "5", "20", "15", "30.00", "0.00", "20.00", "2.00"},
                                  {"W1", "100", "115", "15", "30.00", "0.00", "20.00", "2.00"}}));
    // The second plan starts from the readings the first submitted, 20 and 115. Six units give
    // 12.00 in water, with the same capacity and sewage charges.
    EXPECT_EQ(readAndSubmit(QStringLiteral("2010N11_2010N12"), 11, 12, 6),
              (QList<QStringList>{{"N1", "20", "26", "6", "12.00", "0.00", "20.00", "2.00"},
                                  {"W1", "115", "121", "6", "12.00", "0.00", "20.00", "2.00"}}));
}

// Every other step that writes a meter's carried state gives a meter without a row one first, starting as
// a new connection's from the stock's initial reading; the survey fees start from there too, and without
// any reading from the survey's own (no water, the minimum).
TEST_P(TwoMeters, StepsThatWriteTheCarriedStateAddTheMissingRow)
{
    // Returns W2 to having no carried row. An empty initial reading binds NULL to 初始示数 instead of
    // a value.
    const auto withoutRow = [&](const char* initial) {
        sql(QStringLiteral("delete from K_水表示数 where 水表编号='W2'"));
        sql(QStringLiteral("update E_水表信息 set 初始示数=? where 水表编号='W2'"),
            {*initial ? QVariant(QString::fromLatin1(initial)) : QVariant()});
    };
    withoutRow("450");
    // The sewage archive creates W2's row from the initial 450 and adds the credit to it.
    const QString sewage = QStringLiteral("KE-100001-2");
    ASSERT_TRUE(applySewage(conn(), {sewage, kCustomer, "2010-09-01", "排污", "冲洗", "张三", "W2"}).done());
    ASSERT_TRUE(surveySewage(conn(), {sewage, "10", "15", "老张", true, {}}).done());
    ASSERT_TRUE(archiveSewage(conn(), agreed(sewage)).done());
    EXPECT_EQ(carriedRows(), (QList<QStringList>{{"W1", "100", "0", "0"}, {"W2", "450", "5", "1"}}));

    // The row is deleted again, because the sewage archive created it.
    withoutRow("450");
    const QString relocation = QStringLiteral("KE-100001-3");
    ASSERT_TRUE(applyRelocation(conn(), application(relocation, "移表", "W2")).done());
    RelocationSurvey survey{relocation, kCustomer, "520", "M2", "B9", "4", "老张", {{"A-粗", "2", "1", "2"}}, {}};
    ASSERT_TRUE(surveyRelocation(conn(), survey).done());
    // From the stock's 450: d 70 → 70 × 2 + 0.5 + 70 × 10 × 0.01.
    EXPECT_EQ(count("O_D移表营业", "应缴水费=147.5"), 1);
    ASSERT_TRUE(payRelocation(conn(), relocation, "", "", "").done());
    ASSERT_TRUE(buildRelocation(conn(), relocation, "老李").done());
    ASSERT_TRUE(archiveRelocation(conn(), agreed(relocation)).done());
    // The relocation archive writes the surveyed 520 over the row it created from 450.
    EXPECT_EQ(carriedRows(), (QList<QStringList>{{"W1", "100", "0", "0"}, {"W2", "520", "0", "0"}}));

    // With 初始示数 NULL the created row has no reading to start from. The archive still leaves W2
    // carried at the surveyed 130.
    withoutRow("");
    const QString suspension = QStringLiteral("KE-100001-4");
    ASSERT_TRUE(applySuspension(conn(), application(suspension, "暂停", "W2")).done());
    ASSERT_TRUE(surveySuspension(conn(), suspension, kCustomer, "130", "老张").done());
    // No reading before 130: no water, the minimum 0 and the sewage charge.
    EXPECT_EQ(count("O_E暂停营业", "应缴水费=0.5"), 1);
    ASSERT_TRUE(paySuspension(conn(), suspension, "20").done());
    ASSERT_TRUE(buildSuspension(conn(), suspension, "老李").done());
    ASSERT_TRUE(archiveSuspension(conn(), agreed(suspension)).done());
    EXPECT_EQ(carriedRows(), (QList<QStringList>{{"W1", "100", "0", "0"}, {"W2", "130", "0", "0"}}));
}

// Two desks archive two orders of W2, which has no carried row, at the same moment: W2 gets one row, which
// holds what both wrote.
TEST_P(TwoMeters, TwoArchivesAtOnceAddTheMissingRowOnce)
{
    // Repeats the race several times, since a duplicate or lost row may show only in some
    // interleavings.
    for (int round = 0; round < raceRounds(); ++round) {
        SCOPED_TRACE(round);
        sql(QStringLiteral("delete from K_水表示数 where 水表编号='W2'"));
        // Order numbers rise by two each round (2 and 3, then 4 and 5) because earlier rounds'
        // orders stay in their tables.
        const QString sewage = QStringLiteral("KE-100001-%1").arg(2 * round + 2);
        const QString relocation = QStringLiteral("KE-100001-%1").arg(2 * round + 3);
        ASSERT_TRUE(applySewage(conn(), {sewage, kCustomer, "2010-09-01", "排污", "冲洗", "张三", "W2"}).done());
        ASSERT_TRUE(surveySewage(conn(), {sewage, "10", "15", "老张", true, {}}).done());
        ASSERT_TRUE(applyRelocation(conn(), application(relocation, "移表", "W2")).done());
        ASSERT_TRUE(surveyRelocation(conn(), {relocation, kCustomer, "520", "M2", "B9", "4", "老张", {{"A-粗", "2", "1", "2"}}, {}}).done());
        ASSERT_TRUE(payRelocation(conn(), relocation, "", "", "").done());
        ASSERT_TRUE(buildRelocation(conn(), relocation, "老李").done());
        // Two desks, each on its own Connection: desk 0 archives the sewage credit and desk 1 the
        // relocation. Both need W2's missing row.
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            const Outcome out = desk == 0 ? archiveSewage(c, agreed(sewage)) : archiveRelocation(c, agreed(relocation));
            EXPECT_TRUE(out.done()) << desk << " " << out.text.toStdString();
        });
        // One W2 row holds both writes: the relocation's 520 and the credit's subsidy 5 and flag
        // 1. A second row, or a lost write, would change this list.
        EXPECT_EQ(carriedRows(), (QList<QStringList>{{"W1", "100", "0", "0"}, {"W2", "520", "5", "1"}}));
    }
}

// An older database: the open orders take their customer's meter where it has one; an order of a customer
// with two names none, and its archive asks for one of them rather than act on both; a refusal needs none.
TEST_P(TwoMeters, UpgradeNamesTheMeterOfOpenOrders)
{
    // Customer 100002 has one real meter, W3, plus a "销户" row that the upgrade must not count as a
    // meter.
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号) values ('100002', 'W3'), ('100002', '销户')"));
    struct Order {
        const char *table, *number, *column, *state, *open, *done;
    } const orders[] = {
        {"O_F故障营业", "传票号", "原表编号", "执行情况", "待入库", "已入库"},
        {"O_A排污营业", "传票号", "水表编号", "执行情况", "待勘查", "未入库"},
        {"O_C销户营业", "传票号", "水表编号", "执行情况", "待施工", "已入库"},
        {"O_D移表营业", "传票号", "水表编号", "执行情况", "待缴费", "已入库"},
        {"O_E暂停营业", "传票号", "水表编号", "执行情况", "待入库", "已入库"},
        {"O_G暂停恢复", "传票编号", "原表编号", "传票状态", "4", "5"},
    };
    for (const Order& o : orders) {
        // Dropping the meter column puts each order table in the older layout. Each table then
        // gets an open order of 100002, an open order of 100001 and a finished order of 100002, in
        // that id order.
        sql(QStringLiteral("alter table %1 drop column %2").arg(QString::fromUtf8(o.table), QString::fromUtf8(o.column)));
        for (const auto& [customer, state] : {std::pair{"100002", o.open}, {"100001", o.open}, {"100002", o.done}})
            sql(QStringLiteral("insert into %1 (%2, 用户编号, %3) values (?, ?, ?)")
                    .arg(QString::fromUtf8(o.table), QString::fromUtf8(o.number), QString::fromUtf8(o.state)),
                {QStringLiteral("KE-%1-2").arg(QString::fromUtf8(customer)), QString::fromUtf8(customer),
                 QString::fromUtf8(state)});
    }
    // Rolling the stored version back makes upgrade run again. The select after it reads the
    // dropped columns, so upgrade must bring them back.
    sql(QStringLiteral("update schema_version set version = 6"));
    QString error;
    ASSERT_TRUE(schema::upgrade(conn(), &error)) << error.toStdString();
    // In every table, 100002's open order takes W3. 100001's open order stays NULL because that
    // customer has two meters. The finished order stays NULL.
    for (const Order& o : orders)
        EXPECT_EQ(selectRows(conn(), QStringLiteral("select 用户编号, coalesce(%1, '-') from %2 order by id")
                                         .arg(QString::fromUtf8(o.column), QString::fromUtf8(o.table))),
                  (QList<QStringList>{{"100002", "W3"}, {"100001", "-"}, {"100002", "-"}}))
            << o.table;
    sql(QStringLiteral("update O_E暂停营业 set 申请种类='暂停'"));
    // The suspension archive asks for a meter instead of acting on both, and then refuses W3,
    // another customer's. The states check shows neither attempt changed W1 or W2.
    EXPECT_EQ(archiveSuspension(conn(), agreed("KE-100001-2")).text, chooseMeterText());
    BusinessArchive chosen = agreed("KE-100001-2");
    chosen.meter = QStringLiteral("W3");
    EXPECT_EQ(archiveSuspension(conn(), chosen).text, notCustomersMeterText("W3"));
    EXPECT_EQ(states({"W1", "W2"}), (QStringList{"在用", "在用"}));
    chosen.meter = QStringLiteral("W2");
    // With W2 chosen, only W2 is suspended, and the order row stores W2 as it is archived.
    ASSERT_TRUE(archiveSuspension(conn(), chosen).done());
    EXPECT_EQ(states({"W1", "W2"}), (QStringList{"在用", "暂停"}));
    EXPECT_EQ(registerRows(), (QList<QStringList>{{"W1", "M1", "B1", "1", "正常"}, {"W2", "M1", "B1", "2", "暂停"}}));
    EXPECT_EQ(count("O_E暂停营业", "用户编号='100001' and 水表编号='W2' and 执行情况='已入库'"), 1);
    // The upgrade filled in W3 for 100002's order, so no meter is passed.
    ASSERT_TRUE(archiveSuspension(conn(), {"KE-100002-2", "100002", "同意", "好", "2010-09-03", {}}).done());
    EXPECT_EQ(count("G_抄表信息", "用户编号='100002' and 水表编号='W3' and 用户状态='暂停'"), 1);
    sql(QStringLiteral("update O_F故障营业 set 申请种类='水表故障'"));
    // A refused fault archive needs no meter and leaves 原表编号 NULL.
    ASSERT_TRUE(archiveFault(conn(), {"KE-100001-2", kCustomer, "不同意", "不修", "2010-09-03", {}}).done());
    EXPECT_EQ(count("O_F故障营业", "用户编号='100001' and 执行情况='未入库' and 原表编号 is null"), 1);
}

// An order naming a meter that a fault has since replaced: where the customer has two meters its next step
// that acts on the meter offers the current ones and keeps the one chosen; with one, it takes that one. A
// resumption takes the suspended one: the register row the new meter took over is still suspended.
TEST_P(TwoMeters, OrdersNamingAReplacedMeterTakeACurrentOne)
{
    // A second customer, 100002, with one meter W3 carried at 70. N2 is the stock meter that
    // replaces W3.
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量) values ('100002', 'W3', '居民', 0)"));
    sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数) values ('100002', 'W3', 70)"));
    sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态, 最大示数) values ('W3', 'DN15', '在用', 99999), "
                       "('N2', 'DN15', '正品', 99999)"));
    const QString relocation = QStringLiteral("KE-100001-2"), closing = QStringLiteral("KE-100002-2");
    ASSERT_TRUE(applyRelocation(conn(), application(relocation, "移表", "W2")).done());
    // No meter is named, and 100002 has one, so the closing takes W3.
    FaultApplication closingApplication = application(closing, "销户", "");
    closingApplication.customer = QStringLiteral("100002");
    ASSERT_TRUE(applyClosing(conn(), closingApplication).done());
    const QString resumption = QStringLiteral("KE-100001-4");
    // W2 is suspended in both the meter table and the register, so the resumption inserted below
    // has a suspended meter.
    sql(QStringLiteral("update E_水表信息 set 水表状态='暂停' where 水表编号='W2'"));
    sql(QStringLiteral("update G_抄表信息 set 用户状态='暂停' where 水表编号='W2'"));
    // The resumption and the faults are stored as older data holds them: today their applications are
    // refused while another order of the meter is open.
    sql(QStringLiteral("insert into O_G暂停恢复 (传票编号, 用户编号, 申请日期, 原表编号, 传票状态) "
                       "values (?, ?, '2010-09-01', 'W2', '1')"),
        {resumption, kCustomer});
    // A fault replaces each customer's meter, W2 by N1 and W3 by N2, both fitted at reading 7. The
    // fault orders are inserted already surveyed-ready instead of applied.
    for (const auto& [customer, old, fitted] : {std::tuple{"100001", "W2", "N1"}, {"100002", "W3", "N2"}}) {
        const QString order = QStringLiteral("KE-%1-3").arg(QString::fromUtf8(customer));
        FaultApplication fault = application(order, "水表故障", QString::fromUtf8(old));
        fault.customer = QString::fromUtf8(customer);
        sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号, 申请日期, 申请种类, 申请理由, 执行情况, 原表编号) "
                           "values (?, ?, '2010-09-01', '水表故障', '理由', '待勘查', ?)"),
            {order, fault.customer, QString::fromUtf8(old)});
        ASSERT_TRUE(surveyFault(conn(), order, "0", "老张").done());
        ASSERT_TRUE(payFault(conn(), order, "10", "5").done());
        ASSERT_TRUE(buildFault(conn(), {order, fault.customer, QString::fromUtf8(fitted), "7", "老李", "2010-09-02", {}}).done());
        ASSERT_TRUE(archiveFault(conn(), {order, fault.customer, "同意", "好", "2010-09-03", {}}).done());
    }
    // Looks up the customer's order id in the given order table. It returns the view's meter
    // followed by its choices, so an empty first element means no meter is settled.
    const auto view = [this](const OrderMeterColumn& where, const QString& customer) {
        const OrderMeterView v = orderMeterView(conn(), where, scalar(QStringLiteral("select id from %1 where 用户编号=?").arg(where.table), {customer}));
        return QStringList{v.meter} + v.choices;
    };
    // 100001's relocation still names W2, which is no longer current, so the view settles on none
    // and offers N1 and W1.
    EXPECT_EQ(view(kRelocationOrderMeter, kCustomer), (QStringList{"", "N1", "W1"}));
    RelocationSurvey s{relocation, kCustomer, "520", "M2", "B9", "4", "老张", {{"A-粗", "2", "1", "2"}}, {}};
    // With no meter chosen, the survey refuses the stored W2. Choosing N1 lets it through, and the
    // fee comes from N1's carried 7.
    EXPECT_EQ(surveyRelocation(conn(), s).text, notCustomersMeterText("W2"));
    s.meter = QStringLiteral("N1");
    ASSERT_TRUE(surveyRelocation(conn(), s).done());
    // N1's own carried 7: d 513 → 513 × 2 + 0.5 + 513 × 10 × 0.01.
    EXPECT_EQ(count("O_D移表营业", "水表编号='N1' and 应缴水费=1077.8 and 执行情况='待缴费'"), 1);

    // The resumption is still listed, once, with the suspended meter its archive takes.
    EXPECT_EQ(selectRows(conn(), QStringLiteral("select 水表编号 from (%1) r order by 水表编号").arg(resumptionListSql(1))),
              (QList<QStringList>{{"N1"}}));
    ASSERT_TRUE(surveyResumption(conn(), resumption, "老张", "可以").done());
    ASSERT_TRUE(payResumption(conn(), resumption, "10").done());
    // Built with N1, the meter that took over W2's suspended register row.
    ASSERT_TRUE(buildResumption(conn(), resumption, "老李", "N1", "装").done());
    BusinessArchive resumed{resumption, kCustomer, "同意", "好", "2010-09-05", {}};
    resumed.meter = QStringLiteral("W1");
    // W1 is current but not suspended, so naming it is refused. With none named, the archive takes
    // N1 and stores it on the order.
    EXPECT_EQ(archiveResumption(conn(), resumed).text, notSuspendedMeterText("W1"));
    resumed.meter.clear();
    ASSERT_TRUE(archiveResumption(conn(), resumed).done());
    EXPECT_EQ(count("O_G暂停恢复", "原表编号='N1' and 传票状态='5'"), 1);
    EXPECT_EQ(registerRows(), (QList<QStringList>{{"N1", "M1", "B1", "2", "正常"}, {"W1", "M1", "B1", "1", "正常"}}));

    // 100002 now has only N2, so the view settles on N2 with no choices, and the closing survey
    // stores it.
    EXPECT_EQ(view(kClosingOrderMeter, QStringLiteral("100002")), (QStringList{"N2"}));
    ASSERT_TRUE(surveyClosing(conn(), closing, "80", "20", "老张").done());
    EXPECT_EQ(count("O_C销户营业", "水表编号='N2' and 执行情况='待施工'"), 1);
}

}  // namespace

// Hands the suite to the same project macro as the other business tests, so its TEST_P cases are
// instantiated.
QUORVEL_DB_TEST(TwoMeters);

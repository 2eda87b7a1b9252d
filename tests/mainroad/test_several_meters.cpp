// Three customers with a second meter through two months of the main road (generation, a reading of every
// meter, settlement, payments at the counter, submission, the next plan, readings and settlement again),
// beside the same plant without the second meters: each meter pays for its own water, and every other bill
// is what it would have been.
#include <gtest/gtest.h>

#include <QDate>
#include <QMap>
#include <algorithm>

#include "bill.h"
#include "late_fee.h"
#include "mainroad_fixture.h"
#include "payment.h"
#include "plans.h"
#include "readings.h"
#include "settlement.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString kPlan = QStringLiteral("2010N3_2010N4");
const QString kNextPlan = QStringLiteral("2010N5_2010N6");
const QDate kSettled(2010, 5, 20);      // factor (20 − 1 days) × 0.003 = 0.057
const QDate kNextSettled(2010, 7, 20);  // factor 80 days × 0.003 = 0.240

const char* const kBillColumns[] = {"上期示数", "本期示数", "抄表水量", "抄表水费", "贴补水费", "容量水费", "水资源费",
                                    "最小需量", "排污水费", "上期欠费", "滞纳金",   "本期金额", "开票金额", "累积欠费"};

// A stored value as text: amounts with their places, NULL as "-".
QString shown(const QVariant& v, int scale)
{
    return v.isNull() ? QStringLiteral("-") : Decimal::fromVariant(v, scale).rounded(scale).toString(scale);
}

class SeveralMetersRoad : public MainRoadTest {
protected:
    void SetUp() override
    {
        MainRoadTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_GE(customers.size(), 9);
        twoA = customers[6];
        twoB = customers[7];
        twoC = customers[8];
        // twoA's second meter is of another use type than its first, twoB's and twoC's of the same; the first
        // two have their own carried reading and arrears, twoC's has no carried row (reading -1).
        const struct {
            QString customer;
            bool otherType;
            int reading;
            const char* arrears;
        } second[] = {{twoA, true, 500, "1.25"}, {twoB, false, 800, "-0.35"}, {twoC, false, -1, "0.00"}};
        for (const auto& m : second) {
            const QString meter = secondMeter(m.customer);
            QSqlQuery first = sql(QStringLiteral("select G.用水性质, E.规格型号, G.所属账本, G.本组序号 from G_抄表信息 G "
                                                 "join E_水表信息 E on E.水表编号 = G.水表编号 where G.用户编号 = ?"),
                                  {m.customer});
            ASSERT_TRUE(first.next());
            QString type = first.value(0).toString();
            if (m.otherType)
                type = text(QStringLiteral("select min(用水性质) from B_用水性质 where 用水性质 <> ?"), {type});
            sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态, 最大示数) values (?, ?, '在用', 99999)"),
                {meter, first.value(1)});
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量, 总表名称, 所属账本, 本组序号, "
                               "收费方式, 用户状态) values (?, ?, ?, 0, ?, ?, ?, '用水量*用水单价', '正常')"),
                {m.customer, meter, type, master, first.value(2), Decimal::fromVariant(first.value(3)).toVariant(1)});
            if (m.reading < 0)
                continue;
            sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 累积欠费, 贴补水量, 贴补核减, 抄表时间, "
                               "抄表计划) values (?, ?, ?, ?, 0, 1, '2', 'NEW')"),
                {m.customer, meter, m.reading, QString::fromLatin1(m.arrears)});
        }
    }

    static QString secondMeter(const QString& customer) { return QStringLiteral("S2-") + customer; }

    // The rows of `master` in both plans and the carried rows of its customers, by customer, meter and
    // plan, after the road has run on `c`; `paid` are the bills of the first plan paid at the counter.
    QMap<QString, QString> runRoad(Connection& c, const QStringList& paid)
    {
        QMap<QString, QString> out;
        generate(c, kPlan, 3, 4, QStringLiteral("2010-04-28"));
        readAll(c, kPlan, 0);
        settle(c, kPlan, kSettled);
        for (const QString& key : paid) {
            const QStringList k = key.split(u'|');
            const counter::Bill bill =
                counter::loadCurrentBill(c, kPlan, k[0], *Decimal::parse(QStringLiteral("0.057")), kSettled, k[1]);
            EXPECT_TRUE(bill.found) << key.toStdString();
            const Outcome booked = counter::bookPayment(
                c, counter::Booking{bill, QStringLiteral("9001"), *bill.invoiceAmount, *bill.invoiceAmount, kEmployee,
                                    kEmployeeNo, kSettled});
            EXPECT_TRUE(booked.done()) << key.toStdString() << booked.text.toStdString();
        }
        {
            const reading::Outcome submitted = reading::submitPlan(c, kPlan);
            EXPECT_TRUE(submitted.written) << submitted.error.toStdString();
        }
        QSqlQuery k = c.exec(QStringLiteral("select K.用户编号, K.水表编号, K.水表示数, K.累积欠费, K.抄表计划 from K_水表示数 K "
                                            "join G_抄表信息 G on G.用户编号 = K.用户编号 and G.水表编号 = K.水表编号 "
                                            "where G.总表名称 = ?"),
                             {master});
        while (k.next())
            out[k.value(0).toString() + u'|' + k.value(1).toString() + QStringLiteral("|carried")] =
                shown(k.value(2), 0) + u'|' + shown(k.value(3), 2) + u'|' + k.value(4).toString();
        QSqlQuery unpaid = c.exec(QStringLiteral("select 用户编号, 水表编号 from S_E未交用户 where 未交计划 = ?"), {kPlan});
        while (unpaid.next())
            out[unpaid.value(0).toString() + u'|' + unpaid.value(1).toString() + QStringLiteral("|unpaid")] = kPlan;

        generate(c, kNextPlan, 5, 6, QStringLiteral("2010-06-28"));
        readAll(c, kNextPlan, 1);
        settle(c, kNextPlan, kNextSettled);

        for (const QString& plan : {kPlan, kNextPlan}) {
            QStringList columns;
            for (const char* column : kBillColumns)
                columns << QString::fromUtf8(column);
            QSqlQuery q = c.exec(QStringLiteral("select 用户编号, 水表编号, %1 from %2 where 所属总表 = ?")
                                     .arg(columns.join(u','), reading::customerTable(plan)),
                                 {master});
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < columns.size(); ++i) {
                    const int scale = i < 3 || columns[i] == QStringLiteral("开票金额") ? 0 : 2;
                    values << shown(q.value(i + 2), scale);
                }
                const QString key = q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + plan;
                EXPECT_FALSE(out.contains(key)) << key.toStdString();
                out[key] = values.join(u'|');
            }
        }
        return out;
    }

    void generate(Connection& c, const QString& plan, int from, int to, const QString& date)
    {
        reading::GenerationInput in;
        in.name = plan;
        in.date = date;
        in.masters = masters;
        in.startMonth = QString::number(from);
        in.endMonth = QString::number(to);
        const reading::Outcome out = reading::generatePlan(c, in);
        ASSERT_TRUE(out.written) << out.error.toStdString() << out.message.toStdString();
    }

    // The volume a meter measured in a month: fixed by customer, meter and month, whatever else is there.
    static long long volumeOf(const QString& customer, const QString& meter, int month)
    {
        int h = month;
        for (QChar ch : customer + meter)
            h = (h * 31 + ch.unicode()) % 1009;
        return 3 + h % 29;
    }

    // Every meter of `master` read through the reading unit, one row at a time.
    void readAll(Connection& c, const QString& plan, int month)
    {
        struct Row {
            QString customer, meter;
            long long previous, subsidy, largest;
        };
        QList<Row> rows;
        QSqlQuery q = c.exec(QStringLiteral("select A.用户编号, A.水表编号, A.上期示数, A.贴补水量, E.最大示数 from %1 A "
                                            "join E_水表信息 E on E.水表编号 = A.水表编号 where A.所属总表 = ?")
                                 .arg(reading::customerTable(plan)),
                             {master});
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                         q.value(4).toLongLong()});
        q.finish();
        for (const Row& r : rows) {
            reading::CustomerReading in;
            in.plan = plan;
            in.master = master;
            in.customer = r.customer;
            in.meter = r.meter;
            in.previous = r.previous;
            in.subsidy = r.subsidy;
            in.current = r.previous + volumeOf(r.customer, r.meter, month);
            if (in.current > r.largest) {
                in.current -= r.largest;
                in.rollover = true;
            }
            in.readingText = QString::number(in.current);
            const reading::CustomerReadingResult result = reading::storeCustomerReading(c, in);
            ASSERT_TRUE(result.outcome.written) << r.customer.toStdString() << result.outcome.error.toStdString();
        }
    }

    void settle(Connection& c, const QString& plan, const QDate& day)
    {
        const Outcome out = finance::settleMasterMeter(c, plan, master, day);
        ASSERT_TRUE(out.done()) << out.text.toStdString();
    }

    // The price of a meter's use type.
    Decimal priceOf(const QString& customer, const QString& meter)
    {
        return amount(QStringLiteral("select T.水费单价 from G_抄表信息 G join B_用水性质 T on T.用水性质 = G.用水性质 "
                                     "where G.用户编号 = ? and G.水表编号 = ?"),
                      {customer, meter});
    }

    QString twoA, twoB, twoC;
};

}  // namespace

TEST_P(SeveralMetersRoad, EachMeterPaysForItsOwnWaterAndNothingElseChanges)
{
    const QString secondA = secondMeter(twoA), secondB = secondMeter(twoB), secondC = secondMeter(twoC);
    const QString firstOf = QStringLiteral("select 水表编号 from G_抄表信息 where 用户编号 = ? and 水表编号 <> ?");
    const QString firstA = text(firstOf, {twoA, secondA});
    const QString firstB = text(firstOf, {twoB, secondB});
    const QString paidAlone = paidAtCounter() + u'|' +
                              text(QStringLiteral("select 水表编号 from G_抄表信息 where 用户编号 = ?"), {paidAtCounter()});
    // twoA pays its first meter's bill, twoB its second one's.
    const QMap<QString, QString> road =
        runRoad(conn(), {paidAlone, twoA + u'|' + firstA, twoB + u'|' + secondB});
    ASSERT_FALSE(HasFailure());

    // The same plant without the second meters, on a database of its own.
    QMap<QString, QString> alone;
    {
        Connection other;
        QString error;
        ASSERT_TRUE(other.open(paramsFor(createExtraPlant()), &error)) << error.toStdString();
        fillPlant(other);
        ASSERT_FALSE(HasFailure());
        alone = runRoad(other, {paidAlone, twoA + u'|' + firstA});
        ASSERT_FALSE(HasFailure());
    }
    ASSERT_GT(alone.size(), 3 * qsizetype(customers.size()));

    // Every bill, carried row and unpaid entry of the plant without second meters is the same, to the cent,
    // the first meters of the two customers included.
    for (auto it = alone.cbegin(); it != alone.cend(); ++it)
        EXPECT_EQ(road.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();

    // What the second meters add: their rows in both plans, their carried rows, and twoA's unpaid bill.
    QStringList added;
    for (auto it = road.cbegin(); it != road.cend(); ++it)
        if (!alone.contains(it.key()))
            added << it.key();
    QStringList expectedAdded{twoA + u'|' + secondA + QStringLiteral("|2010N3_2010N4"),
                                  twoA + u'|' + secondA + QStringLiteral("|2010N5_2010N6"),
                                  twoA + u'|' + secondA + QStringLiteral("|carried"),
                                  twoA + u'|' + secondA + QStringLiteral("|unpaid"),
                                  twoB + u'|' + secondB + QStringLiteral("|2010N3_2010N4"),
                                  twoB + u'|' + secondB + QStringLiteral("|2010N5_2010N6"),
                                  twoB + u'|' + secondB + QStringLiteral("|carried"),
                                  twoC + u'|' + secondC + QStringLiteral("|2010N3_2010N4"),
                                  twoC + u'|' + secondC + QStringLiteral("|2010N5_2010N6"),
                                  twoC + u'|' + secondC + QStringLiteral("|carried"),
                                  twoC + u'|' + secondC + QStringLiteral("|unpaid")};
    expectedAdded.sort();
    EXPECT_EQ(added, expectedAdded);
    // twoA's first bill was paid, its second one was not; twoB's the other way round.
    EXPECT_FALSE(road.contains(twoA + u'|' + firstA + QStringLiteral("|unpaid")));
    EXPECT_TRUE(road.contains(twoB + u'|' + firstB + QStringLiteral("|unpaid")));

    // Each second meter's own bill: its carried reading and arrears, its volume at its own price, and the
    // settled amounts of its own sum; the next plan starts from its own reading and remainder. A meter
    // without a carried row (nor an initial reading in the stock) bills no water for its first reading, and
    // gets its row at submission.
    const struct {
        QString customer, meter;
        long long reading;
        const char* arrears;
    } seconds[] = {{twoA, secondA, 500, "1.25"}, {twoB, secondB, 800, "-0.35"}, {twoC, secondC, -1, "0.00"}};
    for (const auto& m : seconds) {
        SCOPED_TRACE(m.meter.toStdString());
        long long previous = std::max(m.reading, 0LL);
        bool fromNothing = m.reading < 0;
        Decimal arrears = *Decimal::parse(QString::fromLatin1(m.arrears));
        const Decimal price = priceOf(m.customer, m.meter);
        int month = 0;
        for (const auto& [plan, factor] : {std::pair{kPlan, QStringLiteral("0.057")}, std::pair{kNextPlan, QStringLiteral("0.240")}}) {
            const QStringList v = road.value(m.customer + u'|' + m.meter + u'|' + plan).split(u'|');
            ASSERT_EQ(v.size(), 14);
            const long long measured = volumeOf(m.customer, m.meter, month++);
            const long long volume = fromNothing ? 0 : measured;
            EXPECT_EQ(v[0], fromNothing ? QStringLiteral("-") : QString::number(previous));
            fromNothing = false;
            EXPECT_EQ(v[1], QString::number(previous + measured));
            EXPECT_EQ(v[2], QString::number(volume));
            EXPECT_EQ(v[3], (Decimal(volume) * price).rounded(2).toString(2));
            EXPECT_EQ(v[9], arrears.toString(2));
            Decimal sum;
            for (int i = 3; i <= 9; ++i)
                sum += *Decimal::parse(v[i]);
            const Decimal fee = finance::lateFee(sum, *Decimal::parse(factor), true);
            const finance::BillAmounts amounts = finance::billAmounts(sum, fee);
            EXPECT_EQ(v[10], fee.toString(2));
            EXPECT_EQ(v[11], amounts.periodAmount.toString(2));
            EXPECT_EQ(v[12], amounts.invoiceAmount.toString(0));
            EXPECT_EQ(v[13], amounts.carried.toString(2));
            if (plan == kPlan)
                EXPECT_EQ(road.value(m.customer + u'|' + m.meter + QStringLiteral("|carried")),
                          QString::number(previous + measured) + u'|' + amounts.carried.toString(2) + u'|' + kPlan);
            previous += measured;
            arrears = amounts.carried;
        }
    }

    // At the counter, twoA's unpaid earlier bill is its second meter's, with the fee of its own sum.
    const counter::GridData history = counter::unpaidBills(conn(), twoA);
    ASSERT_EQ(history.rows.size(), 1);
    ASSERT_EQ(history.rows[0].value(3), secondA);
    const counter::Bill earlier =
        counter::loadEarlierBill(conn(), kPlan, twoA, history.rows[0][2], kNextSettled, history.rows[0][3]);
    EXPECT_EQ(earlier.meter, secondA);
    const QStringList v = road.value(twoA + u'|' + secondA + u'|' + kPlan).split(u'|');
    Decimal sum;
    for (int i = 3; i <= 9; ++i)
        sum += *Decimal::parse(v[i]);
    const Decimal fee = finance::lateFee(sum, *Decimal::parse(QStringLiteral("0.240")), true);
    EXPECT_EQ(shown(earlier.record.value(QStringLiteral("本期示数")), 0), v[1]);
    EXPECT_EQ(shown(earlier.record.value(QStringLiteral("滞纳金")), 2), fee.toString(2));
    EXPECT_EQ(*earlier.invoiceAmount, finance::billAmounts(sum, fee).invoiceAmount);
}

QUORVEL_DB_TEST(SeveralMetersRoad);

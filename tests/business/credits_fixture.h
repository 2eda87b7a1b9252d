#pragma once
// Two customers of one master meter, with the plans, readings and archives that move their credits and meters.
#include <gtest/gtest.h>

#include <QDate>
#include <QSqlQuery>

#include "batch_meter_change.h"
#include "business_fixture.h"
#include "meter_fault.h"
#include "paged_rows.h"
#include "plan_tables.h"
#include "plans.h"
#include "quorvel/decimal.h"
#include "quorvel/dialect.h"
#include "readings.h"
#include "settlement.h"
#include "sewage_credit.h"

namespace quorvel::test {

inline const QString kCustomer = QStringLiteral("100002");
inline const QString kOther = QStringLiteral("100003");
inline const QString kPlan1 = QStringLiteral("2010N9_2010N10");
inline const QString kPlan2 = QStringLiteral("2010N11_2010N12");

// Customers 100002 (meter M002) and 100003 (M003) under ZB, each carried at 100; water 2.5 a m³.
class CreditsAndMeters : public BusinessTest {
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        if (HasFatalFailure())
            return;
        addCustomers();
    }
    void addCustomers()
    {
        addPlanPlant();
        addPlanCustomer(kCustomer, QStringLiteral("李四"), QStringLiteral("M002"));
        addPlanCustomer(kOther, QStringLiteral("王五"), QStringLiteral("M003"));
        orders = 1;
    }
    // The customer's second meter M009, carried at 300 in book B1 of ZB.
    void addSecondMeter()
    {
        addStockMeter(QStringLiteral("M009"), "在用");
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量, 总表名称, 所属账本, 本组序号, 收费方式, "
                           "用户状态) values (?, 'M009', '居民', 0, 'ZB', 'B1', 2, '用水量*用水单价', '正常')"),
            {kCustomer});
        sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 累积欠费, 贴补水量, 贴补核减) "
                           "values (?, 'M009', 300, 0, 0, 0)"),
            {kCustomer});
    }
    // Each case of a table on an empty plant: the plans' tables dropped and every other table emptied (a
    // new database a case would cost the server seconds).
    void fresh()
    {
        QStringList tables;
        QSqlQuery q = sql(conn().dialect().listTablesSql());
        while (q.next())
            tables << q.value(0).toString();
        for (const QString& table : tables) {
            if (table.startsWith(QStringLiteral("CB_"), Qt::CaseInsensitive))
                sql(QStringLiteral("drop table %1").arg(table));
            else if (table != QStringLiteral("schema_version") && !table.startsWith(QStringLiteral("sqlite_")))
                sql(QStringLiteral("delete from %1").arg(table));
        }
        addCustomers();
    }

    QString meterOf(const QString& customer = kCustomer)
    {
        return scalar(QStringLiteral("select min(水表编号) from G_抄表信息 where 用户编号=?"), {customer}).toString();
    }
    QString nextOrder() { return QStringLiteral("KE-%1-%2").arg(kCustomer).arg(++orders); }
    void addStockMeter(const QString& meter, const char* state)
    {
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态, 最大示数) values (?, 'DN15', ?, 999)"),
            {meter, QString::fromUtf8(state)});
    }

    void generate(const QString& plan, const char* from, const char* to)
    {
        reading::GenerationInput in;
        in.name = plan;
        in.date = QStringLiteral("2010-09-28");
        in.masters = {QStringLiteral("ZB")};
        in.startMonth = QString::fromUtf8(from);
        in.endMonth = QString::fromUtf8(to);
        const reading::Outcome generated = reading::generatePlan(conn(), in);
        ASSERT_TRUE(generated.written) << generated.error.toStdString() << generated.message.toStdString();
    }
    // The plan row of a meter as text: meter, start, reading, volume, credit, credit's charge.
    QStringList planRow(const QString& plan, const QString& meter)
    {
        const QList<QStringList> rows = selectRows(
            conn(), QStringLiteral("select 水表编号, cast(上期示数 as text), cast(本期示数 as text), cast(抄表水量 as text), "
                                   "cast(贴补水量 as text), 贴补水费 from %1 where 水表编号=?")
                        .arg(reading::customerTable(plan)),
            {meter});
        if (rows.size() != 1)
            return {QStringLiteral("rows: %1").arg(rows.size())};
        const QVariant charge =
            scalar(QStringLiteral("select 贴补水费 from %1 where 水表编号=?").arg(reading::customerTable(plan)), {meter});
        QStringList row = rows.first();
        row.last() = charge.isNull() ? QString() : Decimal::fromVariant(charge).rounded(2).toString(2);
        return row;
    }
    // The credit that waited on the customer's carried row when the plan was made, as its row keeps it.
    std::string startCredit(const QString& plan)
    {
        return scalar(QStringLiteral("select cast(%1 as text) from %2 where 用户编号=?")
                          .arg(QString::fromUtf8(reading::kStartCreditColumn), reading::customerTable(plan)),
                      {kCustomer})
            .toString()
            .toStdString();
    }
    // The reading grid's entry of a meter's row: `volume` m³ above its start, its credit as the grid shows it.
    void readMeter(const QString& plan, const QString& meter, long long volume, const QString& customer = kCustomer)
    {
        const QStringList row = planRow(plan, meter);
        ASSERT_EQ(row.size(), 6) << row.join(u' ').toStdString();
        reading::CustomerReading in;
        in.plan = plan;
        in.master = QStringLiteral("ZB");
        in.customer = customer;
        in.meter = meter;
        in.previous = row[1].toLongLong();
        in.subsidy = row[4].toLongLong();
        in.current = in.previous + volume;
        in.readingText = QString::number(in.current);
        const reading::CustomerReadingResult stored = reading::storeCustomerReading(conn(), in);
        ASSERT_TRUE(stored.outcome.written) << stored.outcome.message.toStdString() << stored.outcome.error.toStdString();
    }
    // The grid's entry of `current` in the first plan's row of the customer's `meter`, shown from `previous`.
    reading::CustomerReadingResult typeReading(const QString& meter, long long previous, long long current)
    {
        reading::CustomerReading in;
        in.plan = kPlan1;
        in.master = QStringLiteral("ZB");
        in.customer = kCustomer;
        in.meter = meter;
        in.previous = previous;
        in.current = current;
        in.readingText = QString::number(current);
        return reading::storeCustomerReading(conn(), in);
    }
    void read(const QString& plan, long long volume) { readMeter(plan, meterOf(), volume); }
    // The rows not read yet read 10 m³, then the plan is settled and submitted.
    void settleAndSubmit(const QString& plan)
    {
        const QList<QStringList> unread = selectRows(
            conn(), QStringLiteral("select 用户编号, 水表编号 from %1 where 本期示数 is null").arg(reading::customerTable(plan)));
        for (const QStringList& row : unread)
            readMeter(plan, row[1], 10, row[0]);
        const Outcome settled = finance::settleMasterMeter(conn(), plan, QStringLiteral("ZB"), QDate(2010, 11, 1));
        ASSERT_TRUE(settled.done()) << settled.text.toStdString();
        const reading::Outcome submitted = reading::submitPlan(conn(), plan);
        ASSERT_TRUE(submitted.written) << submitted.error.toStdString() << submitted.message.toStdString();
    }
    // The customer's carried rows, "meter|reading|credit|flag" each, ";" between them.
    std::string carriedRows(const QString& customer = kCustomer)
    {
        QStringList rows;
        for (const QStringList& row :
             selectRows(conn(), QStringLiteral("select 水表编号, cast(水表示数 as text), cast(贴补水量 as text), "
                                               "cast(贴补核减 as text) from K_水表示数 where 用户编号=? order by 水表编号"),
                        {customer}))
            rows << row.join(u'|');
        return rows.join(u';').toStdString();
    }

    // The archives that credit the customer's meter.
    Outcome archiveFaultOf(long long volume, long long fitted, const QString& old = QString())
    {
        const QString order = nextOrder();
        const QString meter = QStringLiteral("F%1").arg(orders);
        addStockMeter(meter, "已配");
        sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号, 申请种类, 执行情况, 原表编号, 水表编号, 水表示数, 贴补水量) "
                           "values (?, ?, '水表故障', '待入库', ?, ?, ?, ?)"),
            {order, kCustomer, old.isEmpty() ? meterOf() : old, meter, fitted, volume});
        return business::archiveFault(conn(), {order, kCustomer, QStringLiteral("同意"), QStringLiteral("好"), QStringLiteral("2010-10-15")});
    }
    Outcome archiveSewageOf(long long volume, int flag)
    {
        const QString order = nextOrder();
        sql(QStringLiteral("insert into O_A排污营业 (传票号, 用户编号, 执行情况, 开始示数, 结束示数, 是否核减, 水表编号) "
                           "values (?, ?, '待入库', 10, ?, ?, ?)"),
            {order, kCustomer, 10 + volume, flag, meterOf()});
        return business::archiveSewage(conn(), {order, kCustomer, QStringLiteral("同意"), QStringLiteral("好"), QStringLiteral("2010-10-15")});
    }
    // The batch of ZB with the customer's row alone: the old meter read `volume` above its carried reading.
    Outcome applyBatchOf(long long volume, const QVariant& flag)
    {
        const QString meter = QStringLiteral("N%1").arg(++orders);
        addStockMeter(meter, "正品");
        EXPECT_TRUE(business::fillMeterChange(conn(), QStringLiteral("ZB")).done());
        sql(QStringLiteral("delete from P_批量换表 where 用户编号<>? and 换表状态='待换表'"), {kCustomer});
        const long long carried =
            scalar(QStringLiteral("select 水表示数 from K_水表示数 where 用户编号=?"), {kCustomer}).toLongLong();
        sql(QStringLiteral("update P_批量换表 set 新表编号=?, 新表示数=0, 老表示数=?, 贴补核减=? where 换表状态='待换表'"),
            {meter, carried + volume, flag});
        return business::applyMeterChange(conn());
    }

    int orders = 1;
};

}  // namespace quorvel::test

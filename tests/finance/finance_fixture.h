/*
 * Gives each finance test a plan whose tables are made for one customer class, a plan row with its
 * range and state, and late fees switched on at a fixed rate and start. Tests add customer rows to
 * the plan's table with addRow and read single cells back through cell, text or money, where money
 * turns an amount into fixed-scale text through Decimal. The base fixture's SetUp has to run
 * first, since the tables are made through its connection.
 */
#pragma once
// A plan with its customer table for the finance tests, and helpers to read amounts back exactly.
#include <QDate>
#include <QStringList>

#include "db_fixture.h"
#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/decimal.h"

namespace quorvel::test {

// kTable has to name the table createPlanTables makes for kPlan, since every helper below inserts
// into it and reads from it directly.
inline const QString kPlan = QStringLiteral("2010N4_2010N5");
inline const QString kTable = QStringLiteral("CB_2010N4_2010N5_A");
// A fixed day handed to the code under test as today, so results do not follow the clock.
inline const QDate kToday(2010, 5, 20);
inline const QString kByVolume = QStringLiteral("用水量*用水单价");
inline const QString kByBase = QStringLiteral("基数*用水单价");
inline const QString kByBoth = QStringLiteral("(基数+用水量)*用水单价");

// The seven parts of a bill's sum, as text ("" for NULL).
struct Items {
    // Each part defaults to "0", not "", so a default Items writes zeros rather than NULL cells.
    QString metered = QStringLiteral("0");   // 抄表水费
    QString subsidy = QStringLiteral("0");   // 贴补水费
    QString capacity = QStringLiteral("0");  // 容量水费
    QString resource = QStringLiteral("0");  // 水资源费
    QString minimum = QStringLiteral("0");   // 最小需量
    QString sewage = QStringLiteral("0");    // 排污水费
    QString arrears = QStringLiteral("0");   // 上期欠费
};

class FinanceTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Stops when the base setup failed fatally, so no table is made without a working
        // connection.
        if (HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(conn().runStep(
            [&](Step& step) {
                reading::createPlanTables(step, conn().dialect(), kPlan, {QStringLiteral("居民")});
            },
            &error))
            << error.toStdString();
        sql(QStringLiteral("insert into J_抄表计划 (计划名称, 抄表范围, 计划状态) values (?, ?, ?)"),
            {kPlan, QStringLiteral("M1;M12;"), QStringLiteral("录入示数")});
        setLateFee(true, QStringLiteral("0.003"), QStringLiteral("2010-05-01"));
    }

    void setLateFee(bool on, const QString& rate, const QString& start)
    {
        sql(QStringLiteral("update T_滞纳设置 set 收取与否 = ?, 收取标准 = ?, 收取日期 = ?"), {on ? 1 : 0, rate, start});
    }

    // Empty text becomes a NULL variant, which is how an Items part asks for a NULL cell.
    static QVariant item(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

    // Each row goes in under account book '1' with the name 户 followed by the number; the default
    // NULL state is what the tests treat as an unsettled row.
    void addRow(const QString& customer, const QString& master, int position, const QString& mode, const Items& items,
                const QVariant& reading = 135, const QVariant& state = QVariant())
    {
        sql(QStringLiteral("insert into %1 (用户编号, 用户姓名, 所属总表, 所属账本, 本组序号, 本期示数, 收费方式, 抄表水费, "
                           "贴补水费, 容量水费, 水资源费, 最小需量, 排污水费, 上期欠费, 票据状态) "
                           "values (?, ?, ?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(kTable),
            {customer, QStringLiteral("户") + customer, master, position, reading, mode, item(items.metered),
             item(items.subsidy), item(items.capacity), item(items.resource), item(items.minimum), item(items.sewage),
             item(items.arrears), state});
    }

    QVariant cell(const QString& customer, const QString& column)
    {
        // The column is spliced into the statement text, so it must be a column name the test
        // chooses; only the customer number is bound.
        return scalar(QStringLiteral("select %1 from %2 where 用户编号 = ?").arg(column, kTable), {customer});
    }
    // An amount of a row as two-place text ("NULL" for NULL).
    QString money(const QString& customer, const QString& column, int scale = 2)
    {
        const QVariant v = cell(customer, column);
        // With scale 0 a ticket number reads back as plain digits, such as "5001" in the revert
        // test.
        return v.isNull() ? QStringLiteral("NULL") : Decimal::fromVariant(v, scale).toString(scale);
    }
    QString text(const QString& customer, const QString& column) { return cell(customer, column).toString(); }

    QString lockList()
    {
        return scalar(QStringLiteral("select 结算加锁 from J_抄表计划 where 计划名称 = ?"), {kPlan}).toString();
    }
};

}  // namespace quorvel::test

/*
 * Builds the database state every counter test starts from: a plan for 2010N4_2010N5 in state 录入示数
 * with its tables created, and the late fee switched on at 0.003 from 2010-05-01. Tests then add
 * further plans with makePlan, fill a plan's customer table with addRow and add cashiers with
 * addCashier. They read stored values back as text through cell, money and balance. Each read is
 * keyed on 用户编号 alone, so the helpers expect one row per customer in a table.
 */
#pragma once
// A plan with its customer table, the late-fee setting and a cashier for the counter tests.
#include <QDate>
#include <array>

#include "db_fixture.h"
#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/decimal.h"

namespace quorvel::test {

inline const QString kPlan = QStringLiteral("2010N4_2010N5");
// Each table name pairs with the plan name above it; tests reach a plan's rows through these
// names.
inline const QString kTable = QStringLiteral("CB_2010N4_2010N5_A");
inline const QString kOldPlan = QStringLiteral("2010N2_2010N3");
inline const QString kOldTable = QStringLiteral("CB_2010N2_2010N3_A");
// kToday is 19 days after the late-fee start set in SetUp, so the charging factor is 19 × 0.003 =
// 0.057.
inline const QDate kToday(2010, 5, 20);

// The seven parts of a bill's sum as text ("" for NULL): 抄表水费, 贴补水费, 容量水费, 水资源费, 最小需量,
// 排污水费, 上期欠费.
using Items = std::array<QString, 7>;
// Puts the whole amount in 抄表水费 and the arrears in 上期欠费, with every other part "0" rather than
// empty, so no part is stored as NULL.
inline Items metered(const char* amount, const char* arrears = "0")
{
    return {QString::fromLatin1(amount), "0", "0", "0", "0", "0", QString::fromLatin1(arrears)};
}

class CounterTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Skips the setup below when the base setup has already failed on an assertion.
        if (HasFatalFailure())
            return;
        makePlan(kPlan, QStringLiteral("录入示数"));
        setLateFee(true, QStringLiteral("0.003"), QStringLiteral("2010-05-01"));
    }

    // Creates the plan's tables in one step, with 居民 as the only water-use kind, then registers
    // the plan with its range and state; a failed ASSERT returns from this helper only, so the
    // insert is skipped.
    void makePlan(const QString& plan, const QVariant& state, const QString& range = QStringLiteral("M1;M2;"))
    {
        QString error;
        ASSERT_TRUE(conn().runStep(
            [&](Step& step) { reading::createPlanTables(step, conn().dialect(), plan, {QStringLiteral("居民")}); },
            &error))
            << error.toStdString();
        sql(QStringLiteral("insert into J_抄表计划 (计划名称, 抄表范围, 计划状态) values (?, ?, ?)"), {plan, range, state});
    }

    void setLateFee(bool on, const QString& rate, const QString& start)
    {
        // With no where clause this changes every row of the setting; the switch is stored as 1 or
        // 0.
        sql(QStringLiteral("update T_滞纳设置 set 收取与否 = ?, 收取标准 = ?, 收取日期 = ?"), {on ? 1 : 0, rate, start});
    }

    // Binds the customer, name "户"+customer, meter "S"+customer, master and position, then the
    // seven parts (an empty part is bound as NULL), then the state (NULL by default). Readings
    // 100→135, 35 units and price 2.50 are the same for every row.
    void addRow(const QString& table, const QString& customer, int position, const Items& items,
                const QVariant& state = QVariant(), const QString& master = QStringLiteral("M1"))
    {
        QVariantList p{customer, QStringLiteral("户") + customer, QStringLiteral("S") + customer, master, position};
        for (const QString& i : items)
            p << (i.isEmpty() ? QVariant() : QVariant(i));
        p << state;
        sql(QStringLiteral("insert into %1 (用户编号, 用户姓名, 水表编号, 所属总表, 所属账本, 本组序号, 抄表水费, 贴补水费, "
                           "容量水费, 水资源费, 最小需量, 排污水费, 上期欠费, 票据状态, 管理人员, 报修电话, 上期示数, 本期示数, "
                           "抄表水量, 水费单价, 时间跨度) values (?, ?, ?, ?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?, '张管', '5550100', "
                           "100, 135, 35, 2.50, '2010.4_2010.5')")
                .arg(table),
            p);
    }

    void addCashier(const QString& number, const QString& name, const QString& password, int invoicer, int admin)
    {
        sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 开票人员, 系统管理) values (?, ?, ?, ?, ?)"),
            {number, name, password, invoicer, admin});
    }

    QVariant cell(const QString& table, const QString& customer, const QString& column)
    {
        // Table and column names are spliced into the text; only the customer is bound.
        return scalar(QStringLiteral("select %1 from %2 where 用户编号 = ?").arg(column, table), {customer});
    }
    // An amount as text with `places` places ("NULL" for NULL).
    QString money(const QString& table, const QString& customer, const QString& column, int places = 2)
    {
        const QVariant v = cell(table, customer, column);
        // For example, 开票金额 109 read with places 0 gives "109".
        return v.isNull() ? QStringLiteral("NULL") : Decimal::fromVariant(v, places).toString(places);
    }
    QString balance(const QString& customer)
    {
        const QVariant v = scalar(QStringLiteral("select 预存金额 from E_预存水费 where 用户编号 = ?"), {customer});
        return v.isNull() ? QStringLiteral("NULL") : Decimal::fromVariant(v, 2).toString(2);
    }
};

}  // namespace quorvel::test

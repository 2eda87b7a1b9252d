/*
 * Seeds the query tests through sql() on the DbTest connection. Plans get their tables and a
 * J_抄表计划 entry, customers get rows in a plan's customer table, owner records and optional reading
 * records, and master meters get a row each. The helpers only insert, so a test calls them after
 * the base SetUp and in the order its joins need.
 */
#pragma once
// Plans with their customer and master tables, customers under master meters, for the query tests.
#include "db_fixture.h"
#include "plan_tables.h"
#include "quorvel/connection.h"

namespace quorvel::test {

class QueryTest : public DbTest {
protected:
    // A failed ASSERT here returns from this helper only, so the caller should check
    // HasFatalFailure if it must stop.
    void addPlan(const QString& plan)
    {
        QString error;
        // Creates the plan's tables in one runStep for the single category 居民, then registers the
        // plan with status 录入示数.
        ASSERT_TRUE(conn().runStep(
            [&](Step& step) { reading::createPlanTables(step, conn().dialect(), plan, {QStringLiteral("居民")}); },
            &error))
            << error.toStdString();
        sql(QStringLiteral("insert into J_抄表计划 (计划名称, 计划状态) values (?, '录入示数')"), {plan});
    }
    // A customer's row of a plan with its billed volume.
    void addRow(const QString& plan, const QString& customer, const QString& master, int volume,
                const QString& previousPlan = QString())
    {
        // The money columns, group number 1, manager 老王 and ticket status 已打印 are fixed. Only the
        // customer, its master meter, the previous plan and the volume vary, and the name is "户"
        // plus the number.
        sql(QStringLiteral("insert into %1 (用户编号, 用户姓名, 所属总表, 本组序号, 管理人员, 上期计划, 本期计划, 抄表水量, "
                           "本期金额, 开票金额, 应收金额, 预存余额, 票据状态) values (?, ?, ?, 1, '老王', ?, ?, ?, 12.50, 13, "
                           "13.00, 5.25, '已打印')")
                .arg(reading::customerTable(plan)),
            {customer, QStringLiteral("户") + customer, master, previousPlan, plan, volume});
    }
    // An empty master adds no G_抄表信息 row, which leaves the customer without a reading record.
    void addCustomer(const QString& customer, const QString& name, const QString& master,
                     const QString& phone = QStringLiteral("5551000"))
    {
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名, 联系人, 联系电话, 家庭住址, 安装日期) "
                           "values (?, ?, ?, ?, '河街1号', '2009-01-02')"),
            {customer, name, name, phone});
        if (!master.isEmpty())
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 总表名称, 用户状态) values (?, ?, '正常')"),
                {customer, master});
    }
    void addMaster(const QString& name, const QString& manager)
    {
        sql(QStringLiteral("insert into D_总表信息 (总表名称, 总表别名, 管理人员, 总表性质) values (?, ?, ?, '一级总表')"),
            {name, name, manager});
    }
    // The table name is concatenated into the SQL, so callers pass only fixed table names.
    int count(const QString& table)
    {
        return scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }
};

}  // namespace quorvel::test

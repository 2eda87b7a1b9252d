#pragma once
// A plant for the customer-business tests: employees, meters and work orders.
#include <QString>
#include <QVariant>

#include "db_fixture.h"
#include "quorvel/connection.h"

namespace quorvel::test {

class BusinessTest : public DbTest {
protected:
    // A stock meter.
    void addMeter(const QString& number, int initial = 5, const QString& state = QStringLiteral("正品"))
    {
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 初始示数, 水表状态) values (?, ?, ?)"), {number, initial, state});
    }
    // A work order of F_报装申请 in `state` with the survey filled in.
    void addOrder(const QString& order, const QString& customer, const QString& state, const QString& meter = QString())
    {
        sql(QStringLiteral("insert into F_报装申请 (传票号, 用户编号, 申请日期, 申请户主, 联系人, 联系电话, 家庭住址, 用水性质, "
                           "用户性质, 收费方式, 传票状态, 所属总表, 所属账本, 账本序号, 最小需量, 水表编号, 施工日期) "
                           "values (?, ?, '2010-05-01', ?, '联系人', '555', '一路1号', '居民', '个人用水', '用水量*用水单价', ?, "
                           "'M1', 'B1', '3', '5', ?, '2010-05-03')"),
            {order, customer, QStringLiteral("户") + customer, state, meter.isEmpty() ? QVariant() : QVariant(meter)});
    }
    // The plant plans are made on: the first-level master meter ZB and the water-use type 居民 at 2.5 a m³
    // (sewage 3 a survey, capacity 10 for a DN15 meter, no resource fee).
    void addPlanPlant()
    {
        sql(QStringLiteral("insert into D_总表信息 (总表名称, 总表性质) values ('ZB', '一级总表')"));
        sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价, 排污水费, 水资源费) values ('居民', 2.5, 3, 0)"));
        sql(QStringLiteral("insert into I_容量水费 (用水性质, 水表型号, 容量水费) values ('居民', 'DN15', 10)"));
    }
    // A customer under ZB with the DN15 meter `meter` in use (largest reading 999), carried at 100 with
    // nothing owed or credited, no minimum.
    void addPlanCustomer(const QString& customer, const QString& owner, const QString& meter)
    {
        addOrder(QStringLiteral("KE-%1-1").arg(customer), customer, "6", meter);
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values (?, ?)"), {customer, owner});
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态, 最大示数) values (?, 'DN15', '在用', 999)"), {meter});
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量, 总表名称, 所属账本, 本组序号, 收费方式, "
                           "用户状态) values (?, ?, '居民', 0, 'ZB', 'B1', 1, '用水量*用水单价', '正常')"),
            {customer, meter});
        sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 累积欠费, 贴补水量, 贴补核减) "
                           "values (?, ?, 100, 0, 0, 0)"),
            {customer, meter});
    }
    QString orderText(const QString& order, const QString& column)
    {
        return scalar(QStringLiteral("select %1 from F_报装申请 where 传票号 = ? order by id").arg(column), {order}).toString();
    }
    int count(const QString& table, const QString& where = QString(), const QVariantList& params = {})
    {
        return scalar(QStringLiteral("select count(*) from %1%2").arg(table, where.isEmpty() ? QString() : " where " + where),
                      params)
            .toInt();
    }
    QString meterState(const QString& meter)
    {
        return scalar(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号 = ?"), {meter}).toString();
    }
};

}  // namespace quorvel::test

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

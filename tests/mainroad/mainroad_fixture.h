#pragma once
// A small demo plant for the main road: 50 customers under three first-level master meters unless a suite
// asks for another register, the late fee switched on through basic data, and an employee with every right.
// The first master meter's customers get the cases the road must carry: a meter about to run over, carried
// arrears of both signs and the two charge modes with a minimum.
#include <QSqlQuery>
#include <QStringList>

#include "db_fixture.h"
#include "demo.h"
#include "fee_settings.h"
#include "quorvel/decimal.h"

namespace quorvel::test {

class MainRoadTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (HasFatalFailure())
            return;
        fillPlant(conn());
    }

    // The demo register with the road's cases, the late fee and the employee on `c`: the test's plant, or
    // another one filled alike to compare with.
    void fillPlant(Connection& c)
    {
        QString error;
        ASSERT_TRUE(demo::fillDemoPlant(c, demoOptions, &error)) << error.toStdString();

        const auto list = [&](const QString& statement, const QVariantList& params) {
            QStringList out;
            QSqlQuery q = c.exec(statement, params);
            while (q.next())
                out << q.value(0).toString();
            return out;
        };
        masters = list(QStringLiteral("select 总表名称 from D_总表信息 order by 水表编号"), {});
        ASSERT_EQ(masters.size(), demoOptions.masterMeters);
        master = masters.first();
        customers = list(QStringLiteral("select 用户编号 from G_抄表信息 where 总表名称 = ? order by 所属账本, 本组序号"),
                         {master});
        ASSERT_GE(customers.size(), 8);

        // The register's cases, set as an earlier plan or a clerk would have left them.
        c.exec(QStringLiteral("update K_水表示数 set 水表示数 = 99990 where 用户编号 = ?"), {rollover()});
        c.exec(QStringLiteral("update K_水表示数 set 累积欠费 = 0.45 where 用户编号 = ?"), {owing()});
        c.exec(QStringLiteral("update K_水表示数 set 累积欠费 = -0.30 where 用户编号 = ?"), {inCredit()});
        c.exec(QStringLiteral("update G_抄表信息 set 收费方式 = ?, 最小需量 = 30 where 用户编号 = ?"),
               {QStringLiteral("基数*用水单价"), baseOnly()});
        c.exec(QStringLiteral("update G_抄表信息 set 收费方式 = ?, 最小需量 = 5 where 用户编号 = ?"),
               {QStringLiteral("(基数+用水量)*用水单价"), baseAndVolume()});

        datb::LateFeeSetting fee;
        fee.rate = QStringLiteral("0.003");
        fee.startDate = QStringLiteral("2010-05-01");
        fee.charged = true;
        const datb::Result saved = datb::saveLateFee(c, fee);
        ASSERT_TRUE(saved.done) << saved.error.toStdString();

        c.exec(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 申请人员, 勘察人员, 开票人员, 施工人员, "
                              "总表维护, 检修人员, 抄表人员, 财务查询, 系统管理) values (?, ?, ?, 1, 1, 1, 1, 1, 1, 1, 1, 1)"),
               {kEmployeeNo, kEmployee, QStringLiteral("pw")});
    }

    // The first master meter's customers by role.
    QString rollover() const { return customers[0]; }
    QString owing() const { return customers[1]; }
    QString inCredit() const { return customers[2]; }
    QString baseOnly() const { return customers[3]; }
    QString baseAndVolume() const { return customers[4]; }
    QString paidAtCounter() const { return customers[5]; }

    QStringList column(const QString& statement, const QVariantList& params = {})
    {
        QStringList out;
        QSqlQuery q = sql(statement, params);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QString text(const QString& statement, const QVariantList& params = {})
    {
        return scalar(statement, params).toString();
    }
    Decimal amount(const QString& statement, const QVariantList& params = {}, int scale = 2)
    {
        return Decimal::fromVariant(scalar(statement, params), scale).rounded(scale);
    }

    // The demo register; a suite may ask for another in its constructor.
    demo::DemoOptions demoOptions{50, 3, 7};

    static inline const QString kEmployeeNo = QStringLiteral("0001");
    static inline const QString kEmployee = QStringLiteral("张三");

    QStringList masters;    // by meter number
    QString master;         // the one read, settled and carried
    QStringList customers;  // of `master`, by book and position
};

}  // namespace quorvel::test

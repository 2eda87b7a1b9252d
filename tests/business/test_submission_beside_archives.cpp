// A plan submitted while another desk archives an order of one of its customers: both steps go through,
// whichever starts first, and leave the plan, carried and order rows as if they had run one after the other.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "business_fixture.h"
#include "desks.h"
#include "meter_fault.h"
#include "plan_tables.h"
#include "plans.h"
#include "readings.h"
#include "relocation.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

// Each case on a customer, master meter and plan of its own, on one plant: customer 10000n with meter M00n
// carried at 100 under ZBn, read at 120 in the open plan of ZBn and settled, and an order KE-10000n-2 of it
// waiting for its archive.
class SubmissionBesideArchives : public BusinessTest {
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        if (HasFatalFailure())
            return;
        addPlanPlant();
    }

    struct Subject {
        QString customer, meter, master, plan, order;
    };
    Subject readAndSettled(int n)
    {
        const Subject s{QStringLiteral("10000%1").arg(n), QStringLiteral("M00%1").arg(n), QStringLiteral("ZB%1").arg(n),
                        QStringLiteral("2010N%1_2010N%2").arg(2 * n - 1).arg(2 * n), QStringLiteral("KE-10000%1-2").arg(n)};
        sql(QStringLiteral("insert into D_总表信息 (总表名称, 总表性质) values (?, '一级总表')"), {s.master});
        addPlanCustomer(s.customer, QStringLiteral("李四"), s.meter);
        sql(QStringLiteral("update G_抄表信息 set 总表名称 = ? where 用户编号 = ?"), {s.master, s.customer});
        reading::GenerationInput in;
        in.name = s.plan;
        in.date = QStringLiteral("2010-09-28");
        in.masters = {s.master};
        in.startMonth = QString::number(2 * n - 1);
        in.endMonth = QString::number(2 * n);
        const reading::Outcome generated = reading::generatePlan(conn(), in);
        EXPECT_TRUE(generated.written) << generated.error.toStdString() << generated.message.toStdString();
        reading::CustomerReading read;
        read.plan = s.plan;
        read.master = s.master;
        read.customer = s.customer;
        read.meter = s.meter;
        read.previous = 100;
        read.current = 120;
        read.readingText = QStringLiteral("120");
        EXPECT_TRUE(reading::storeCustomerReading(conn(), read).outcome.written);
        settleReadRows(s.plan);
        return s;
    }

    // A fault of the meter built with meter F<n> fitted at 5, crediting 3 m³.
    void faultToArchive(const Subject& s)
    {
        const QString fitted = QStringLiteral("F") + s.meter.right(1);
        addMeter(fitted, 5, QStringLiteral("已配"));
        sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号, 申请种类, 执行情况, 原表编号, 水表编号, 水表示数, 贴补水量) "
                           "values (?, ?, '水表故障', '待入库', ?, ?, 5, 3)"),
            {s.order, s.customer, s.meter, fitted});
    }
    // A relocation of the meter surveyed at 130 (priced from the plan's 120), paid and built.
    void relocationToArchive(const Subject& s)
    {
        EXPECT_TRUE(applyRelocation(conn(), {s.order, s.customer, QStringLiteral("2010-09-01"), QStringLiteral("移表"),
                                             QStringLiteral("理由"), {QStringLiteral("李四"), QString(), QString(), QString()}})
                        .done());
        const Outcome surveyed = surveyRelocation(conn(), {s.order, s.customer, QStringLiteral("130"), s.master,
                                                           QStringLiteral("B2"), QStringLiteral("8"), QStringLiteral("老张"),
                                                           {{QStringLiteral("阀门"), "10", "1", "10"}}, QVariant()});
        EXPECT_TRUE(surveyed.done()) << surveyed.text.toStdString();
        EXPECT_TRUE(payRelocation(conn(), s.order, "0", "10", "0").done());
        EXPECT_TRUE(buildRelocation(conn(), s.order, "老李").done());
    }

    std::string carriedRow(const QString& customer)
    {
        QSqlQuery q = sql(QStringLiteral("select 水表编号, cast(水表示数 as integer), cast(贴补水量 as integer), 抄表计划 "
                                         "from K_水表示数 where 用户编号 = ?"),
                          {customer});
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}
                        .join(u'|');
        return rows.join(u';').toStdString();
    }
};

// On the server a third desk holds the meter's carried row until both steps are under way, the one that
// starts first having reached its first wait: the other then meets it where the two could wait for each other.
TEST_P(SubmissionBesideArchives, SubmissionAndAnArchiveOfItsCustomerBothGoThrough)
{
    struct Case {
        const char* archive;
        bool archiveFirst;
        bool fault;  // else a relocation
        const char* orderTable;
        const char* carried;  // meter|reading|credit; the plan follows
    };
    // The fault's fitted meter carries its fitted reading and the credit; the relocation's survey reading
    // stays carried, being past the plan's reading.
    const Case cases[] = {
        {"fault", true, true, "O_F故障营业", "F1|5|3"},
        {"fault", false, true, "O_F故障营业", "F2|5|3"},
        {"relocation", true, false, "O_D移表营业", "M003|130|0"},
        {"relocation", false, false, "O_D移表营业", "M004|130|0"},
    };
    const bool server = backend() == Backend::Postgres;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + (c.archiveFirst ? ", archive first" : ", submission first"));
        const Subject s = readAndSettled(++n);
        if (c.fault)
            faultToArchive(s);
        else
            relocationToArchive(s);
        if (HasFailure())
            return;
        const BusinessArchive agreed{s.order, s.customer, QStringLiteral("同意"), QStringLiteral("好"),
                                     QStringLiteral("2010-10-02"), QVariant()};
        std::atomic<bool> held{!server};
        std::atomic<bool> waited{true};
        Outcome archived;
        reading::Outcome submitted;
        runDesks(paramsFor(plantDb()), 3, [&](int desk, Connection& conn) {
            if (desk == 0) {
                if (!server)
                    return;
                // Released once the other two wait.
                conn.runStep([&](Step& step) {
                    step.exec(QStringLiteral("select 1 from K_水表示数 where 水表编号 = ? for update"), {s.meter});
                    held = true;
                    waited = waitFor([&] { return lockWaiters([&](const QString& q) { return step.scalar(q); }) >= 2; });
                });
                return;
            }
            waitFor([&] { return held.load(); });
            if (server && desk == 2)
                waitFor([&] { return lockWaiters([&](const QString& q) { return conn.scalar(q); }) >= 1; });
            if ((desk == 1) == c.archiveFirst)
                archived = c.fault ? archiveFault(conn, agreed) : archiveRelocation(conn, agreed);
            else
                submitted = reading::submitPlan(conn, s.plan);
        });
        EXPECT_TRUE(waited);
        EXPECT_TRUE(archived.done()) << archived.text.toStdString();
        EXPECT_TRUE(submitted.written) << submitted.error.toStdString() << submitted.message.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("select 计划状态 from J_抄表计划 where 计划名称 = ?"), {s.plan}).toString(),
                  QStringLiteral("完成"));
        EXPECT_EQ(count(QString::fromUtf8(c.orderTable), QStringLiteral("传票号 = ? and 执行情况 = '已入库'"), {s.order}), 1);
        EXPECT_EQ(carriedRow(s.customer), std::string(c.carried) + "|" + s.plan.toStdString());
        // The plan's row keeps the old meter's reading and bill.
        EXPECT_EQ(scalar(QStringLiteral("select 水表编号 || ':' || cast(上期示数 as integer) || '-' || cast(本期示数 as integer) "
                                        "from %1")
                             .arg(reading::customerTable(s.plan)))
                      .toString(),
                  s.meter + QStringLiteral(":100-120"));
    }
}

}  // namespace

QUORVEL_DB_TEST(SubmissionBesideArchives);

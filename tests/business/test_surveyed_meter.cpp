// A reading taken at a survey belongs to the meter the order named there. When a fault has replaced that
// meter before the archive, "同意" is refused naming it and writes nothing, whichever meter the clerk
// chooses; "不同意" still ends the order. Only an order that named no meter at its survey (surveyed before
// orders named their meter) is given one at its archive.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

#include "meter_fault.h"
#include "paged_rows.h"
#include "relocation.h"
#include "shared_steps.h"
#include "suspension.h"
#include "window_fixture.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

// A business whose survey reads the meter: its application, survey (reading 930), payment and construction.
struct Business {
    const char* name;
    const char* table;
    const char* kind;
    void (TFrm_BUSM::*open)();
    std::function<Outcome(Connection&, const FaultApplication&)> apply;
    std::function<Outcome(Connection&, const QString& order)> surveyed;  // the survey
    std::function<Outcome(Connection&, const QString& order)> built;     // payment and construction
    Outcome (*archive)(Connection&, const BusinessArchive&);
    const char *archiveButton, *archiveStep;
};

const QList<Business>& businesses()
{
    static const QList<Business> list{
        {"relocation", "O_D移表营业", "移表", &TFrm_BUSM::bsSkinButton11Click, applyRelocation,
         [](Connection& c, const QString& order) {
             return surveyRelocation(c, {order, {}, "930", "M2", "B9", "4", "老张", {{"A-粗", "2", "1", "2"}}, {}});
         },
         [](Connection& c, const QString& order) {
             const Outcome paid = payRelocation(c, order, "", "", "");
             return paid.done() ? buildRelocation(c, order, "老李") : paid;
         },
         archiveRelocation, "sButJ6", "J6"},
        {"suspension", "O_E暂停营业", "暂停", &TFrm_BUSM::bsSkinButton12Click, applySuspension,
         [](Connection& c, const QString& order) { return surveySuspension(c, order, {}, "930", "老张"); },
         [](Connection& c, const QString& order) {
             const Outcome paid = paySuspension(c, order, "20");
             return paid.done() ? buildSuspension(c, order, "老李") : paid;
         },
         archiveSuspension, "sButK6", "K6"},
    };
    return list;
}

class SurveyedMeter : public BusinessWindowTest {
protected:
    void SetUp() override
    {
        BusinessWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* master : {"M1", "M2"})
            sql(QStringLiteral("insert into D_总表信息 (总表名称, 总表性质) values (?, '一级总表')"), {QString::fromUtf8(master)});
        sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价, 排污水费, 水资源费) values ('居民', 2, 0.5, 0)"));
        sql(QStringLiteral("insert into I_容量水费 (用水性质, 水表型号, 容量水费) values ('居民', 'DN15', 10)"));
    }

    // A customer with `meters` meters in service (customer + A, B …, carried 100, 200 …) and a stock meter
    // customer + N.
    QString addCustomer(int index, int meters)
    {
        const QString customer = QString::number(100100 + index);
        addOrder(QStringLiteral("KE-%1-1").arg(customer), customer, "6");
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values (?, '张三')"), {customer});
        for (int i = 0; i < meters; ++i) {
            const QString meter = customer + QChar(u'A' + i);
            sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态, 最大示数) values (?, 'DN15', '在用', 99999)"), {meter});
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量, 总表名称, 所属账本, 本组序号, 用户状态) "
                               "values (?, ?, '居民', 0, 'M1', 'B1', ?, '正常')"),
                {customer, meter, i + 1});
            sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 累积欠费, 贴补水量, 贴补核减) "
                               "values (?, ?, ?, 0, 0, 0)"),
                {customer, meter, 100 * (i + 1)});
        }
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态, 最大示数) values (?, 'DN15', '正品', 99999)"),
            {customer + QStringLiteral("N")});
        return customer;
    }
    FaultApplication application(const QString& order, const QString& customer, const char* kind, const QString& meter)
    {
        return {order, customer, QStringLiteral("2010-09-01"), QString::fromUtf8(kind), QStringLiteral("理由"),
                {QStringLiteral("张三"), {}, {}, {}}, meter};
    }
    // The customer's meter `replaced` is replaced by its stock meter N, fitted at 0. The fault order is
    // stored as older data holds it: today its application is refused while another order of the meter is open.
    void replaceMeter(const QString& customer, const QString& replaced)
    {
        const QString order = QStringLiteral("KE-%1-3").arg(customer);
        sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号, 申请日期, 申请种类, 申请理由, 执行情况, 原表编号) "
                           "values (?, ?, '2010-09-01', '水表故障', '理由', '待勘查', ?)"),
            {order, customer, replaced});
        ASSERT_TRUE(surveyFault(conn(), order, "0", "老张").done());
        ASSERT_TRUE(payFault(conn(), order, "10", "5").done());
        ASSERT_TRUE(buildFault(conn(), {order, customer, customer + "N", "0", "老李", "2010-09-02", {}}).done());
        ASSERT_TRUE(archiveFault(conn(), {order, customer, "同意", "好", "2010-09-03", {}}).done());
    }
    // An order of `business` for the customer's meter A (named at application and survey), surveyed, paid and
    // built; then a fault replaces A.
    QString surveyThenReplace(const Business& business, const QString& customer, bool several)
    {
        const QString order = QStringLiteral("KE-%1-2").arg(customer);
        EXPECT_TRUE(business.apply(conn(), application(order, customer, business.kind, several ? customer + "A" : QString())).done());
        EXPECT_TRUE(business.surveyed(conn(), order).done());
        EXPECT_TRUE(business.built(conn(), order).done());
        replaceMeter(customer, customer + "A");
        return order;
    }
    // What an archive may write: the customer's register, carried, stock, log and latest-number rows.
    std::string customerRows(const QString& customer)
    {
        QStringList lines;
        // The customer's meters are numbered after it.
        for (const char* sql : {"select * from G_抄表信息 where 用户编号=? order by id",
                                "select * from K_水表示数 where 用户编号=? order by 水表编号",
                                "select * from E_水表信息 where 水表编号 like ? || '%' order by 水表编号",
                                "select * from E_水表日志 where 用户编号=? order by 水表编号, 操作状态",
                                "select 传票号 from F_报装申请 where 用户编号=?"})
            for (const QStringList& row : selectRows(conn(), QString::fromUtf8(sql), {customer}))
                lines << QString::fromUtf8(sql).section(QLatin1Char(' '), 3, 3) + QLatin1Char(':') + row.join(QLatin1Char('|'));
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    std::string orderState(const Business& business, const QString& order)
    {
        return scalar(QStringLiteral("select 执行情况 from %1 where 传票号=?").arg(QString::fromUtf8(business.table)), {order})
            .toString()
            .toStdString();
    }
};

// A customer with one meter and one with two, whose clerk chooses the other meter, the new one or none:
// "同意" is refused naming the meter surveyed, and nothing is written; "不同意" ends the order.
TEST_P(SurveyedMeter, ArchiveRefusesTheReadingOfAReplacedMeter)
{
    int index = 0;
    for (const Business& business : businesses())
        for (const bool several : {false, true}) {
            SCOPED_TRACE(std::string(business.name) + (several ? " two meters" : " one meter"));
            const QString customer = addCustomer(++index, several ? 2 : 1);
            const QString order = surveyThenReplace(business, customer, several);
            ASSERT_FALSE(HasFatalFailure());
            const std::string before = customerRows(customer);
            QStringList choices{QString(), customer + "N"};
            if (several)
                choices << customer + "B";
            for (const QString& chosen : choices) {
                BusinessArchive archive{order, customer, "同意", "好", "2010-09-05", {}};
                archive.meter = chosen;
                EXPECT_EQ(business.archive(conn(), archive).text.toStdString(), surveyedMeterGoneText(customer + "A").toStdString())
                    << chosen.toStdString();
                EXPECT_EQ(orderState(business, order), "待入库");
                EXPECT_EQ(customerRows(customer), before);
            }
            ASSERT_TRUE(business.archive(conn(), {order, customer, "不同意", "不行", "2010-09-05", {}}).done());
            EXPECT_EQ(orderState(business, order), "未入库");
            EXPECT_EQ(customerRows(customer), before);
        }
}

// An order surveyed before orders named their meter names none: its archive asks which meter of the
// customer's two the reading is, and writes it there.
TEST_P(SurveyedMeter, AnOrderThatNamedNoMeterAtItsSurveyIsGivenOne)
{
    int index = 0;
    for (const Business& business : businesses()) {
        SCOPED_TRACE(business.name);
        const QString customer = addCustomer(++index, 2);
        const QString order = QStringLiteral("KE-%1-2").arg(customer);
        ASSERT_TRUE(business.apply(conn(), application(order, customer, business.kind, customer + "B")).done());
        ASSERT_TRUE(business.surveyed(conn(), order).done());
        ASSERT_TRUE(business.built(conn(), order).done());
        sql(QStringLiteral("update %1 set 水表编号=null where 传票号=?").arg(QString::fromUtf8(business.table)), {order});
        EXPECT_EQ(business.archive(conn(), {order, customer, "同意", "好", "2010-09-05", {}}).text.toStdString(),
                  chooseMeterText().toStdString());
        BusinessArchive archive{order, customer, "同意", "好", "2010-09-05", {}};
        archive.meter = customer + "A";
        ASSERT_TRUE(business.archive(conn(), archive).done());
        EXPECT_EQ(orderState(business, order), "已入库");
        EXPECT_EQ(selectRows(conn(), QStringLiteral("select 水表编号, cast(cast(水表示数 as integer) as text) from K_水表示数 "
                                                    "where 用户编号=? order by 水表编号"),
                             {customer}),
                  (QList<QStringList>{{customer + "A", "930"}, {customer + "B", "200"}}));
    }
}

// The archive form shows the meter surveyed, not a choice of the customer's present ones, and "同意" is
// refused in the same words.
TEST_P(SurveyedMeter, ArchiveFormShowsTheMeterSurveyed)
{
    QList<std::pair<const Business*, QString>> orders;
    int index = 0;
    for (const Business& business : businesses()) {
        const QString customer = addCustomer(++index, 2);
        orders.append({&business, surveyThenReplace(business, customer, true)});
        ASSERT_FALSE(HasFatalFailure());
    }
    auto w = openWindow();
    for (const auto& [business, order] : orders) {
        SCOPED_TRACE(business->name);
        const QString step = QString::fromUtf8(business->archiveStep);
        const QString customer = orderCustomerNo(order);
        (w.get()->*business->open)();
        w->control<QPushButton>(QString::fromUtf8(business->archiveButton))->click();
        auto* orderBox = w->control<QComboBox>(QStringLiteral("sCmbBox") + step + "1");
        auto* meter = w->control<QComboBox>(QStringLiteral("sCmbBox") + step + "3");
        orderBox->setCurrentIndex(orderBox->findText(order));
        EXPECT_FALSE(meter->isEnabled());
        EXPECT_EQ(meter->count(), 1);
        EXPECT_EQ(meter->currentText().toStdString(), (customer + "A").toStdString());
        w->control<QComboBox>(QStringLiteral("sCmbBox") + step + "2")->setCurrentIndex(0);  // 同意
        w->control<QPlainTextEdit>(QStringLiteral("sMemo") + step + "1")->setPlainText(QStringLiteral("好"));
        messages().clear();
        w->control<QPushButton>(QStringLiteral("sBut") + step + "2")->click();
        EXPECT_EQ(messages().texts().join(QLatin1Char('|')).toStdString(), surveyedMeterGoneText(customer + "A").toStdString());
        EXPECT_EQ(orderState(*business, order), "待入库");
    }
}

}  // namespace

QUORVEL_DB_TEST(SurveyedMeter);

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <functional>
#include <vector>

#include "business_fixture.h"
#include "paged_rows.h"
#include "account_closing.h"
#include "meter_fault.h"
#include "meter_orders.h"
#include "relocation.h"
#include "suspension.h"
#include "sewage_credit.h"
#include "shared_steps.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

class CustomerBusiness : public BusinessTest {
protected:
    // An archived customer with a meter in use and a reading record.
    void addCustomer(const QString& customer, const QString& meter, const QString& stored = QString())
    {
        addOrder(stored.isEmpty() ? QStringLiteral("KE-%1-1").arg(customer) : stored, customer, "6", meter);
        addMeter(meter, 0, QStringLiteral("在用"));
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名, 联系人, 联系电话, 家庭住址) values (?, ?, '联系人', '555', '一路')"),
            {customer, QStringLiteral("户") + customer});
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号) values (?, ?)"), {customer, meter});
        sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 贴补水量, 贴补核减) values (?, ?, 100, 0, 0)"),
            {customer, meter});
    }
};

// The next number is one above the highest sequence number (the whole number after the second "-") any of the
// customer's orders holds, finished or not, in every business; the number of a finished order is refused.
TEST_P(CustomerBusiness, NextNumberIsAboveEveryNumberTheCustomerHolds)
{
    struct Held {
        const char* table;
        const char* column;
        const char* number;
        const char* customer = "100001";
    };
    struct Case {
        const char* name;
        std::vector<Held> held;  // besides the stored KE-100001-1
        const char* next;
    };
    const Case cases[] = {
        {"the stored number", {}, "KE-100001-2"},
        {"past nine", {{"F_报装申请", "传票号", "KE-100001-9"}}, "KE-100001-10"},
        {"past ten", {{"O_F故障营业", "传票号", "KE-100001-10"}}, "KE-100001-11"},
        {"every business", {{"O_A排污营业", "传票号", "KE-100001-3"}, {"O_B更名营业", "传票号", "KE-100001-4"},
                            {"O_C销户营业", "传票号", "KE-100001-2"}, {"H_用户信息修改", "传票编号", "KE-100001-6"},
                            {"O_D移表营业", "传票号", "KE-100001-5"}, {"O_E暂停营业", "传票号", "KE-100001-12"},
                            {"O_G暂停恢复", "传票编号", "KE-100001-7"}},
         "KE-100001-13"},
        {"other forms and customers count for none", {{"O_F故障营业", "传票号", "KE-100001"}, {"O_A排污营业", "传票号", "KE-100001-9a"},
                                                      {"O_C销户营业", "传票号", "KE-100001-8-1"},
                                                      {"O_D移表营业", "传票号", "KE-100002-30", "100002"}},
         "KE-100001-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"F_报装申请", "O_F故障营业", "O_A排污营业", "O_B更名营业", "O_C销户营业", "H_用户信息修改",
                                  "O_D移表营业", "O_E暂停营业", "O_G暂停恢复"})
            sql(QStringLiteral("delete from ") + QString::fromUtf8(table));
        addOrder(QStringLiteral("KE-100001-1"), "100001", "6");
        for (const Held& h : c.held)
            sql(QStringLiteral("insert into %1 (%2, 用户编号) values (?, ?)").arg(QString::fromUtf8(h.table), QString::fromUtf8(h.column)),
                {QString::fromUtf8(h.number), QString::fromUtf8(h.customer)});
        const NextNumber n = nextBusinessOrderNo(conn(), QStringLiteral("KE"), QStringLiteral("100001"));
        ASSERT_TRUE(n.ok);
        EXPECT_EQ(n.number, QString::fromUtf8(c.next));
    }
    EXPECT_FALSE(nextBusinessOrderNo(conn(), QStringLiteral("KE"), QStringLiteral("555555")).ok);
}

// A number a finished order carries (a refused fault) is given to no other order, nor is the new connection's.
TEST_P(CustomerBusiness, ANumberAFinishedOrderCarriesIsRefused)
{
    addCustomer(QStringLiteral("100001"), QStringLiteral("W1"));
    sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号, 原表编号, 执行情况) values ('KE-100001-2', '100001', 'W1', '未入库')"));
    const auto relocate = [this](const char* number) {
        return applyRelocation(conn(), {QString::fromUtf8(number), "100001", "2010-08-15", "移表", "改建", {"户100001", "", "", ""}});
    };
    for (const char* number : {"KE-100001-2", "KE-100001-1"})
        EXPECT_EQ(relocate(number).text, orderNoTakenText(QString::fromUtf8(number)));
    EXPECT_EQ(count("O_D移表营业"), 0);
    const NextNumber next = nextBusinessOrderNo(conn(), QStringLiteral("KE"), QStringLiteral("100001"));
    EXPECT_EQ(next.number, QStringLiteral("KE-100001-3"));
    EXPECT_TRUE(relocate("KE-100001-3").done());
}

TEST(SharedSteps, OrderCustomerNoAndSearchKeys)
{
    EXPECT_EQ(orderCustomerNo(QStringLiteral(" KE-100001-2 ")), QStringLiteral("100001"));
    EXPECT_EQ(orderCustomerNo(QStringLiteral("KE-100001")), QString());
    EXPECT_EQ(orderCustomerNo(QString()), QString());
    EXPECT_FALSE(customerSearchQuery(QStringLiteral("1=1 or 户主姓名"), QStringLiteral("x"), true));
}

TEST_P(CustomerBusiness, FuzzySearchLeavesClosedAndUnreadCustomersOut)
{
    addCustomer("100001", "W1");
    addCustomer("100002", "W2");
    sql(QStringLiteral("update G_抄表信息 set 水表编号='销户' where 用户编号='100002'"));
    sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values ('100003', '户100003')"));
    auto rows = [&](const SearchQuery& q) {
        QSqlQuery r = conn().exec(q.sql, q.params);
        int n = 0;
        while (r.next())
            ++n;
        return n;
    };
    EXPECT_EQ(rows(*customerSearchQuery(QStringLiteral("户主姓名"), QStringLiteral("户1000"), false)), 1);
    EXPECT_EQ(rows(*customerSearchQuery(QStringLiteral("用户编号"), QStringLiteral("100002"), true)), 1);
    EXPECT_EQ(rows(*customerSearchQuery(QStringLiteral("用户编号"), QStringLiteral("100003"), true)), 1);
}

// A search longer than a page shows, page by page, the rows the plain select gives (which has no order).
TEST_P(CustomerBusiness, SearchesReadInPagesShowTheRowsOfTheirSelect)
{
    for (int i = 0; i < 8; ++i) {
        const QString customer = QString::number(200000 + i);
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名, 家庭住址) values (?, ?, '同一路')"),
            {customer, QStringLiteral("户%1").arg(i % 3)});
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号) values (?, ?)"),
            {customer, i == 5 ? QStringLiteral("销户") : QStringLiteral("W%1").arg(i)});
    }
    // Two reading records of one customer give two equal rows.
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号) values ('200002', 'W9')"));
    auto sorted = [](QList<QStringList> rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    for (const bool exact : {true, false}) {
        const SearchQuery q =
            *customerSearchQuery(QStringLiteral("家庭住址"), exact ? QStringLiteral("同一路") : QStringLiteral("一"), exact);
        // Every column of the plain select but the surrogate id, which the list pages by and does not show.
        QList<QStringList> plain;
        QSqlQuery r = conn().exec(q.sql, q.params);
        const int id = r.record().indexOf(QStringLiteral("id"));
        while (r.next()) {
            QStringList row;
            for (int c = 0; c < r.record().count(); ++c)
                if (c != id)
                    row << r.value(c).toString();
            plain << row;
        }
        PagedListModel model;
        model.setPageSize(3);
        model.setPagedQuery(&conn(), q.paged);
        model.fetchUpTo(100);
        ASSERT_EQ(model.columnCount(), r.record().count() - (id >= 0 ? 1 : 0));
        QList<QStringList> paged;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList values;
            for (int c = 0; c < model.columnCount(); ++c)
                values << model.data(model.index(row, c)).toString();
            paged << values;
        }
        EXPECT_EQ(plain.size(), 8);  // every row of the one road; the fuzzy one without the closed account, with the second record
        EXPECT_EQ(sorted(paged), sorted(plain)) << (exact ? "exact" : "fuzzy");
    }
}

TEST_P(CustomerBusiness, MeterFaultRoadSwapsTheMeterAndLogsFourRows)
{
    addCustomer("100001", "OLD");
    addMeter("NEW", 0);
    const QString order = QStringLiteral("KE-100001-2");
    const QString today = QStringLiteral("2010-08-15");
    FaultApplication a{order, "100001", today, "水表故障", "漏水", {"户100001", "联系人", "555", "一路"}};
    FaultApplication noReason = a;
    noReason.reason.clear();
    EXPECT_EQ(applyFault(conn(), noReason).text, QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!"));
    ASSERT_TRUE(applyFault(conn(), a).done());
    EXPECT_EQ(count("O_F故障营业", "执行情况='待勘查' and 联系地址='一路'"), 1);
    EXPECT_EQ(surveyFault(conn(), order, "", "老张").kind, Outcome::Kind::Refused);
    ASSERT_TRUE(surveyFault(conn(), order, "12", "老张").done());
    EXPECT_EQ(payFault(conn(), order, "120", "").text, QStringLiteral("你的有关设置还没有完成,请检查并设置完整"));
    ASSERT_TRUE(payFault(conn(), order, "120", "30").done());
    EXPECT_EQ(scalar("select 应缴费用 from O_F故障营业").toString(), QStringLiteral("120/30"));
    EXPECT_EQ(buildFault(conn(), {order, "100001", "NEW", "", "老李", today}).text,
              QStringLiteral("你没有选择传票号或者确认施工人员!"));
    ASSERT_TRUE(buildFault(conn(), {order, "100001", "NEW", "3", "老李", today}).done());
    EXPECT_EQ(meterState("OLD"), QStringLiteral("待拆"));
    EXPECT_EQ(meterState("NEW"), QStringLiteral("已配"));
    EXPECT_EQ(scalar("select 水表编号 from G_抄表信息").toString(), QStringLiteral("OLD"));
    ASSERT_TRUE(archiveFault(conn(), {order, "100001", "同意", "好", today}).done());
    EXPECT_EQ(meterState("OLD"), QStringLiteral("待校"));
    EXPECT_EQ(meterState("NEW"), QStringLiteral("在用"));
    EXPECT_EQ(scalar("select 水表编号 from G_抄表信息").toString(), QStringLiteral("NEW"));
    EXPECT_EQ(count("K_水表示数", "水表编号='NEW' and 水表示数=3 and 贴补水量=12 and 贴补核减=0"), 1);
    EXPECT_EQ(count("E_水表日志"), 4);
    EXPECT_EQ(count("E_水表日志", "水表编号='OLD' and 操作状态='待校' and 操作备注='水表故障待校'"), 1);
    EXPECT_EQ(count("E_水表日志", "水表编号='NEW' and 操作状态='在用' and 操作备注='水表故障新换表正式使用'"), 1);
    EXPECT_EQ(orderText("KE-100001-2", "用户编号"), QStringLiteral("100001"));  // the latest number stored
}

// Refused after construction, the customer's meter goes back in use (so that the next plan reads it) and
// the meter reserved for it back to stock, each with its log row; a meter another step moved on since is
// left as it is. The archived order of the same number is untouched.
TEST_P(CustomerBusiness, RefusedFaultArchivePutsTheMetersBack)
{
    const struct {
        const char* name;
        const char* reservedMeanwhile;  // the reserved meter's state when the archive comes, empty: as built
        const char* reservedAfter;
        int logs;  // meter-log rows after the archive: two of the construction, then the archive's
    } cases[] = {
        {"as built", "", "正品", 4},
        {"reserved meter moved on", "待校", "待校", 3},
    };
    addCustomer("100001", "OLD");
    sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号, 申请种类, 执行情况, 水表编号, 水表示数) "
                       "values ('KE-100001-2', '100001', '水表故障', '已入库', 'X', 1)"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("delete from E_水表日志"));
        sql(QStringLiteral("delete from E_水表信息 where 水表编号='NEW'"));
        addMeter("NEW", 0);
        sql(QStringLiteral("delete from O_F故障营业 where 执行情况<>'已入库'"));
        sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号, 申请种类, 执行情况, 原表编号, 贴补水量) "
                           "values ('KE-100001-2', '100001', '水表故障', '待施工', 'OLD', 4)"));
        const QVariant id = scalar("select max(id) from O_F故障营业");
        ASSERT_TRUE(buildFault(conn(), {"KE-100001-2", "100001", "NEW", "3", "老李", "2010-08-14", id}).done());
        ASSERT_EQ(meterState("OLD"), QStringLiteral("待拆"));
        if (*c.reservedMeanwhile)
            sql(QStringLiteral("update E_水表信息 set 水表状态=? where 水表编号='NEW'"), {QString::fromUtf8(c.reservedMeanwhile)});
        ASSERT_TRUE(archiveFault(conn(), {"KE-100001-2", "100001", "不同意", "不行", "2010-08-15", id}).done());
        EXPECT_EQ(count("O_F故障营业", "执行情况='未入库' and 执行说明='不行'"), 1);
        EXPECT_EQ(count("O_F故障营业", "执行情况='已入库' and 水表编号='X'"), 1);
        EXPECT_EQ(meterState("OLD"), QStringLiteral("在用"));
        EXPECT_EQ(meterState("NEW").toStdString(), c.reservedAfter);
        EXPECT_EQ(count("E_水表日志"), c.logs);
        EXPECT_EQ(count("E_水表日志", "水表编号='OLD' and 用户编号='100001' and 操作状态='在用' and 操作时间='2010-08-15' "
                                    "and 操作备注='水表故障不同意恢复使用'"),
                  1);
        EXPECT_EQ(count("E_水表日志", "水表编号='NEW' and 操作状态='正品' and 操作备注='水表故障不同意退回'"), c.logs - 3);
        // The register and the carried row keep the old meter, its reading and no credit.
        EXPECT_EQ(count("G_抄表信息", "水表编号='OLD'"), 1);
        EXPECT_EQ(count("K_水表示数", "水表编号='OLD' and 水表示数=100 and 贴补水量=0 and 贴补核减=0"), 1);
        EXPECT_EQ(orderText("KE-100001-1", "用户编号"), QStringLiteral("100001"));
    }
}

// The sewage credit and the fault credit each add their volume to what the carried row holds, so that
// every credit archived reaches the next bill; the fault leaves the deduction flag as it finds it. A sewage
// credit, or a fault's, waiting there under the other flag refuses a second one in words naming the order that
// left it, and nothing of that archive is written.
TEST_P(CustomerBusiness, CreditsAddOnTheCarriedRow)
{
    struct Archive {
        const char* business;  // "fault" or "sewage"
        int volume;
        int deduct;  // the sewage order's flag
    };
    const struct {
        const char* name;
        std::vector<Archive> archives;  // KE-100001-2, -3, … in turn
        int volume, flag;               // the carried row afterwards
        const char* refusal;            // the last archive's, empty when it is done
    } cases[] = {
        {"fault then sewage of the other flag", {{"fault", 3, 0}, {"sewage", 5, 1}}, 3, 0,
         "该水表已有故障传票[KE-100001-2]的贴补水量3(不核减)等待下一个抄表计划,与本传票的贴补核减不同,请在下一个抄表计划生成以后再归档!"},
        {"sewage then fault", {{"sewage", 5, 1}, {"fault", 3, 0}}, 8, 1, ""},
        {"two sewage credits", {{"sewage", 5, 1}, {"sewage", 7, 1}}, 12, 1, ""},
        {"sewage not deducted, then fault", {{"sewage", 5, 0}, {"fault", 3, 0}}, 8, 0, ""},
        {"fault, then sewage not deducted", {{"fault", 3, 0}, {"sewage", 5, 0}}, 8, 0, ""},
        {"sewage deducted, then not", {{"sewage", 5, 1}, {"fault", 3, 0}, {"sewage", 7, 0}}, 8, 1,
         "该水表已有传票KE-100001-2归档的排污贴补(核减),与本传票的贴补核减不同,请在下一个抄表计划生成以后再归档!"},
        {"sewage not deducted, then deducted", {{"sewage", 5, 0}, {"sewage", 7, 1}}, 5, 0,
         "该水表已有传票KE-100001-2归档的排污贴补(不核减),与本传票的贴补核减不同,请在下一个抄表计划生成以后再归档!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"H_用户信息", "G_抄表信息", "K_水表示数", "F_报装申请", "E_水表信息", "E_水表日志", "O_F故障营业",
                                  "O_A排污营业"})
            sql(QStringLiteral("delete from %1").arg(QString::fromUtf8(table)));
        addCustomer("100001", "W1");
        QString meter = QStringLiteral("W1");
        Outcome last;
        int n = 2;
        for (const Archive& a : c.archives) {
            const QString order = QStringLiteral("KE-100001-%1").arg(n++);
            if (QByteArray(a.business) == "fault") {
                const QString fitted = QStringLiteral("F%1").arg(n);
                addMeter(fitted, 0, QStringLiteral("已配"));
                sql(QStringLiteral("update E_水表信息 set 水表状态='待拆' where 水表编号=?"), {meter});
                sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号, 申请种类, 执行情况, 原表编号, 水表编号, 水表示数, 贴补水量) "
                                   "values (?, '100001', '水表故障', '待入库', ?, ?, 2, ?)"),
                    {order, meter, fitted, a.volume});
                last = archiveFault(conn(), {order, "100001", "同意", "好", "2010-08-15"});
                if (last.done())
                    meter = fitted;
            } else {
                sql(QStringLiteral("insert into O_A排污营业 (传票号, 用户编号, 执行情况, 开始示数, 结束示数, 是否核减, 水表编号) "
                                   "values (?, '100001', '待入库', 10, ?, ?, ?)"),
                    {order, 10 + a.volume, a.deduct, meter});
                last = archiveSewage(conn(), {order, "100001", "同意", "好", "2010-08-15"});
            }
        }
        EXPECT_EQ(last.text.toStdString(), c.refusal);
        EXPECT_EQ(last.done(), !*c.refusal);
        EXPECT_EQ(selectRows(conn(), QStringLiteral("select 水表编号, cast(贴补水量 as text), cast(贴补核减 as text) from K_水表示数")),
                  (QList<QStringList>{{meter, QString::number(c.volume), QString::number(c.flag)}}));
        // A refused archive leaves its order waiting and its meters where they were.
        EXPECT_EQ(count("O_F故障营业", "执行情况='待入库'") + count("O_A排污营业", "执行情况='待入库'"), *c.refusal ? 1 : 0);
        EXPECT_EQ(count("G_抄表信息", "水表编号=?", {meter}), 1);
    }
}

TEST_P(CustomerBusiness, ArchivesTakeTheCustomerFromTheChosenOrder)
{
    addCustomer("100001", "OLD");
    addCustomer("100002", "OTHER");
    addMeter("NEW", 0, QStringLiteral("已配"));
    // Two fault orders of one number waiting for the archive; the clerk picks the second.
    sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号, 申请种类, 执行情况, 水表编号, 水表示数, 贴补水量) values "
                       "('KE-100001-2', '100001', '水表故障', '待入库', 'X', 1, 0), "
                       "('KE-100001-2', '100001', '水表故障', '待入库', 'NEW', 3, 12)"));
    const QVariant second = scalar("select max(id) from O_F故障营业");
    // The box was typed over (or cleared): it must not redirect the archive.
    for (const char* box : {"100002", ""}) {
        sql(QStringLiteral("update O_F故障营业 set 执行情况='待入库' where id=?"), {second});
        sql(QStringLiteral("update G_抄表信息 set 水表编号='OLD' where 用户编号='100001'"));
        sql(QStringLiteral("update K_水表示数 set 贴补水量=0 where 用户编号='100001'"));
        ASSERT_TRUE(archiveFault(conn(), {"KE-100001-2", box, "同意", "好", "2010-08-15", second}).done());
        EXPECT_EQ(scalar("select 水表编号 from G_抄表信息 where 用户编号='100001'").toString(), QStringLiteral("NEW"));
        EXPECT_EQ(meterState("OTHER"), QStringLiteral("在用"));
        EXPECT_EQ(count("E_水表日志", "用户编号 <> '100001'"), 0);
        EXPECT_EQ(count("O_F故障营业", "执行情况='待入库'"), 1);  // the first order stays
    }
    EXPECT_EQ(orderText("KE-100001-2", "用户编号"), QStringLiteral("100001"));
    // The chosen order archived meanwhile by another desk: refused, nothing written.
    const Outcome again = archiveFault(conn(), {"KE-100001-2", "100001", "同意", "好", "2010-08-15", second});
    EXPECT_EQ(again.text, QStringLiteral("该传票已被其他操作处理,请重新选择传票号!"));

    sql(QStringLiteral("insert into O_A排污营业 (传票号, 用户编号, 执行情况, 开始示数, 结束示数, 是否核减) values "
                       "('KE-100001-3', '100001', '待入库', 10, 40, 0)"));
    ASSERT_TRUE(archiveSewage(conn(), {"KE-100001-3", "100002", "同意", "好", "2010-08-15",
                                       scalar("select id from O_A排污营业")}).done());
    // The fault's 12 and 30, under the flag the fault's credit waits under.
    EXPECT_EQ(count("K_水表示数", "用户编号='100001' and 贴补水量=42 and 贴补核减=0"), 1);
    EXPECT_EQ(count("K_水表示数", "用户编号='100002' and 贴补水量=0"), 1);
    EXPECT_EQ(count("F_报装申请", "用户编号='100002' and 传票号='KE-100002-1'"), 1);
}

TEST_P(CustomerBusiness, FaultConstructionTakesOnlyAStockMeter)
{
    addCustomer("100001", "OLD");
    addMeter("GONE", 0, QStringLiteral("已配"));
    sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号, 申请种类, 执行情况) values "
                       "('KE-100001-2', '100001', '水表故障', '待施工')"));
    const Outcome o = buildFault(conn(), {"KE-100001-2", "100001", "GONE", "3", "老李", "2010-08-15", {}});
    EXPECT_EQ(o.text, QStringLiteral("水表GONE已经不是正品,请重新选择水表!"));
    EXPECT_EQ(meterState("OLD"), QStringLiteral("在用"));
    EXPECT_EQ(count("O_F故障营业", "执行情况='待施工'"), 1);
    EXPECT_EQ(count("E_水表日志"), 0);
}

TEST_P(CustomerBusiness, TypedFeesAreAmountsNotBelowZero)
{
    const QString order = QStringLiteral("KE-100001-2");
    struct Case {
        std::function<Outcome()> step;
        const char* message;
    } cases[] = {
        {[&] { return payFault(conn(), order, "-5", "30"); }, "材料费用不能小于0！"},
        {[&] { return payFault(conn(), order, "5", "3O"); }, "工时费用必须是数字！"},
        {[&] { return payRelocation(conn(), order, "", "1.234", ""); }, "材料费最多只能有2位小数！"},
        {[&] { return paySuspension(conn(), order, "-1"); }, "应缴费用不能小于0！"},
        {[&] { return payResumption(conn(), order, "1,000"); }, "应缴费用必须是数字！"},
        {[&] { return surveyClosing(conn(), order, "120", "-35", "老张"); }, "应缴水费不能小于0！"},
    };
    for (const Case& c : cases) {
        const Outcome o = c.step();
        EXPECT_EQ(o.kind, Outcome::Kind::Refused) << c.message;
        EXPECT_EQ(o.text, QString::fromUtf8(c.message));
    }
}

// A reading typed at a survey or a construction goes into a whole-number column: a fraction is refused
// by the field's name, not rounded, and nothing moves on.
TEST_P(CustomerBusiness, TypedReadingsAreWholeNumbers)
{
    addCustomer("100001", "OLD");
    addMeter("NEW", 0);
    sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号, 申请种类, 执行情况) values "
                       "('KE-100001-2', '100001', '水表故障', '待施工')"));
    sql(QStringLiteral("insert into O_E暂停营业 (传票号, 用户编号, 申请种类, 执行情况) values ('KE-100001-3', '100001', '暂停', '待勘查')"));
    sql(QStringLiteral("insert into O_C销户营业 (传票号, 用户编号, 申请种类, 执行情况) values ('KE-100001-4', '100001', '销户', '待勘查')"));
    const std::function<Outcome()> steps[] = {
        [&] { return buildFault(conn(), {"KE-100001-2", "100001", "NEW", "12.5", "老李", "2010-08-15", {}}); },
        [&] { return surveySuspension(conn(), "KE-100001-3", "100001", "12.5", "老张"); },
        [&] { return surveyClosing(conn(), "KE-100001-4", "12.5", "35", "老张"); },
    };
    for (const auto& step : steps) {
        const Outcome o = step();
        EXPECT_EQ(o.kind, Outcome::Kind::Refused);
        EXPECT_EQ(o.text, QStringLiteral("水表示数必须是整数！"));
    }
    EXPECT_EQ(count("O_F故障营业", "执行情况='待施工'"), 1);
    EXPECT_EQ(count("O_E暂停营业", "执行情况='待勘查'"), 1);
    EXPECT_EQ(count("O_C销户营业", "执行情况='待勘查'"), 1);
    EXPECT_EQ(meterState("NEW"), QStringLiteral("正品"));
}

}  // namespace

QUORVEL_DB_TEST(CustomerBusiness);

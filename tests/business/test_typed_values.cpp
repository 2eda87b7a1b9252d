#include <gtest/gtest.h>

#include <functional>

#include "account_closing.h"
#include "business_fixture.h"
#include "data_change.h"
#include "meter_fault.h"
#include "owner_change.h"
#include "relocation.h"
#include "sewage_credit.h"
#include "suspension.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

class TypedValues : public BusinessTest {};

// Every application of a business on an existing customer takes only a real date, and stores it in the
// system's form.
TEST_P(TypedValues, ApplicationDatesAreRealDates)
{
    using Apply = std::function<Outcome(const QString& date)>;
    const OwnerData owner{"张三", "张三", "555", "一路"};
    auto order = [&](const QString& date) { return FaultApplication{"KE-100001-2", "100001", date, "申请", "理由", owner}; };
    struct Unit {
        const char* table;
        const char* column;
        Apply apply;
    };
    const Unit units[] = {
        {"O_F故障营业", "申请日期", [&](const QString& d) { return applyFault(conn(), order(d)); }},
        {"O_C销户营业", "申请日期", [&](const QString& d) { return applyClosing(conn(), order(d)); }},
        {"O_D移表营业", "申请日期", [&](const QString& d) { return applyRelocation(conn(), order(d)); }},
        {"O_E暂停营业", "申请日期", [&](const QString& d) { return applySuspension(conn(), order(d)); }},
        {"O_A排污营业", "申请日期",
         [&](const QString& d) { return applySewage(conn(), {"KE-100001-2", "100001", d, "排污", "冲洗", "张三"}); }},
        {"O_B更名营业", "申请日期",
         [&](const QString& d) {
             return applyOwnerChange(conn(), {"KE-100001-2", d, "100001", "李四", "李四", "2", "二路", "过户", "卖房"});
         }},
        {"O_G暂停恢复", "申请日期",
         [&](const QString& d) { return applyResumption(conn(), "KE-100001-2", "100001", d, "暂停恢复", "回来了"); }},
        {"H_用户信息修改", "申请时间",
         [&](const QString& d) {
             return applyDataChange(conn(), {"KE-100001-2", "100001", d, "张三", "张三", "555", "W1", "A1", "0", "1", "一路",
                                             "居民", "个人用户", "总表", "用水量*用水单价"});
         }},
    };
    const char* const wrong[] = {"0000-00-00", "1e3", "１２", "12", "2026-02-30", "abc", "", "２０２６-１２-１３",
                                 "2026/12/13", "2026-12-13 10:00"};
    for (const Unit& u : units) {
        SCOPED_TRACE(u.table);
        for (const char* typed : wrong) {
            const Outcome o = u.apply(QString::fromUtf8(typed));
            EXPECT_EQ(o.kind, Outcome::Kind::Refused) << typed;
            EXPECT_EQ(o.caption, QStringLiteral("提示")) << typed;
            EXPECT_EQ(o.text, QStringLiteral("申请日期不是正确的日期！")) << typed;
        }
        EXPECT_EQ(count(QString::fromUtf8(u.table)), 0);
        // The box's date, short or with blanks around, is stored in the system's form.
        ASSERT_TRUE(u.apply(QStringLiteral(" 2024-2-29 ")).done());
        EXPECT_EQ(scalar(QStringLiteral("select %1 from %2").arg(QString::fromUtf8(u.column), QString::fromUtf8(u.table)))
                      .toString(),
                  QStringLiteral("2024-02-29"));
    }
}

}  // namespace

QUORVEL_DB_TEST(TypedValues);

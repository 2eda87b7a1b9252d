/*
 * Feeds each business entry step one text far longer than its column and expects a refusal that
 * names that field, with the step's table left empty. Each case pairs the table to count, the
 * exact refusal text and a callable that runs the step. The customer data change is tried twice,
 * once at application and once at survey.
 */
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

class TextLengths : public BusinessTest {};

// Each unit gets one over-long text in a box; the refusal names the box and nothing is stored.
TEST_P(TextLengths, OverLongTextIsRefusedByNameAndNothingIsWritten)
{
    // Ten thousand characters is past every limit the cases check (16, 32 and 100), so this one
    // string serves all of them.
    const QString huge(10000, QChar(u'水'));
    // withOwner copies this valid fault application and applies one change, so each case differs
    // from a valid input only in the field under test.
    const FaultApplication base{"KE-100001-2", "100001", "2010-08-15", "故障", "坏了", {"张三", "张三", "555", "一路"}};
    auto withOwner = [&](auto change) {
        FaultApplication a = base;
        change(a);
        return a;
    };
    const DataChange change{"XG-1", "100001", "2010-08-15", "张三", "张三", "555", "W1", "A1", "0", "1",
                            huge,   "居民",   "个人用户",   "总表", "用水量*用水单价"};
    // The survey copy puts an ordinary address back and moves the long text to the master name.
    // Its refusal is then the 16-character master limit rather than the 100-character address one.
    DataChange surveyed = change;
    surveyed.address = QStringLiteral("一路");
    surveyed.master = huge;
    struct Case {
        const char* table;
        const char* text;
        std::function<Outcome()> run;
    } cases[] = {
        {"O_B更名营业", "新户主名最多只能输入16个字符！",
         [&] { return applyOwnerChange(conn(), {"KE-100001-2", "2010-08-15", "100001", huge, "李四", "2", "二路", "过户", "卖房"}); }},
        {"O_B更名营业", "新地址最多只能输入100个字符！",
         [&] { return applyOwnerChange(conn(), {"KE-100001-2", "2010-08-15", "100001", "李四", "李四", "2", huge, "过户", "卖房"}); }},
        {"O_F故障营业", "申请种类最多只能输入16个字符！",
         [&] { return applyFault(conn(), withOwner([&](FaultApplication& a) { a.kind = huge; })); }},
        {"O_C销户营业", "联系地址最多只能输入100个字符！",
         [&] { return applyClosing(conn(), withOwner([&](FaultApplication& a) { a.owner.address = huge; })); }},
        {"O_E暂停营业", "联系电话最多只能输入32个字符！",
         [&] { return applySuspension(conn(), withOwner([&](FaultApplication& a) { a.owner.phone = huge; })); }},
        {"O_D移表营业", "联系人最多只能输入32个字符！",
         [&] { return applyRelocation(conn(), withOwner([&](FaultApplication& a) { a.owner.contact = huge; })); }},
        {"O_A排污营业", "户主姓名最多只能输入16个字符！",
         [&] { return applySewage(conn(), {"KE-100001-2", "100001", "2010-08-15", "排污", "冲洗", huge}); }},
        {"H_用户信息修改", "家庭住址最多只能输入100个字符！", [&] { return applyDataChange(conn(), change); }},
        {"H_用户信息修改", "总表名称最多只能输入16个字符！", [&] { return surveyDataChange(conn(), surveyed); }},
    };
    for (const Case& c : cases) {
        const Outcome outcome = c.run();
        EXPECT_EQ(outcome.kind, Outcome::Kind::Refused) << c.text;
        EXPECT_EQ(outcome.text, QString::fromUtf8(c.text));
        EXPECT_EQ(count(QString::fromUtf8(c.table)), 0) << c.table;
    }
}

}  // namespace

QUORVEL_DB_TEST(TextLengths);

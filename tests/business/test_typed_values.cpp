/*
 * Checks that each business application taken on an existing customer rejects any typed date that
 * is not a real date, and that a relocation payment checks each fee and the sum of the fees
 * against the stored column's size. The first test runs every application through one list of bad
 * dates and expects the same refusal and no row. It then stores a short date with blanks around it
 * and reads it back in the padded form, deleting the row so that the next business can reuse the
 * order number. The second test seeds a relocation that is waiting for payment. Each refused fee
 * set must leave that row untouched, and one accepted set must move it on with the exact sum.
 */
#include <gtest/gtest.h>

#include <functional>

#include "account_closing.h"
#include "business_fixture.h"
#include "data_change.h"
#include "meter_fault.h"
#include "owner_change.h"
#include "quorvel/decimal.h"
#include "relocation.h"
#include "sewage_credit.h"
#include "suspension.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

// Adds nothing to BusinessTest, so the parameterised tests below use its helpers (conn, sql,
// scalar, count) under their own suite name.
class TypedValues : public BusinessTest {};

// Every application of a business on an existing customer takes only a real date, and stores it in the
// system's form.
TEST_P(TypedValues, ApplicationDatesAreRealDates)
{
    using Apply = std::function<Outcome(const QString& date)>;
    // Owner data shared by the four businesses that take a FaultApplication.
    const OwnerData owner{"张三", "张三", "555", "一路"};
    // Captured by reference, so each call builds a fresh FaultApplication in which only the date
    // differs.
    auto order = [&](const QString& date) { return FaultApplication{"KE-100001-2", "100001", date, "申请", "理由", owner}; };
    // Pairs the table and the date column to read back with a call that applies one business for a
    // given date.
    struct Unit {
        const char* table;
        const char* column;
        Apply apply;
    };
    // The data-change business stores its date in 申请时间, yet its refusal text is expected to name
    // 申请日期 like the others.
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
    // Covers a zero date, an exponent, full-width digits, a bare number, an impossible day,
    // letters, an empty box, a full-width date, slash separators and a date with a time; each must
    // be refused.
    const char* const wrong[] = {"0000-00-00", "1e3", "１２", "12", "2026-02-30", "abc", "", "２０２６-１２-１３",
                                 "2026/12/13", "2026-12-13 10:00"};
    for (const Unit& u : units) {
        // Names the table in any failure, because the same dates run against eight businesses.
        SCOPED_TRACE(u.table);
        for (const char* typed : wrong) {
            // The date goes through QString::fromUtf8 so that the full-width entries reach the
            // code as typed.
            const Outcome o = u.apply(QString::fromUtf8(typed));
            EXPECT_EQ(o.kind, Outcome::Kind::Refused) << typed;
            EXPECT_EQ(o.caption, QStringLiteral("提示")) << typed;
            EXPECT_EQ(o.text, QStringLiteral("申请日期不是正确的日期！")) << typed;
        }
        // None of the refused dates may have written a row.
        EXPECT_EQ(count(QString::fromUtf8(u.table)), 0);
        // The box's date, short or with blanks around, is stored in the system's form.
        ASSERT_TRUE(u.apply(QStringLiteral(" 2024-2-29 ")).done());
        EXPECT_EQ(scalar(QStringLiteral("select %1 from %2").arg(QString::fromUtf8(u.column), QString::fromUtf8(u.table)))
                      .toString(),
                  QStringLiteral("2024-02-29"));
        // The number is free again for the next business.
        sql(QStringLiteral("delete from %1").arg(QString::fromUtf8(u.table)));
    }
}

// The three fees each fit; their sum must fit the one column that stores it, and is stored exactly.
TEST_P(TypedValues, RelocationFeesAndTheirSumFitTheColumn)
{
    // Seeds a relocation that is waiting for payment and has a null 应缴费用, the state each refusal
    // below must leave unchanged.
    sql(QStringLiteral("insert into O_D移表营业 (传票号, 用户编号, 申请种类, 执行情况) values ('KE-100001-2', '100001', '移表', '待缴费')"));
    const QString order = QStringLiteral("KE-100001-2");
    // The largest amount with 13 integer digits and two decimals.
    const QString most = QStringLiteral("9999999999999.99");
    struct Case {
        QString opening, material, other;
        const char* refusal;
    };
    // In the first three cases every fee fits but the sum does not. For example, 9999999999999.99
    // + 0.01 = 10000000000000.00 (14 digits) and 5000000000000 × 2 = 10000000000000 (14 digits).
    // Both are refused under the sum's column name. The later cases fail on a single fee, a
    // negative fee or a fee that is not a number.
    const Case cases[] = {
        {most, most, "", "应缴费用最多只能有13位整数！"},
        {most, "0.01", "", "应缴费用最多只能有13位整数！"},
        {"5000000000000", "5000000000000", "", "应缴费用最多只能有13位整数！"},
        {"12345678901234567.25", "", "", "开户费最多只能有13位整数！"},
        {"", "100000000000000", "", "材料费最多只能有13位整数！"},
        {"", "", "99999999999999999", "其他最多只能有13位整数！"},
        {"-5", "", "", "开户费不能小于0！"},
        {"abc", "", "", "开户费必须是数字！"},
    };
    for (const Case& c : cases) {
        const Outcome o = payRelocation(conn(), order, c.opening, c.material, c.other);
        EXPECT_EQ(o.kind, Outcome::Kind::Refused) << c.refusal;
        EXPECT_EQ(o.text, QString::fromUtf8(c.refusal));
        // A refused payment writes nothing: the state stays 待缴费 and the amount stays null.
        EXPECT_EQ(scalar(QStringLiteral("select 执行情况 from O_D移表营业")).toString(), QStringLiteral("待缴费"));
        EXPECT_TRUE(scalar(QStringLiteral("select 应缴费用 from O_D移表营业")).isNull());
    }
    // 9999999999998.99 + 0.5 + 0.50 = 9999999999999.99, exactly the edge that still fits. The row
    // moves to 待施工.
    ASSERT_TRUE(payRelocation(conn(), order, "9999999999998.99", "0.5", "0.50").done());
    EXPECT_EQ(scalar(QStringLiteral("select 执行情况 from O_D移表营业")).toString(), QStringLiteral("待施工"));
    // The sum is read back through Decimal with two places, so the check compares the exact stored
    // digits rather than a rounded floating-point value.
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("select 应缴费用 from O_D移表营业")), 2).toString(2), most);
}

}  // namespace

QUORVEL_DB_TEST(TypedValues);

/*
 * Tests pure helpers that need no database: customer and order numbering, the month taken from a
 * reading date, and the material-list text. The material list is built from rows, parsed back and
 * summed, and a row can be made from a combo choice with a quantity. The round trip checks that
 * build and parse agree on the format, including the reverse order, the '#' ends and the refusal
 * of names that contain those marks.
 */
#include <gtest/gtest.h>

#include "new_connection.h"
#include "numbering.h"

using namespace quorvel;
using namespace quorvel::business;

TEST(Numbering, CustomerAndOrderNumbers)
{
    // Each case pairs a customer count with the expected customer number and order number. The
    // customer number is the count plus 100001: 0 gives 100001, 22 gives 100023 and 899999 gives
    // 1000000. The order number is the prefix, then that number, then -1.
    struct Case {
        qlonglong count;
        const char* customer;
        const char* order;
    } cases[] = {{0, "100001", "KE-100001-1"}, {22, "100023", "KE-100023-1"}, {899998, "999999", "KE-999999-1"},
                 {899999, "1000000", "KE-1000000-1"}};
    for (const Case& c : cases) {
        const QString customer = customerNumberFor(c.count);
        EXPECT_EQ(customer, QString::fromUtf8(c.customer));
        // The order number is built from the prefix and the computed customer number, so both
        // helpers are checked together.
        EXPECT_EQ(newConnectionOrderNumber(QStringLiteral("KE"), customer), QString::fromUtf8(c.order));
        // The read-back covers seven-digit numbers too.
        EXPECT_EQ(customerOfOrder(QString::fromUtf8(c.order)), customer);
    }
}

TEST(Numbering, ReadingMonth)
{
    // The month comes back as typed, without padding: "2008-8-15" gives "8", not "08".
    EXPECT_EQ(readingMonth(QStringLiteral("2008-08-15")), QStringLiteral("08"));
    EXPECT_EQ(readingMonth(QStringLiteral("2008-8-15")), QStringLiteral("8"));
    EXPECT_EQ(readingMonth(QStringLiteral("2008-12-01")), QStringLiteral("12"));
}

TEST(MaterialList, BuiltInReverseOrderAndParsedBack)
{
    // Each row reads as name, price, quantity and amount, written into the text as
    // name(price*quantity=amount).
    const QList<MaterialRow> rows{{"A-粗", "2", "3", "6"}, {"B-细", "5", "1", "5"}};
    const QString text = buildMaterialList(rows);
    // The rows are written in reverse order, and each entry ends with '#', including the last one.
    EXPECT_EQ(text, QStringLiteral("B-细(5*1=5)#A-粗(2*3=6)#"));
    const QList<MaterialRow> parsed = parseMaterialList(text);
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(parsed[0].name, QStringLiteral("B-细"));
    EXPECT_EQ(parsed[1].amount, QStringLiteral("6"));
    // The sum of the parsed amounts is 5 + 6 = 11.
    EXPECT_EQ(sumMaterialAmounts(parsed)->toString(), QStringLiteral("11"));
    // An empty list builds an empty text, not a lone '#'.
    EXPECT_TRUE(buildMaterialList({}).isEmpty());
}

TEST(MaterialList, EmptyListGivesOneEmptyRowThatDoesNotSum)
{
    // An empty text parses to one row with empty fields rather than to no rows.
    const QList<MaterialRow> parsed = parseMaterialList(QString());
    ASSERT_EQ(parsed.size(), 1);
    EXPECT_TRUE(parsed[0].amount.isEmpty());
    // The sum is empty (no value) because the empty amount is not a number; it is not 0.
    EXPECT_FALSE(sumMaterialAmounts(parsed).has_value());
    // A piece without its end is read once, not forever.
    EXPECT_EQ(parseMaterialList(QStringLiteral("X(1*2=2)")).size(), 1);
}

TEST(MaterialList, RowFromChoice)
{
    // The choice text "name/price" is trimmed and split at '/'. The amount is price × quantity:
    // 12.5 × 3 = 37.5.
    const auto row = materialFromChoice(QStringLiteral(" 水管-DN20/12.5 "), QStringLiteral("3"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, QStringLiteral("水管-DN20"));
    EXPECT_EQ(row->price, QStringLiteral("12.5"));
    EXPECT_EQ(row->amount, QStringLiteral("37.5"));
    // 0.1 × 3 must print as 0.3, with no binary floating-point residue.
    EXPECT_EQ(materialFromChoice(QStringLiteral("水管-DN20/0.1"), QStringLiteral("3"))->amount, QStringLiteral("0.3"));
    // A quantity that is not a number, or an empty price after '/', gives no row.
    EXPECT_FALSE(materialFromChoice(QStringLiteral("水管-DN20/12"), QStringLiteral("x")));
    EXPECT_FALSE(materialFromChoice(QStringLiteral("水管-DN20/"), QStringLiteral("1")));
    // The error names the value that failed: no material chosen is an empty price.
    EXPECT_EQ(materialChoiceError(QString(), QStringLiteral("3")), QStringLiteral("'' is not a valid floating point value"));
    EXPECT_EQ(materialChoiceError(QStringLiteral("水管-DN20/12"), QStringLiteral("x")),
              QStringLiteral("'x' is not a valid floating point value"));
    // A name holding a mark of the stored list would be read back wrong: refused, naming the marks.
    EXPECT_FALSE(materialFromChoice(QStringLiteral("1#水管-DN20/5"), QStringLiteral("2")));
    EXPECT_EQ(materialChoiceError(QStringLiteral("1#水管-DN20/5"), QStringLiteral("2")),
              QStringLiteral("材料名称不能含有字符“#”，请重新输入！"));
    // Both parentheses are named together in one message, while '#' alone gets its own message.
    EXPECT_EQ(materialChoiceError(QStringLiteral("水管(新)-DN20/5"), QStringLiteral("2")),
              QStringLiteral("材料名称不能含有字符“(”、“)”，请重新输入！"));
}

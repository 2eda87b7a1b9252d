/*
 * Tests the readers that turn typed text into whole numbers, decimals and dates, and the refusals
 * they throw, each with a caption and a text that names the field. The database tests read text
 * lengths and numeric precision and scale from the schema. They limit a QLineEdit to a column's
 * length counted in characters, not UTF-16 units, and check that a refusal inside runRefusable
 * undoes the step's earlier writes. They also check that stored text loses NUL characters, that
 * several desks can write at once, and that amounts, sums and counts are held to the digits of
 * their own column.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "db_fixture.h"
#include "desks.h"
#include "quorvel/fields.h"
#include "quorvel/outcome.h"

using namespace quorvel;
using quorvel::test::DbTest;

namespace {

// Each case gives the expected strictWhole result and the strictDecimal result at two places.
// Surrounding spaces are trimmed, but a plus sign, exponent, thousands separator, full-width
// digits or a number too long for qlonglong is refused. ".5" is no whole number but reads as the
// decimal 0.5.
TEST(StrictReaders, TakeOnlyPlainNumbersAndRealDates) {
    struct Case {
        const char* text;
        std::optional<qlonglong> whole;
        const char* decimal2;  // nullptr: refused with two places
    };
    const Case cases[] = {
        {"12", 12, "12"},         {" 7 ", 7, "7"},       {"-5", -5, "-5"},       {"+7", std::nullopt, nullptr},
        {"12.345", std::nullopt, nullptr}, {"12.34", std::nullopt, "12.34"}, {"abc", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},       {"1e308", std::nullopt, nullptr}, {"1,000", std::nullopt, nullptr},
        {"１２", std::nullopt, nullptr},     {"99999999999999999999999999999999999999", std::nullopt, nullptr},
        {"-", std::nullopt, nullptr},      {".5", std::nullopt, "0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fields::strictWhole(QString::fromUtf8(c.text)), c.whole);
        const auto d = fields::strictDecimal(QString::fromUtf8(c.text), 2);
        if (c.decimal2) {
            ASSERT_TRUE(d.has_value());
            // Without a scale argument, toString keeps the places as typed: "12" stays "12", not
            // "12.00".
            EXPECT_EQ(d->toString(), QString::fromUtf8(c.decimal2));
        } else {
            EXPECT_FALSE(d.has_value());
        }
    }
    EXPECT_TRUE(fields::strictDate("2026-02-28").has_value());
    // The date must exist on the calendar: 30 February is refused even though the format matches.
    EXPECT_FALSE(fields::strictDate("2026-02-30").has_value());
    EXPECT_FALSE(fields::strictDate("2010/13/45").has_value());
    EXPECT_FALSE(fields::strictDate("").has_value());
}

TEST(StrictReaders, RefusalsNameTheField) {
    // Returns the refusal text, or an empty string when f throws nothing, so an accepted input
    // fails the comparison instead of passing silently.
    auto refusal = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Refusal& r) {
            EXPECT_EQ(r.outcome.caption, "提示");
            return r.outcome.text;
        }
        return QString();
    };
    // "-5" parses as a whole number, so the range message is given; "+7" fails parsing and gets
    // the plain "must be whole" message.
    EXPECT_EQ(refusal([] { fields::requireWhole("-5", "抄表月数", 1, 12); }), "抄表月数必须是1到12之间的整数！");
    EXPECT_EQ(refusal([] { fields::requireWhole("+7", "抄表月数", 1, 12); }), "抄表月数必须是整数！");
    EXPECT_EQ(refusal([] { fields::requireAmount("-5", "水费单价", 2); }), "水费单价不能小于0！");
    EXPECT_EQ(refusal([] { fields::requireAmount("1.234", "水费单价", 2); }), "水费单价最多只能有2位小数！");
    EXPECT_EQ(refusal([] { fields::requireAmount("abc", "水费单价", 2); }), "水费单价必须是数字！");
    // Money columns keep 15 significant digits on both backends: 13 whole digits with two places.
    EXPECT_EQ(refusal([] { fields::requireAmount("12345678901234567.25", "水费单价", 2); }), "水费单价最多只能有13位整数！");
    // 10000000000000 has 14 whole digits, one more than the 13 allowed.
    EXPECT_EQ(refusal([] { fields::requireAmount("10000000000000", "水费单价", 2); }), "水费单价最多只能有13位整数！");
    // The largest value that fits, 13 nines with two places, is taken unchanged.
    EXPECT_EQ(fields::requireAmount("9999999999999.99", "水费单价", 2).toString(2), "9999999999999.99");
    EXPECT_EQ(refusal([] { fields::requireDate("2026-02-30", "施工日期"); }), "施工日期不是正确的日期！");
    // toString(2) pads to the scale: 3.5 becomes "3.50".
    EXPECT_EQ(fields::requireAmount("3.5", "水费单价", 2).toString(2), "3.50");
}

class FieldsTest : public DbTest {};

TEST_P(FieldsTest, ColumnSizesComeFromTheDatabase) {
    EXPECT_EQ(fields::columnLength(conn(), "H_用户信息", "户主姓名"), 16);
    // A lower-case table prefix still finds the column, so the lookup does not depend on case.
    EXPECT_EQ(fields::columnLength(conn(), "h_用户信息", "家庭住址"), 100);
    // A numeric column has no text length and reports 0, as an unknown table does.
    EXPECT_EQ(fields::columnLength(conn(), "B_用水性质", "水费单价"), 0);
    EXPECT_EQ(fields::columnLength(conn(), "no_such", "x"), 0);

    QLineEdit box;
    fields::limitToColumn(&box, conn(), "H_用户信息", "户主姓名");
    // The box's limit is the column length read from the schema.
    EXPECT_EQ(fields::boxLimit(&box), 16);

    struct Numeric {
        const char* table;
        const char* column;
        int precision, scale;
    };
    for (const Numeric& n : {Numeric{"B_用水性质", "排污水费", 19, 4}, Numeric{"t_滞纳设置", "收取标准", 19, 6},
                             Numeric{"E_水表信息", "校验周期", 18, 2}, Numeric{"M_票据状态", "票据编号", 18, 0},
                             Numeric{"B_用水性质", "用水性质", 0, 0}, Numeric{"no_such", "x", 0, 0}}) {
        const fields::NumericSize size = fields::columnNumeric(conn(), n.table, n.column);
        EXPECT_EQ(size.precision, n.precision) << n.table << "." << n.column;
        EXPECT_EQ(size.scale, n.scale) << n.table << "." << n.column;
    }

    const Outcome o = runRefusable(conn(), [](Step& step) {
        step.exec("insert into B_用水性质(用水性质, 水费单价) values('甲', 1)");
        fields::requireFits(step, "B_用水性质", "用水性质", QString(17, QChar(u'水')), "用水性质");
    });
    EXPECT_EQ(o.kind, Outcome::Kind::Refused);
    EXPECT_EQ(o.text, "用水性质最多只能输入16个字符！");
    // No row remains, which shows that the insert was rolled back with the refusal.
    EXPECT_EQ(scalar("select count(*) from B_用水性质").toInt(), 0);
}

TEST_P(FieldsTest, NulCharactersNeverReachTheDriver) {
    const QString withNul = QStringLiteral("张") + QChar(0) + QStringLiteral("三");
    ASSERT_TRUE(conn().runStep([&](Step& step) {
        step.exec("insert into B_用水性质(用水性质, 水费单价) values(?, 1)", {withNul});
    }));
    // The stored text comes back without the NUL, as 张三.
    EXPECT_EQ(scalar("select 用水性质 from B_用水性质").toString(), "张三");
    // A LIKE parameter that holds the NUL still matches the stored row.
    EXPECT_EQ(scalar("select count(*) from B_用水性质 where 用水性质 like ?", {withNul}).toInt(), 1);
}

TEST_P(FieldsTest, ConcurrentDesksEachWriteOnce) {
    // The harness itself: every desk connects and runs its step.
    test::runDesks(paramsFor(plantDb()), 3, [](int desk, Connection& c) {
        EXPECT_TRUE(c.runStep([&](Step& step) {
            step.exec("insert into B_用水性质(用水性质, 水费单价) values(?, 1)", {QString::number(desk)});
        }));
    });
    // Three desks each insert one row under their own number, so three rows are expected.
    EXPECT_EQ(scalar("select count(*) from B_用水性质").toInt(), 3);
}

TEST_P(FieldsTest, CharactersOutsideTheBasicPlaneCountOnceInBoxAndStep) {
    // U+20BB7 lies outside the basic plane, so it is one character stored as a surrogate pair.
    const QString rare = QString::fromUcs4(U"\U00020BB7");  // one character, two UTF-16 units
    const QString sixteen = rare.repeated(16);
    ASSERT_EQ(fields::characterCount(sixteen), 16);

    QLineEdit box;
    fields::limitToColumn(&box, conn(), "H_用户信息", "户主姓名");
    struct Case {
        const char* what;
        QString before;
        int cursor;  // where the typing goes in
        QString typed;
        QString after;
    };
    // Cursor positions are in UTF-16 units: 16 * 2 puts the cursor after sixteen rare characters.
    const Case cases[] = {
        {"sixteen rare characters fill the box", {}, 0, sixteen, sixteen},
        {"a seventeenth is not taken", sixteen, 16 * 2, rare, sixteen},
        {"a plain one neither", sixteen, 16 * 2, QStringLiteral("张"), sixteen},
        {"typed in the middle, the typed one is cut, not the end", QStringLiteral("张") + rare.repeated(15), 1,
         QStringLiteral("王"), QStringLiteral("张") + rare.repeated(15)},
        {"a paste is cut where it ends", rare.repeated(14), 0, QStringLiteral("一二三四"), QStringLiteral("一二") + rare.repeated(14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.setText(c.before);
        box.setCursorPosition(c.cursor);
        box.insert(c.typed);
        EXPECT_EQ(box.text(), c.after);
    }
    box.setText(rare.repeated(20));
    // setText is limited too: twenty rare characters are cut to sixteen.
    EXPECT_EQ(box.text(), sixteen);

    auto write = [&](const QString& name) {
        return runRefusable(conn(), [&](Step& step) {
            fields::requireFits(step, "H_用户信息", "户主姓名", name, "用户姓名");
            step.exec("insert into H_用户信息(用户编号, 户主姓名) values('100001', ?)", {name});
        });
    };
    const Outcome refused = write(sixteen + rare);
    // Seventeen characters are refused before the insert, and the message uses the label passed
    // in, not the column name.
    EXPECT_EQ(refused.text, "用户姓名最多只能输入16个字符！");
    // Sixteen rare characters are 32 UTF-16 units, yet they fit the 16-character column.
    EXPECT_EQ(write(sixteen).kind, Outcome::Kind::Done) << write(sixteen).text.toStdString();
    EXPECT_EQ(scalar("select 户主姓名 from H_用户信息").toString(), sixteen);
}

TEST_P(FieldsTest, NumbersAreBoundByTheirOwnColumn) {
    struct Case {
        const char* table;
        const char* column;
        const char* typed;
        const char* refusal;  // nullptr: taken, and stored as `stored`
        const char* stored;
    };
    // A column with places keeps 15 significant digits on both backends (the embedded one as a double):
    // numeric(19,4) 11 whole digits, numeric(19,6) 9, numeric(19,2) 13.
    const Case cases[] = {
        {"B_用水性质", "排污水费", "99999999999.9999", nullptr, "99999999999.9999"},
        {"B_用水性质", "排污水费", "999999999999999.9999", "排污水费最多只能有11位整数！", nullptr},
        {"B_用水性质", "排污水费", "100000000000", "排污水费最多只能有11位整数！", nullptr},
        {"B_用水性质", "排污水费", "0.00001", "排污水费最多只能有4位小数！", nullptr},
        {"B_用水性质", "排污水费", "-1", "排污水费不能小于0！", nullptr},
        {"B_用水性质", "排污水费", "1e3", "排污水费必须是数字！", nullptr},
        {"T_滞纳设置", "收取标准", "1234567890", "收取标准最多只能有9位整数！", nullptr},
        {"T_滞纳设置", "收取标准", "0000000000000000001.000001", nullptr, "1.000001"},
        {"T_滞纳设置", "收取标准", "999999999.999999", nullptr, "999999999.999999"},
        {"B_用水性质", "水费单价", "9999999999999.99", nullptr, "9999999999999.99"},
        {"B_用水性质", "水费单价", "1234567890123.45", nullptr, "1234567890123.45"},
        {"B_用水性质", "水费单价", "99999999999999999.99", "水费单价最多只能有13位整数！", nullptr},
        {"B_用水性质", "水费单价", "12345678901234567.25", "水费单价最多只能有13位整数！", nullptr},
        {"B_用水性质", "水费单价", "100000000000000000", "水费单价最多只能有13位整数！", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Decimal value;
        const Outcome o = runRefusable(conn(), [&](Step& step) {
            value = fields::requireAmount(step, c.table, c.column, c.typed, c.column);
        });
        if (c.refusal) {
            EXPECT_EQ(o.text, QString::fromUtf8(c.refusal));
            continue;
        }
        EXPECT_EQ(o.kind, Outcome::Kind::Done) << o.text.toStdString();
        EXPECT_EQ(value.toString(), c.stored);
        // What is taken is what the column gives back, on both backends.
        const QString table = QString::fromUtf8(c.table), column = QString::fromUtf8(c.column);
        const int scale = fields::columnNumeric(conn(), table, column).scale;
        sql(QStringLiteral("delete from %1").arg(table));
        // The value goes in through toVariant at the column's scale and is read back at the same
        // scale, so it must survive the backend unchanged.
        sql(QStringLiteral("insert into %1(%2) values(?)").arg(table, column), {value.toVariant(scale)});
        EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("select %1 from %2").arg(column, table)), scale).toString(),
                  QString::fromUtf8(c.stored));
    }
    // A sum is held to the same digits.
    const auto held = [&](const char* sum) {
        return runRefusable(conn(), [&](Step& step) {
            // requireHeld checks a computed Decimal, not typed text, against the digits of the
            // column.
            fields::requireHeld(step, "B_用水性质", "水费单价", *Decimal::parse(sum), "应缴费用");
        });
    };
    EXPECT_TRUE(held("9999999999999.99").done());
    // A negative sum is accepted; only the digit count is checked here.
    EXPECT_TRUE(held("-9999999999999.99").done());
    EXPECT_EQ(held("10000000000000").text, "应缴费用最多只能有13位整数！");
    // Two full amounts add up to 14 whole digits, one too many.
    EXPECT_EQ(held("19999999999999.98").text, "应缴费用最多只能有13位整数！");
    // Counts: whole, not negative, no more digits than the column.
    const std::pair<const char*, const char*> counts[] = {
        {"-5", "最小需量不能小于0！"},
        {"1.5", "最小需量必须是整数！"},
        {"１２", "最小需量必须是整数！"},
        {"1000000000000000000", "最小需量最多只能有18位整数！"},
        {"999999999999999999", nullptr},
    };
    for (const auto& [typed, refusal] : counts) {
        SCOPED_TRACE(typed);
        const Outcome o = runRefusable(conn(), [&](Step& step) {
            fields::requireCount(step, "G_抄表信息", "最小需量", typed, "最小需量");
        });
        EXPECT_EQ(o.text, refusal ? QString::fromUtf8(refusal) : QString());
    }
    // digitsProblem returns an empty string when the value fits; 10^18 has 19 digits, one more
    // than the 18 the column allows.
    EXPECT_EQ(fields::digitsProblem(conn(), "M_票据状态", "票据编号", 999999999999999999LL, "开始票号"), QString());
    EXPECT_EQ(fields::digitsProblem(conn(), "M_票据状态", "票据编号", 1000000000000000000LL, "开始票号"),
              "开始票号最多只能有18位整数！");
}

QUORVEL_DB_TEST(FieldsTest);

}  // namespace

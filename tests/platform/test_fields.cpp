#include <gtest/gtest.h>

#include <QLineEdit>

#include "db_fixture.h"
#include "desks.h"
#include "quorvel/fields.h"
#include "quorvel/outcome.h"

using namespace quorvel;
using quorvel::test::DbTest;

namespace {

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
            EXPECT_EQ(d->toString(), QString::fromUtf8(c.decimal2));
        } else {
            EXPECT_FALSE(d.has_value());
        }
    }
    EXPECT_TRUE(fields::strictDate("2026-02-28").has_value());
    EXPECT_FALSE(fields::strictDate("2026-02-30").has_value());
    EXPECT_FALSE(fields::strictDate("2010/13/45").has_value());
    EXPECT_FALSE(fields::strictDate("").has_value());
}

TEST(StrictReaders, RefusalsNameTheField) {
    auto refusal = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Refusal& r) {
            EXPECT_EQ(r.outcome.caption, "提示");
            return r.outcome.text;
        }
        return QString();
    };
    EXPECT_EQ(refusal([] { fields::requireWhole("-5", "抄表月数", 1, 12); }), "抄表月数必须是1到12之间的整数！");
    EXPECT_EQ(refusal([] { fields::requireWhole("+7", "抄表月数", 1, 12); }), "抄表月数必须是整数！");
    EXPECT_EQ(refusal([] { fields::requireAmount("-5", "水费单价", 2); }), "水费单价不能小于0！");
    EXPECT_EQ(refusal([] { fields::requireAmount("1.234", "水费单价", 2); }), "水费单价最多只能有2位小数！");
    EXPECT_EQ(refusal([] { fields::requireAmount("abc", "水费单价", 2); }), "水费单价必须是数字！");
    EXPECT_EQ(refusal([] { fields::requireDate("2026-02-30", "施工日期"); }), "施工日期不是正确的日期！");
    EXPECT_EQ(fields::requireAmount("3.5", "水费单价", 2).toString(2), "3.50");
}

class FieldsTest : public DbTest {};

TEST_P(FieldsTest, ColumnSizesComeFromTheDatabase) {
    EXPECT_EQ(fields::columnLength(conn(), "H_用户信息", "户主姓名"), 16);
    EXPECT_EQ(fields::columnLength(conn(), "h_用户信息", "家庭住址"), 100);
    EXPECT_EQ(fields::columnLength(conn(), "B_用水性质", "水费单价"), 0);
    EXPECT_EQ(fields::columnLength(conn(), "no_such", "x"), 0);

    QLineEdit box;
    fields::limitToColumn(&box, conn(), "H_用户信息", "户主姓名");
    EXPECT_EQ(box.maxLength(), 16);

    const Outcome o = runRefusable(conn(), [](Step& step) {
        step.exec("insert into B_用水性质(用水性质, 水费单价) values('甲', 1)");
        fields::requireFits(step, "B_用水性质", "用水性质", QString(17, QChar(u'水')), "用水性质");
    });
    EXPECT_EQ(o.kind, Outcome::Kind::Refused);
    EXPECT_EQ(o.text, "用水性质最多只能输入16个字符！");
    EXPECT_EQ(scalar("select count(*) from B_用水性质").toInt(), 0);
}

TEST_P(FieldsTest, NulCharactersNeverReachTheDriver) {
    const QString withNul = QStringLiteral("张") + QChar(0) + QStringLiteral("三");
    ASSERT_TRUE(conn().runStep([&](Step& step) {
        step.exec("insert into B_用水性质(用水性质, 水费单价) values(?, 1)", {withNul});
    }));
    EXPECT_EQ(scalar("select 用水性质 from B_用水性质").toString(), "张三");
    EXPECT_EQ(scalar("select count(*) from B_用水性质 where 用水性质 like ?", {withNul}).toInt(), 1);
}

TEST_P(FieldsTest, ConcurrentDesksEachWriteOnce) {
    // The harness itself: every desk connects and runs its step.
    test::runDesks(paramsFor(plantDb()), 3, [](int desk, Connection& c) {
        EXPECT_TRUE(c.runStep([&](Step& step) {
            step.exec("insert into B_用水性质(用水性质, 水费单价) values(?, 1)", {QString::number(desk)});
        }));
    });
    EXPECT_EQ(scalar("select count(*) from B_用水性质").toInt(), 3);
}

QUORVEL_DB_TEST(FieldsTest);

}  // namespace

// The reading grid under a clerk's own keys and clicks: leaving a row computes it, the cursor ends where the
// clerk moved, and each reading is stored on the row it was typed into. The window is modal, as the entry
// export shows it, and its boxes are real ones with event loops of their own.
#include "reading_screen.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class ReadingMovesOnScreen : public ReadingBookOnScreen {};

TEST_P(ReadingMovesOnScreen, EachReadingLandsOnTheRowTypedAndTheCursorWhereTheClerkMoved)
{
    runOnBook([&] {
        // Readings typed down the book to its last row, which holds one already.
        x::click(cellAt(6, 1));
        ASSERT_TRUE(expectState("a click on the first row", 6, 1, "-|-|-|-|510"));
        x::type(QStringLiteral("110"));
        x::key(Qt::Key_Return);
        ASSERT_TRUE(expectState("110 and Enter", 6, 2, "110|-|-|-|510"));
        x::type(QStringLiteral("210"));
        x::key(Qt::Key_Return);
        ASSERT_TRUE(expectState("210 and Enter", 6, 3, "110|210|-|-|510"));
        x::type(QStringLiteral("310"));
        x::key(Qt::Key_Return);
        ASSERT_TRUE(expectState("310 and Enter", 6, 4, "110|210|310|-|510"));
        x::type(QStringLiteral("410"));
        x::key(Qt::Key_Return);
        ASSERT_TRUE(expectState("410 and Enter", 6, 5, "110|210|310|410|510"));

        // Away from the last row, which holds a reading.
        x::click(cellAt(6, 1));
        ASSERT_TRUE(expectState("a click on the first row from the last", 6, 1, "110|210|310|410|510"));
        x::type(QStringLiteral("120"));
        x::key(Qt::Key_Return);
        ASSERT_TRUE(expectState("120 and Enter on the first row", 6, 2, "120|210|310|410|510"));
        x::type(QStringLiteral("220"));
        x::key(Qt::Key_Up);
        ASSERT_TRUE(expectState("220 and Up", 6, 1, "120|220|310|410|510"));
        x::type(QStringLiteral("130"));
        x::key(Qt::Key_Down);
        ASSERT_TRUE(expectState("130 and Down", 6, 2, "130|220|310|410|510"));
        for (int row = 3; row <= 5; ++row) {
            x::key(Qt::Key_Down);
            ASSERT_TRUE(expectState("Down", 6, row, "130|220|310|410|510"));
        }
        x::key(Qt::Key_PageUp);
        ASSERT_TRUE(expectState("PageUp from the last row", 6, 1, "130|220|310|410|510"));
        x::click(cellAt(6, 5));
        ASSERT_TRUE(expectState("a click on the last row", 6, 5, "130|220|310|410|510"));
        x::type(QStringLiteral("530"));
        x::key(Qt::Key_Tab);
        ASSERT_TRUE(expectState("530 and Tab", 7, 5, "130|220|310|410|530"));

        // A reading below the previous one: the question names the row left. Yes stores the rollover and lets
        // the move stand; no empties the cell and keeps the clerk on it.
        x::click(cellAt(6, 3));
        ASSERT_TRUE(expectState("a click on the third row", 6, 3, "130|220|310|410|530"));
        x::type(QStringLiteral("290"));
        EXPECT_EQ(answering(QStringLiteral("是"), [] { x::key(Qt::Key_Up); }).toStdString(),
                  "用户[王三]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“");
        ASSERT_TRUE(expectState("290, Up and yes", 6, 2, "130|220|290|410|530"));
        EXPECT_EQ(grid->cell(6, 3).toStdString(), "290");
        x::click(cellAt(6, 3));
        ASSERT_TRUE(expectState("a click on the third row again", 6, 3, "130|220|290|410|530"));
        x::type(QStringLiteral("280"));
        EXPECT_EQ(answering(QStringLiteral("否"), [&] { x::click(cellAt(6, 1)); }).toStdString(),
                  "用户[王三]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“");
        ASSERT_TRUE(expectState("280, a click on the first row and no", 6, 3, "130|220|290|410|530"));
        EXPECT_EQ(grid->cell(6, 3).toStdString(), "");
        // Enter on the question takes its default "否": no rollover is priced, the clerk retypes the reading.
        x::type(QStringLiteral("280"));
        EXPECT_EQ(answeringWithEnter([] { x::key(Qt::Key_Return); }).toStdString(),
                  "用户[王三]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“,否则重新输入水表示数！");
        ASSERT_TRUE(expectState("280, Enter and Enter", 6, 3, "130|220|290|410|530"));
        EXPECT_EQ(grid->cell(6, 3).toStdString(), "");
        x::type(QStringLiteral("330"));
        x::key(Qt::Key_Return);
        ASSERT_TRUE(expectState("330 and Enter", 6, 4, "130|220|330|410|530"));

        // A reading and Up, then a rollover on the row above: asked and stored for that row's customer.
        x::type(QStringLiteral("420"));
        x::key(Qt::Key_Up);
        ASSERT_TRUE(expectState("420 and Up", 6, 3, "130|220|330|420|530"));
        x::type(QStringLiteral("290"));
        EXPECT_EQ(answering(QStringLiteral("是"), [] { x::key(Qt::Key_Return); }).toStdString(),
                  "用户[王三]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“,否则重新输入水表示数！");
        ASSERT_TRUE(expectState("290, Enter and yes", 6, 4, "130|220|290|420|530"));
        EXPECT_EQ(scalar(QStringLiteral("select 抄表水量 from %1 where 用户编号 = '100013'").arg(kBookTable)).toInt(), 99989);

        // A reading the unit refuses: the box shows, nothing is stored, the cell shows the stored reading again
        // and the move stands.
        x::type(QStringLiteral("100000"));
        EXPECT_EQ(answering(QStringLiteral("确定"), [] { x::key(Qt::Key_PageUp); }).toStdString(),
                  "本期示数不能大于水表的最大示数99999！");
        ASSERT_TRUE(expectState("100000, PageUp and OK", 6, 1, "130|220|290|420|530"));
        EXPECT_EQ(grid->cell(6, 4).toStdString(), "420");
        x::type(QStringLiteral("140"));
        x::key(Qt::Key_Return);
        ASSERT_TRUE(expectState("140 and Enter", 6, 2, "140|220|290|420|530"));
    });
}

QUORVEL_DB_TEST(ReadingMovesOnScreen);

}  // namespace

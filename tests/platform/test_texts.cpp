/*
 * Tests the text helpers. trimBlanks strips ASCII blanks and control characters but keeps the
 * full-width ideographic space. Dates print as zero-padded ISO text. Parsing accepts unpadded
 * dash-separated dates and rejects slashes. weekdayName gives the Chinese weekday names.
 */
#include <gtest/gtest.h>

#include "quorvel/texts.h"

using namespace quorvel;

TEST(Texts, TrimBlanksRemovesOnlyControlAndBlankCharacters) {
    EXPECT_EQ(trimBlanks(QString(" \t\r\n abc d \x01")), "abc d");
    EXPECT_EQ(trimBlanks(QString::fromUtf8("\u3000全角\u3000")), QString::fromUtf8("\u3000全角\u3000"));
    EXPECT_EQ(trimBlanks("   "), "");
}

TEST(Texts, DatesAndWeekdays) {
    EXPECT_EQ(dateText(QDate(2008, 8, 5)), "2008-08-05");
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2008, 8, 5), QTime(7, 3, 9))), "2008-08-05 07:03:09");
    EXPECT_EQ(parseDateText("2010-1-2"), QDate(2010, 1, 2));
    EXPECT_FALSE(parseDateText("2010/01/02").isValid());
    // 2026-12-13 is a Sunday, 2026-12-14 a Monday.
    EXPECT_EQ(weekdayName(QDate(2026, 12, 13)), QString::fromUtf8("星期日"));
    EXPECT_EQ(weekdayName(QDate(2026, 12, 14)), QString::fromUtf8("星期一"));
    // Six days after the Sunday is the Saturday, the last name of the week.
    EXPECT_EQ(weekdayName(QDate(2026, 12, 19)), QString::fromUtf8("星期六"));
}

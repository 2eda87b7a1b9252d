#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

#include "quorvel/export.h"

namespace quorvel {

// The caption of the system's hint boxes and refusals.
inline const QString kTipCaption = QStringLiteral("提示");
// 票据状态 of a bill row: printed, or not yet.
inline const QString kPrinted = QStringLiteral("已打印");
inline const QString kUnprinted = QStringLiteral("未打印");

// Removes leading and trailing characters with code <= 32 (blanks and control characters);
// QString::trimmed() would also remove other Unicode spaces, which the system keeps.
QUORVEL_API QString trimBlanks(const QString& text);

// The system's short date text, "yyyy-MM-dd".
QUORVEL_API QString dateText(const QDate& date);
// Log time text, "yyyy-MM-dd HH:mm:ss".
QUORVEL_API QString dateTimeText(const QDateTime& when);
QUORVEL_API QString todayText();
QUORVEL_API QString nowText();
// Parses "yyyy-MM-dd" (also accepts "yyyy-M-d"); invalid date when it does not parse.
QUORVEL_API QDate parseDateText(const QString& text);

// A whole number typed into a box (blanks around allowed); nothing when the text is not one.
QUORVEL_API std::optional<qlonglong> wholeNumber(const QString& text);
// The conversion error shown when a typed text must be a whole number and is not.
QUORVEL_API QString notIntegerText(const QString& text);
// The conversion error shown when a typed text must be a number (a fee, a reading priced) and is not.
QUORVEL_API QString notFloatText(const QString& text);

// "星期日" … "星期六" for the date's weekday.
QUORVEL_API QString weekdayName(const QDate& date);

}  // namespace quorvel

/*
 * Provides small text helpers: blank trimming, fixed-format date and time text, lenient date and
 * integer parsing, fixed error message texts, and weekday names. Both parsers call trimBlanks
 * before converting.
 */
#include "quorvel/texts.h"

namespace quorvel {

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32) ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32) --end;
    return text.mid(begin, end - begin);
}

QString dateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString dateTimeText(const QDateTime& when) { return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString todayText() { return dateText(QDate::currentDate()); }

QString nowText() { return dateTimeText(QDateTime::currentDateTime()); }

QDate parseDateText(const QString& text) {
    const QString t = trimBlanks(text);
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    // The fallback accepts single-digit months and days; if neither format parses, the invalid
    // date is returned.
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    return d;
}

std::optional<qlonglong> wholeNumber(const QString& text) {
    bool ok = false;
    // A base-10 conversion that fails on empty text, stray characters or overflow, giving nullopt.
    const qlonglong value = trimBlanks(text).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

QString notIntegerText(const QString& text) { return QStringLiteral("'%1' is not a valid integer value").arg(text); }

QString notFloatText(const QString& text) { return QStringLiteral("'%1' is not a valid floating point value").arg(text); }

QString weekdayName(const QDate& date) {
    // Qt counts Monday = 1 … Sunday = 7.
    static const char* const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    const int day = date.dayOfWeek();
    // An invalid date reports day 0, which returns a null string.
    if (day < 1 || day > 7) return {};
    return QString::fromUtf8(names[day - 1]);
}

}  // namespace quorvel

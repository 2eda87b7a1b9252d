/*
 * Reads customers' water-card data and paints one card per customer. Each lookup adds its own
 * condition and placeholder values to a join of the customer, reading, meter and meter-reading
 * tables, then runs it through run(). run() turns each result row into a CardRow whose eight
 * fields follow the select's column order, and a thrown error becomes a failed outcome.
 * paintWaterCard then draws in millimetres inside the A4 layout's margins.
 */
#include "water_card.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QSqlQuery>

#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::invoice {

namespace {

// The condition is appended after the join conditions with "and", so it must be a plain filter
// whose ? marks match the parameters given to run(). Rows come ordered by 本组序号.
QString selectCards(const QString& condition)
{
    return QStringLiteral(
               "select a.用户编号,a.户主姓名,b.本组序号,b.总表名称,b.水表编号,b.最小需量,c.规格型号,d.水表示数 "
               "from H_用户信息 a,G_抄表信息 b,E_水表信息 c,K_水表示数 d where d.水表编号=b.水表编号 and "
               "a.用户编号=b.用户编号 and b.水表编号=c.水表编号 and ") +
           condition + QStringLiteral(" order by b.本组序号");
}

// An exception from the connection becomes a failed outcome carrying its message. Rows read before
// the exception stay in the selection.
CardSelection run(Connection& connection, const QString& condition, const QVariantList& params)
{
    CardSelection selection;
    try {
        QSqlQuery q = connection.exec(selectCards(condition), params);
        while (q.next()) {
            CardRow row;
            // The order of these pointers must match the select's column order: index 0 is 用户编号
            // and index 7 is 水表示数.
            QString* cells[] = {&row.customer, &row.owner,  &row.position, &row.master,
                                &row.meter,    &row.minimum, &row.model,   &row.reading};
            for (int i = 0; i < 8; ++i)
                *cells[i] = q.value(i).toString();
            selection.rows.push_back(row);
        }
    } catch (const std::exception& e) {
        selection.outcome = Outcome::failed(QString::fromUtf8(e.what()));
    }
    return selection;
}

}  // namespace

PositionRange splitPositionRange(const QString& text)
{
    // Only the first tilde splits. "3~7" gives 3 and 7, "3~" gives 3 with an open upper bound, and
    // "5" gives an upper bound of 5 with the lower one open.
    const qsizetype tilde = text.indexOf(QLatin1Char('~'));
    if (tilde < 0)
        return {QString(), text};
    return {text.left(tilde), text.mid(tilde + 1)};
}

CardSelection cardsOfMaster(Connection& connection, const QString& master)
{
    return run(connection, QStringLiteral("b.总表名称=?"), {master});
}

CardSelection cardsOfCustomer(Connection& connection, const QString& customer)
{
    return run(connection, QStringLiteral("b.用户编号=?"), {customer});
}

CardSelection cardsOfRange(Connection& connection, const QString& master, const PositionRange& range)
{
    QString condition = QStringLiteral("b.总表名称=?");
    QVariantList params{master};
    // Each non-empty bound adds one comparison and one double parameter. For example, master M
    // with range 3~7 gives "b.总表名称=? and b.本组序号>=? and b.本组序号<=?" with the parameters M, 3.0 and
    // 7.0.
    const std::pair<const QString*, const char*> bounds[] = {{&range.lower, ">="}, {&range.upper, "<="}};
    for (const auto& [text, op] : bounds) {
        if (text->isEmpty())
            continue;  // an empty bound leaves that side open
        bool ok = false;
        const double value = text->toDouble(&ok);
        // A bound that is not a number fails the whole selection before any query runs.
        if (!ok) {
            CardSelection failed;
            failed.outcome = Outcome::failed(quorvel::notFloatText(*text));
            return failed;
        }
        condition += QStringLiteral(" and b.本组序号") + QLatin1String(op) + QStringLiteral("?");
        params << value;
    }
    return run(connection, condition, params);
}

QPageLayout waterCardPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(48, 18, 48, 0),
                       QPageLayout::Millimeter);
}

QString cardTitle(const QString& workArea)
{
    return workArea + QStringLiteral("水表卡");
}

void paintWaterCard(QPainter& painter, const CardRow& row, const QString& title, const QString& masterName, int year)
{
    painter.save();
    // Device units per millimetre, so everything below is drawn in mm. At 1200 dpi this is about
    // 47.24; a painter without a device falls back to 96 dpi.
    const double perMm = (painter.device() ? painter.device()->logicalDpiX() : 96.0) / 25.4;
    painter.scale(perMm, perMm);
    painter.translate(48, 18);  // the band starts at the margins
    QPen pen(Qt::black);
    pen.setWidthF(0.2);
    painter.setPen(pen);
    QFont font = painter.font();
    auto text = [&](const QRectF& box, const QString& s, Qt::Alignment align = Qt::AlignCenter) {
        painter.drawText(box, align | Qt::TextDontClip, s);
    };
    // The band width: the 210 mm of A4 less two 48 mm margins leaves 114 mm.
    const double width = 114.0;

    // Under the mm scale a pixel size counts in millimetres, so the title is 7 mm high and the
    // other texts 4 mm.
    font.setPixelSize(7);
    painter.setFont(font);
    text(QRectF(0, 0, width, 10), title);
    font.setPixelSize(4);
    painter.setFont(font);
    text(QRectF(0, 12, 70, 6), QStringLiteral("总表名称：") + masterName, Qt::AlignLeft | Qt::AlignVCenter);
    text(QRectF(70, 12, 44, 6), QStringLiteral("抄表年：") + QString::number(year), Qt::AlignLeft | Qt::AlignVCenter);

    // The box of the customer's data, two lines.
    const double top = 20, line = 8;
    painter.drawRect(QRectF(0, top, width, 2 * line));
    painter.drawLine(QPointF(0, top + line), QPointF(width, top + line));
    const QString line1[] = {QStringLiteral("用户编号"), row.customer, QStringLiteral("户名"), row.owner};
    for (int i = 0; i < 4; ++i)
        text(QRectF(i * width / 4, top, width / 4, line), line1[i]);
    const QString line2[] = {QStringLiteral("表号"), row.meter,   QStringLiteral("表径"), row.model,
                             QStringLiteral("起收数"), row.minimum, QStringLiteral("序号"), row.position};
    for (int i = 0; i < 8; ++i)
        text(QRectF(i * width / 8, top + line, width / 8, line), line2[i]);

    // The table of the months, the carried reading and "其他".
    const QString head[] = {QStringLiteral("月份"), QStringLiteral("抄见数"), QStringLiteral("实用数"),
                            QStringLiteral("抄表员"), QStringLiteral("备注")};
    // The table starts 2 mm below the customer box: 20 + 16 + 2 = 38 mm.
    const double tableTop = top + 2 * line + 2;
    // A header row, twelve months, the carried reading and 其他 make 15 rows of 8 mm each.
    const int rows = 1 + 12 + 2;
    for (int r = 0; r <= rows; ++r)
        painter.drawLine(QPointF(0, tableTop + r * line), QPointF(width, tableTop + r * line));
    // The column lines run only through the header and the months, 13 rows. The last two rows get
    // the outer edges and one divider at a fifth of the width, which splits the label from its
    // value.
    for (int c = 0; c <= 5; ++c)
        painter.drawLine(QPointF(c * width / 5, tableTop), QPointF(c * width / 5, tableTop + (rows - 2) * line));
    painter.drawLine(QPointF(0, tableTop), QPointF(0, tableTop + rows * line));
    painter.drawLine(QPointF(width, tableTop), QPointF(width, tableTop + rows * line));
    painter.drawLine(QPointF(width / 5, tableTop + (rows - 2) * line), QPointF(width / 5, tableTop + rows * line));
    for (int c = 0; c < 5; ++c)
        text(QRectF(c * width / 5, tableTop, width / 5, line), head[c]);
    // Months run downward from 12月 to 1月.
    for (int m = 0; m < 12; ++m)
        text(QRectF(0, tableTop + (m + 1) * line, width / 5, line), QStringLiteral("%1月").arg(12 - m));
    text(QRectF(0, tableTop + 13 * line, width / 5, line), QStringLiteral("上年结转"));
    text(QRectF(width / 5, tableTop + 13 * line, width / 5, line), row.reading);
    text(QRectF(0, tableTop + 14 * line, width / 5, line), QStringLiteral("其他"));
    // Restores the caller's transform, pen and font.
    painter.restore();
}

}  // namespace quorvel::invoice

#include "invoice_ticket.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QSqlField>
#include <QSqlRecord>

#include "amount_capitals.h"
#include "quorvel/decimal.h"
#include "quorvel/texts.h"

namespace quorvel::invoice {

QSize TicketLayout::pixelSize() const
{
    // The report's own measure: 378 pixels per 100 mm, truncated.
    return QSize(static_cast<int>(widthMm * 378 / 100), static_cast<int>(lengthMm * 378 / 100));
}

QPoint TicketLayout::position(const QString& code) const
{
    const int i = fieldIndex(code);
    return i < 0 ? QPoint() : positions[i];
}

bool applyLayout(const InvoiceLayout& layout, InvoicePicture& picture, TicketLayout& ticket)
{
    if (!picture.load(layout.picture))
        return false;
    ticket.lengthMm = layout.lengthMm;
    ticket.widthMm = layout.widthMm;
    ticket.positions = layout.positions;
    return true;
}

namespace {

// The places of the numeric columns a ticket prints, as the plan's customer table declares them: the
// embedded backend hands "1.2" for a stored 1.20, the server "1.20".
int columnPlaces(const QString& column)
{
    static const QHash<QString, int> places{
        {QStringLiteral("水费单价"), 2}, {QStringLiteral("抄表水费"), 2}, {QStringLiteral("容量水费"), 2},
        {QStringLiteral("水资源费"), 2}, {QStringLiteral("最小需量"), 2}, {QStringLiteral("排污水费"), 2},
        {QStringLiteral("上期欠费"), 2}, {QStringLiteral("滞纳金"), 2},   {QStringLiteral("累积欠费"), 2},
        {QStringLiteral("贴补水费"), 2}, {QStringLiteral("本期金额"), 2}, {QStringLiteral("上期示数"), 0},
        {QStringLiteral("本期示数"), 0}, {QStringLiteral("抄表水量"), 0}, {QStringLiteral("本组序号"), 0},
    };
    return places.value(column, -1);
}

}  // namespace

QString columnText(const QSqlRecord& row, const QString& column)
{
    const QVariant v = row.value(column);
    if (v.isNull())
        return QString();
    const int places = columnPlaces(column);
    if (places >= 0 && Decimal::parse(v.toString()))
        return Decimal::fromVariant(v, places).toString(places);
    return v.toString();
}

TicketValues ticketValues(const QSqlRecord& row, const QString& operatorName, const QDate& date)
{
    TicketValues values;
    for (const Field& f : fields())
        if (!f.column.isEmpty())
            values.insert(f.code, columnText(row, f.column));
    // The invoiced amount is a whole number of currency units (numeric(19,0)).
    const QVariant amount = row.value(QStringLiteral("开票金额"));
    const QString whole = amount.isNull() ? QString() : Decimal::fromVariant(amount, 0).toString(0);
    const AmountCells cells = FillAmountInCapitals(whole);
    values.insert(QStringLiteral("je"), amountLabel(whole));
    values.insert(QStringLiteral("w"), cells.w);
    values.insert(QStringLiteral("q"), cells.q);
    values.insert(QStringLiteral("b"), cells.b);
    values.insert(QStringLiteral("s"), cells.s);
    values.insert(QStringLiteral("g"), cells.g);
    values.insert(QStringLiteral("j"), cells.j);
    values.insert(QStringLiteral("f"), cells.f);
    values.insert(QStringLiteral("zpr"), operatorName);
    values.insert(QStringLiteral("zprq"), dateText(date));
    return values;
}

void paintTicket(QPainter& painter, const TicketLayout& ticket, const TicketValues& values, const QImage& background)
{
    painter.save();
    // Places are screen pixels at 96 per inch; the device may be a printer at any resolution.
    const double dpi = painter.device() ? painter.device()->logicalDpiX() : 96.0;
    const double dpiY = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    painter.scale(dpi / 96.0, dpiY / 96.0);
    const QSize page = ticket.pixelSize();
    if (!background.isNull())
        painter.drawImage(QRect(QPoint(0, 0), page), background);
    QFont font = painter.font();
    font.setPixelSize(13);  // 10 points at 96 pixels per inch
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const Field& f : fields()) {
        const QString text = values.value(f.code);
        if (text.isEmpty())
            continue;
        const QPoint at = ticket.position(f.code);
        painter.drawText(QRect(at, QSize(2000, 100)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    }
    painter.restore();
}

QPageSize ticketPageSize(const TicketLayout& ticket)
{
    const double width = ticket.widthMm > 0 ? ticket.widthMm : TicketLayout().widthMm;
    const double length = ticket.lengthMm > 0 ? ticket.lengthMm : TicketLayout().lengthMm;
    return QPageSize(QSizeF(width, length), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

bool printTicket(const TicketLayout& ticket, const TicketValues& values, const QImage& background, PrintTarget* target,
                 QString* error)
{
    const PrintTarget chosen = choosePrintTarget(QStringLiteral("invoice"));
    if (target)
        *target = chosen;
    return printTicketTo(chosen, ticket, values, background, error);
}

bool printTicketTo(const PrintTarget& target, const TicketLayout& ticket, const TicketValues& values,
                   const QImage& background, QString* error)
{
    const QString jobName = QStringLiteral("invoice");
    if (target.isPdf()) {
        const QPageLayout page(ticketPageSize(ticket), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
        return writePdfPage(
            target.pdfPath, jobName, page, [&](QPainter& painter) { paintTicket(painter, ticket, values, background); },
            error);
    }
    PrintJob job(jobName, ticketPageSize(ticket));
    bool ok = job.begin(target);
    if (ok) {
        paintTicket(job.painter(), ticket, values, background);
        ok = job.finish();
    }
    if (!ok && error)
        *error = job.error();
    return ok;
}

}  // namespace quorvel::invoice

#pragma once
// The invoice ticket: a stored layout applied to it (page size in millimetres, the place of each of the
// thirty values in report pixels at 378 pixels per 100 mm), the values of one billing row, and the
// painter that puts them on a page. Shared with the counter program.
#include <QDate>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <array>

#include "invoice_layout.h"
#include "invoice_picture.h"
#include "ticket_printer.h"

class QPainter;
class QSqlRecord;

namespace quorvel::invoice {

struct TicketLayout {
    // As in the form until a layout is applied: 84.9 mm long, 102.7 mm wide.
    double lengthMm = 84.9;
    double widthMm = 102.7;
    std::array<QPoint, kFieldCount> positions{};

    // The page in report pixels (378 per 100 mm).
    QSize pixelSize() const;
    QPoint position(const QString& code) const;
};

// Applies a stored layout: the picture goes into `picture`, the page size and places into `ticket`.
// A picture that cannot be decoded changes neither and returns false.
bool applyLayout(const InvoiceLayout& layout, InvoicePicture& picture, TicketLayout& ticket);

// The text of each field, by code.
using TicketValues = QHash<QString, QString>;

// The values of one row of the plan's customer table (columns read by name as text): the amount cells in
// capitals, "零" in 角 and 分, the amount followed by ".00", `operatorName` as issuer and `date` as the
// date of issue.
TicketValues ticketValues(const QSqlRecord& row, const QString& operatorName, const QDate& date);
// A column's value as text: the plan table's amounts, prices, readings and volumes with their column's
// places (the same on both backends), other values as the database gives them.
QString columnText(const QSqlRecord& row, const QString& column);

// Paints one ticket on a painter whose device is a page of the ticket's size: `background` (may be null)
// stretched over the whole page, then each value at its place, font size 10.
void paintTicket(QPainter& painter, const TicketLayout& ticket, const TicketValues& values,
                 const QImage& background = QImage());

// The page size of a ticket (the form's size when the layout gives none).
QPageSize ticketPageSize(const TicketLayout& ticket);

// Prints one ticket as a job of its own, straight to the printer; true only when the page was handed
// over. `target` receives where it went, `error` why it failed.
bool printTicket(const TicketLayout& ticket, const TicketValues& values, const QImage& background,
                 PrintTarget* target = nullptr, QString* error = nullptr);
// The same on a target chosen already. A ticket for a PDF file does not touch Qt's printer support and may
// be printed on a worker thread; one for a printer only on the GUI thread.
bool printTicketTo(const PrintTarget& target, const TicketLayout& ticket, const TicketValues& values,
                   const QImage& background, QString* error = nullptr);

}  // namespace quorvel::invoice

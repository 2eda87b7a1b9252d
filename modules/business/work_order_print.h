#pragma once
// The printed new-connection work order: one A4 page drawn from its row of F_报装申请.
#include <QHash>
#include <QPageLayout>
#include <QString>
#include <QVariant>

class QPainter;
class QPrinter;

namespace quorvel {
class Connection;
}

namespace quorvel::business {

struct WorkOrderSheet {
    QString title;  // work area + "客户新装、增容业务受理单"
    QString orderNo;
    QString stage;
    bool payment = false;
    bool construction = false;
    bool archive = false;
    QHash<QString, QString> values;  // column of F_报装申请 → text; empty when the number matches no row
};

// The row `rowId` (when valid), else the first row (in stored order) of the number; the values stay empty
// when there is none.
WorkOrderSheet loadWorkOrderSheet(Connection& connection, const QString& workArea, const QString& orderNo,
                                  const QString& stage, bool payment, bool construction, bool archive,
                                  const QVariant& rowId = QVariant());

// The page: A4 portrait, 10 mm margins.
QPageLayout workOrderPage();
// Draws the page on the printer.
void paintWorkOrder(QPrinter& printer, const WorkOrderSheet& sheet);
// Draws the page on a painter whose device has `dotsPerMm` pixels to the millimetre, from the top left of
// the printable area.
void paintWorkOrder(QPainter& painter, double dotsPerMm, const WorkOrderSheet& sheet);
// Where the last block ends, in millimetres from the top of the printable area; the title band is 15.6 mm,
// the detail band 133.35 mm below it.
double workOrderDetailBottom();
// The texts drawn, in order (tests read them to see which sections print).
QStringList workOrderTexts(const WorkOrderSheet& sheet);

}  // namespace quorvel::business

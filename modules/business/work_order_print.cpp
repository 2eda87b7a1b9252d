/*
 * Builds the printed new-connection work order from one row of F_报装申请: loadWorkOrderSheet reads
 * that row into a WorkOrderSheet, and both paintWorkOrder overloads and workOrderTexts walk the
 * same static list of blocks. Each block's section decides through printed() whether it is drawn.
 * The painter overloads lay the rules out in millimetres on a scaled painter and set text at
 * device-pixel size. The detail band is shrunk by one factor shared by painting and
 * workOrderDetailBottom, so that both give the same positions.
 */
#include "work_order_print.h"

#include <QPageLayout>
#include <algorithm>
#include <QPageSize>
#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QRawFont>
#include <QSqlQuery>
#include <QSqlRecord>

#include "quorvel/connection.h"

namespace quorvel::business {

namespace {

// One ruled line of a block: label → column pairs.
struct Cell {
    const char* label;
    const char* column;
};
using Line = std::vector<Cell>;

// A block of ruled lines under an optional heading; section ties it to one of the sheet's payment,
// construction and archive flags.
struct Block {
    const char* heading;  // nullptr: the customer block
    std::vector<Line> lines;
    int section;  // 0 always, 1 payment, 2 construction, 3 archive
};

// Built once and shared by all callers; the order of these blocks is the top-to-bottom order on
// the page. A cell whose column is nullptr prints an empty value box, and a line made of only such
// a cell gets the 10 mm height in lineHeight.
const std::vector<Block>& blocks()
{
    static const std::vector<Block> all = {
        {nullptr,
         {{{"用户编号 ", "用户编号"}, {"户主姓名 ", "申请户主"}},
          {{"联系人 ", "联系人"}, {"用水性质 ", "用水性质"}},
          {{"联系电话 ", "联系电话"}, {"家庭地址 ", "家庭住址"}}},
         0},
        {"【新装勘察】",
         {{{"所属总表", "所属总表"}, {"所属账本", "所属账本"}, {"总表维护", "总表维护"}},
          {{"账本序号", "账本序号"}, {"水表口径", "水表口径"}, {"最小需量", "最小需量"}},
          {{"勘察结果", "勘查结果"}, {"勘察人员", "勘查人员"}},
          {{"勘察备注", "勘查备注"}},
          {{"材料清单", "材料清单"}}},
         0},
        {"【缴费信息】", {{{"开户费", "开户费用"}, {"材料费", "材料费用"}, {"其他", "其他费用"}}}, 1},
        {"【施工信息】",
         {{{"水表编号", "水表编号"}, {"施工人员", "施工人员"}, {"施工日期", "施工日期"}}, {{"施工备注", "施工备注"}}},
         2},
        {"【检验归档】", {{{"用户评价", nullptr}}, {{"验收备注", nullptr}}}, 3},
    };
    return all;
}

// Section 0 and any number outside 1 to 3 always print.
bool printed(const WorkOrderSheet& sheet, int section)
{
    switch (section) {
    case 1: return sheet.payment;
    case 2: return sheet.construction;
    case 3: return sheet.archive;
    default: return true;
    }
}

QString valueOf(const WorkOrderSheet& sheet, const char* column)
{
    // A column missing from the loaded row gives an empty string, the same as a null column.
    return column ? sheet.values.value(QString::fromUtf8(column)) : QString();
}

}  // namespace

WorkOrderSheet loadWorkOrderSheet(Connection& connection, const QString& workArea, const QString& orderNo,
                                  const QString& stage, bool payment, bool construction, bool archive,
                                  const QVariant& rowId)
{
    WorkOrderSheet sheet;
    sheet.title = workArea + QStringLiteral("客户新装、增容业务受理单");
    sheet.orderNo = orderNo;
    sheet.stage = stage;
    sheet.payment = payment;
    sheet.construction = construction;
    sheet.archive = archive;
    // A QVariant that is valid but null also counts as no choice, so the first row of the order
    // number is read instead.
    const bool chosen = rowId.isValid() && !rowId.isNull();
    QSqlQuery q = chosen ? connection.exec(QStringLiteral("select * from F_报装申请 where id=?"), {rowId})
                         : connection.exec(QStringLiteral("select * from F_报装申请 where 传票号=? order by id"), {orderNo});
    // Only the first row is read; when nothing matches, values stays empty and every value cell
    // prints blank.
    if (q.next()) {
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            sheet.values.insert(record.fieldName(i), q.value(i).isNull() ? QString() : q.value(i).toString());
    }
    return sheet;
}

QPageLayout workOrderPage()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

QStringList workOrderTexts(const WorkOrderSheet& sheet)
{
    QStringList texts{sheet.title,
                      QStringLiteral("传票编号：") + sheet.orderNo,
                      QStringLiteral("工作流程：") + sheet.stage,
                      QStringLiteral("申请日期：") + sheet.values.value(QStringLiteral("申请日期")),
                      QStringLiteral("出工签字：")};
    // Unlike the painter, which still advances past hidden blocks, this list simply omits them.
    for (const Block& block : blocks()) {
        if (!printed(sheet, block.section))
            continue;
        if (block.heading)
            texts << QString::fromUtf8(block.heading);
        for (const Line& line : block.lines)
            for (const Cell& cell : line)
                texts << QString::fromUtf8(cell.label) + QLatin1Char('=') + valueOf(sheet, cell.column);
    }
    return texts;
}

namespace {

constexpr double kTitleBand = 15.6;
constexpr double kDetailBand = 133.35;

double lineHeight(const Line& line)
{
    // Only the 材料清单 line is tall (23.5 mm); a single cell without a column takes 10 mm, and every
    // other line takes 7 mm.
    const bool tall = line.size() == 1 && line[0].column && QByteArray(line[0].column) == "材料清单";
    const bool handwriting = line.size() == 1 && !line[0].column;
    return tall ? 23.5 : (handwriting ? 10 : 7);
}

// The blocks at their natural heights overrun the detail band: everything below the title is scaled
// by this factor so that the archive block still ends inside it.
double detailFactor()
{
    // The natural heights add up to 149.5 mm: 2, then 23 for the customer block, 59.5 for the
    // survey block, 15 for payment, 22 for construction and 28 for the archive block. The factor
    // is then 132.85 / 149.5, about 0.889.
    double natural = 2;
    for (const Block& block : blocks()) {
        if (block.heading)
            natural += 6;
        for (const Line& line : block.lines)
            natural += lineHeight(line);
        natural += 2;
    }
    // The factor never exceeds 1, so the blocks are shrunk when needed but never stretched.
    return std::min(1.0, (kDetailBand - 0.5) / natural);
}

// The face of the page: the one that shows its Chinese. With the default Latin face asked for, the digits
// came out in that face beside Chinese that fell back to another.
QFont sheetFont(const QFont& base)
{
    QFont font(base);
    // The font keeps its size and weight; only the family is swapped, and only when a raw font
    // covering Simplified Chinese is found.
    const QRawFont chinese = QRawFont::fromFont(base, QFontDatabase::SimplifiedChinese);
    if (chinese.isValid())
        font.setFamily(chinese.familyName());
    return font;
}

}  // namespace

double workOrderDetailBottom()
{
    const double f = detailFactor();
    // The same sum as detailFactor, multiplied by f. With the numbers above it gives 15.6 + 132.85
    // = 148.45 mm, which is 0.5 mm above the band's end at 148.95.
    double y = kTitleBand + 2 * f;
    for (const Block& block : blocks()) {
        if (block.heading)
            y += 6 * f;
        for (const Line& line : block.lines)
            y += lineHeight(line) * f;
        y += 2 * f;
    }
    return y;
}

void paintWorkOrder(QPrinter& printer, const WorkOrderSheet& sheet)
{
    QPainter painter(&printer);
    // A painter that could not begin on the printer leaves the page undrawn, without any error.
    if (!painter.isActive())
        return;
    // 190 mm wide inside the margins.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // For example, at 600 dpi 190 mm is about 4488 pixels, which gives about 23.6 pixels per
    // millimetre.
    paintWorkOrder(painter, page.width() / 190.0, sheet);
}

void paintWorkOrder(QPainter& painter, double dotsPerMm, const WorkOrderSheet& sheet)
{
    // The rules are laid out in millimetres on the scaled painter. Text is set at its printed size in device
    // pixels, unscaled: a font of 4 pixels magnified by the painter came out over-bold and smeared in the
    // preview, whatever the zoom (the PDF takes the outlines as they are).
    painter.save();
    painter.scale(dotsPerMm, dotsPerMm);
    painter.setPen(QPen(Qt::black, 0.2));
    QFont font = sheetFont(painter.font());
    font.setPixelSize(qRound(4 * dotsPerMm));  // about 10 pt
    QFont titleFont = font;
    titleFont.setPixelSize(qRound(6 * dotsPerMm));
    titleFont.setBold(true);
    // Drops the scale while drawing, maps the millimetre rectangle into device pixels, then puts
    // the scaled transform back so that later lines are drawn in millimetres again.
    const auto text = [&](const QFont& face, const QRectF& mm, int flags, const QString& s) {
        const QTransform scaled = painter.worldTransform();
        painter.setWorldTransform(QTransform());
        painter.setFont(face);
        painter.drawText(scaled.mapRect(mm), flags, s);
        painter.setWorldTransform(scaled);
    };

    const double width = 190.0;
    // Title band, 15.6 mm.
    text(titleFont, QRectF(0, 0, width, 8), Qt::AlignCenter, sheet.title);
    painter.drawLine(QPointF(0, 8.5), QPointF(width, 8.5));
    // The four header texts share the row below the title rule, 47.5 mm each.
    const double quarter = width / 4;
    const QStringList head{QStringLiteral("传票编号：") + sheet.orderNo, QStringLiteral("工作流程：") + sheet.stage,
                           QStringLiteral("申请日期：") + sheet.values.value(QStringLiteral("申请日期")),
                           QStringLiteral("出工签字：")};
    for (int i = 0; i < head.size(); ++i)
        text(font, QRectF(i * quarter, 9.5, quarter, 6), Qt::AlignLeft | Qt::AlignVCenter, head[i]);

    // Detail band, 133.35 mm, from 15.6 mm.
    const double f = detailFactor();
    double y = kTitleBand + 2 * f;
    const double rowHeight = 7 * f;
    const double labelWidth = 20;
    for (const Block& block : blocks()) {
        // A hidden block still moves y by its full height, so the blocks after it keep their
        // places on the page.
        const bool shown = printed(sheet, block.section);
        if (block.heading) {
            if (shown)
                text(font, QRectF(0, y, width, 6 * f), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(block.heading));
            y += 6 * f;
        }
        for (const Line& line : block.lines) {
            const bool tall = line.size() == 1 && line[0].column && QByteArray(line[0].column) == "材料清单";
            const double h = lineHeight(line) * f;
            if (shown) {
                painter.drawRect(QRectF(0, y, width, h));
                // A line's cells share the width equally, for example 63.3 mm each for three
                // cells, and each cell begins with a 20 mm label column.
                const double cellWidth = width / line.size();
                for (size_t i = 0; i < line.size(); ++i) {
                    const double x = i * cellWidth;
                    if (i > 0)
                        painter.drawLine(QPointF(x, y), QPointF(x, y + h));
                    painter.drawLine(QPointF(x + labelWidth, y), QPointF(x + labelWidth, y + h));
                    // The label box is one 7 mm row high whatever the line's height, so on a tall
                    // line the label sits at the top.
                    text(font, QRectF(x + 1, y, labelWidth - 2, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(line[i].label));
                    const QRectF valueRect(x + labelWidth + 1, y + 1, cellWidth - labelWidth - 2, h - 2);
                    // Values wrap within a box inset 1 mm on each side; the material list starts
                    // at the top, while other values are centred vertically.
                    text(font, valueRect, (tall ? Qt::AlignTop : Qt::AlignVCenter) | Qt::AlignLeft | Qt::TextWordWrap,
                         valueOf(sheet, line[i].column));
                }
            }
            y += h;
        }
        y += 2 * f;
    }
    painter.restore();
}

}  // namespace quorvel::business

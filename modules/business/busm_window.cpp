/*
 * The customer-business window: the constructor builds one function button per business from a
 * table and then builds all twelve panels. Shared helpers fill grids from the window's single list
 * query and fill combos from a query, showing a database error instead of throwing it. They also
 * show one main panel at a time and centre sub-panels within it. CurrentPanel and CurrentSubPanel
 * record what is shown; a sub-panel is positioned against the current main panel, so that panel
 * should be open first. Printouts go through a static, replaceable preview runner.
 */
#include "busm_window.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableWidget>

#include "form_kit.h"
#include "numbering.h"
#include "shared_steps.h"
#include <QSqlRecord>
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/texts.h"
#include "ticket_printer.h"

using namespace quorvel;
using namespace quorvel::business;

namespace {

// The preview of the report library: the page in QPrintPreviewDialog, printed from there. With no printer
// the page goes to a PDF file and the user is told where.
void runPreview(const QString& jobName, const QPageLayout& page, const std::function<void(QPrinter&)>& paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setPageLayout(page);
    // The target is either a printer name or a PDF path, and the printer is set up for one or the
    // other.
    const invoice::PrintTarget target = invoice::choosePrintTarget(jobName);
    if (target.isPdf()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target.pdfPath);
        // The name is the job's; the file comes with the print, and none is left by a preview closed unprinted.
        if (QFileInfo(target.pdfPath).size() == 0)
            QFile::remove(target.pdfPath);
    } else {
        printer.setPrinterName(target.printerName);
    }
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // At its own size the dialog showed the whole page at about a third of its size, too small to read: it
    // opens over most of the screen with the page as wide as the view.
    if (const QScreen* screen = dialog.screen()) {
        const QRect area = screen->availableGeometry();
        // The dialog takes 90% of the available area and is centred. For example, 1920×1040 gives
        // 1728×936.
        const QSize size(area.width() * 9 / 10, area.height() * 9 / 10);
        dialog.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area));
    }
    // If no action has this name, the dialog keeps its default zoom.
    if (auto* fitWidth = dialog.findChild<QAction*>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    // `paint` draws the pages each time the dialog asks for them; it stays valid because exec()
    // returns before this function does.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* p) { paint(*p); });
    // "打印" prints the page to the printer chosen above in one step, as the report library's preview does.
    // Qt's print dialog in between offered the printer once more and, for a PDF, asked whether to overwrite
    // the file, "否" first.
    auto* view = dialog.findChild<QPrintPreviewWidget*>();
    // The print action is matched by its caption in the loaded translation.
    const QString printCaption = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* action : dialog.findChildren<QAction*>()) {
        // Without the preview widget, nothing is rewired and the dialog keeps its own print
        // action.
        if (!view || action->text() != printCaption)
            continue;
        // This removes the action's links to the dialog, so the dialog's own print handling no
        // longer runs.
        action->disconnect(&dialog);
        QObject::connect(action, &QAction::triggered, &dialog, [&] {
            view->print();
            // Accepting is what makes exec() report a print; closing the dialog any other way
            // returns Rejected, and no PDF message follows.
            dialog.accept();
        });
    }
    const bool printed = dialog.exec() == QDialog::Accepted;
    if (printed && target.isPdf())
        invoice::tellPdfWritten(target.pdfPath);
}

}  // namespace

void quorvel::business::resetMaterialGrid(QTableWidget* grid, int rows)
{
    grid->clear();
    grid->setColumnCount(4);
    grid->setRowCount(1 + rows);
    const QStringList titles{QStringLiteral("材料名称"), QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("金额")};
    for (int c = 0; c < 4; ++c)
        grid->setItem(0, c, new QTableWidgetItem(titles[c]));
}

TFrm_BUSM::TFrm_BUSM(QWidget* parent)
    : quorvel::ModuleWindow(FrameLayout::of(QStringLiteral("TFrm_BUSM"), QStringLiteral("Quorvel---业务管理"))
                                .closingButtons(13, 14)
                                .queries(QStringLiteral("MyAdoQuery"), QStringLiteral("HtQuery")),
                            parent)
{
    // A null handler would leave its button disabled.
    struct Opener {
        const char* name;
        const char* caption;
        void (TFrm_BUSM::*handler)();
    };
    const Opener openers[] = {
        {"bsSkinButton4", "业务新装", &TFrm_BUSM::bsSkinButton4Click},
        {"bsSkinButton5", "批量新装", &TFrm_BUSM::bsSkinButton5Click},
        {"bsSkinButton6", "故障管理", &TFrm_BUSM::bsSkinButton6Click},
        {"bsSkinButton7", "排污管理", &TFrm_BUSM::bsSkinButton7Click},
        {"bsSkinButton8", "批量换表", &TFrm_BUSM::bsSkinButton8Click},
        {"bsSkinButton9", "过户更名", &TFrm_BUSM::bsSkinButton9Click},
        {"bsSkinButton10", "销户管理", &TFrm_BUSM::bsSkinButton10Click},
        {"bsSkinButton11", "移表管理", &TFrm_BUSM::bsSkinButton11Click},
        {"bsSkinButton12", "暂停管理", &TFrm_BUSM::bsSkinButton12Click},
        {"bsSkinButton15", "暂停恢复", &TFrm_BUSM::bsSkinButton15Click},
        {"bsSkinButton16", "信息修改", &TFrm_BUSM::bsSkinButton16Click},
        {"bsSkinButton17", "序号调整", &TFrm_BUSM::bsSkinButton17Click},
    };
    for (const Opener& o : openers) {
        QPushButton* b = addFunctionButton(QString::fromUtf8(o.name), QString::fromUtf8(o.caption));
        if (o.handler)
            connect(b, &QPushButton::clicked, this, o.handler);
        else
            b->setEnabled(false);
    }
    buildConnectionPanel();
    buildBatchPanel();
    buildFaultPanel();
    buildSewagePanel();
    buildOwnerPanel();
    buildClosingPanel();
    buildSuspensionPanel();
    buildResumptionPanel();
    buildDataChangePanel();
    buildReadingOrderPanel();
    buildMeterChangePanel();
    buildRelocationPanel();
}

TFrm_BUSM::PreviewRunner& TFrm_BUSM::previewRunner()
{
    // One runner is shared by every window; it starts as runPreview, and callers may replace it
    // through the returned reference.
    static PreviewRunner runner = runPreview;
    return runner;
}

void TFrm_BUSM::beforeEmployeeRead()
{
    OrderPrefix = kOrderPrefix;
}

QString TFrm_BUSM::today() const
{
    // When Today is set, it overrides the real date.
    return Today.isEmpty() ? todayText() : Today;
}

bool TFrm_BUSM::connectionOpen()
{
    // A missing connection and a closed one are refused alike, with the same message.
    if (SharedConnection && SharedConnection->isOpen())
        return true;
    Messages::info(QStringLiteral("提示"), QStringLiteral("你还没有和服务器连接!"));
    return false;
}

bool TFrm_BUSM::rightGranted(Right right, const QString& caption, const QString& text)
{
    if (hasRight(right))
        return true;
    Messages::info(caption, text);
    return false;
}

bool TFrm_BUSM::fillList(QTableView* grid, const QString& sql, const QVariantList& params, int width)
{
    return openList(grid, width, [&] {
        SharedConnection->setModelQuery(listQuery(), sql, params);
        // The model would otherwise load rows in batches; every row is fetched, so the grid holds
        // the whole result at once.
        while (listQuery()->canFetchMore())
            listQuery()->fetchMore();
    });
}

bool TFrm_BUSM::fillPagedList(QTableView* grid, const PagedSelect& select, int width)
{
    return openList(grid, width, [&] { listQuery()->setPagedQuery(SharedConnection, select); });
}

bool TFrm_BUSM::openList(QTableView* grid, int width, const std::function<void()>& open)
{
    // Only DbError is caught. On failure showList is skipped, so the grid keeps whatever it showed
    // before.
    try {
        open();
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
    showList(grid, width);
    return true;
}

bool TFrm_BUSM::fillList(QTableView* grid, const ListSource& list, int width)
{
    // A plain SQL list runs with no parameters.
    return list.paged.isEmpty() ? fillList(grid, list.sql, {}, width) : fillPagedList(grid, list.paged, width);
}

void TFrm_BUSM::showList(QTableView* grid, int width)
{
    if (grid) {
        // Every grid shows the same list query, so a grid is attached to it once and refills
        // change its rows in place.
        if (grid->model() != listQuery())
            grid->setModel(listQuery());
        // Each column gets `width` digit widths plus 8 pixels. For example, width 10 with a
        // 7-pixel '0' gives 78 pixels.
        const int w = grid->fontMetrics().horizontalAdvance(QLatin1Char('0')) * width + 8;
        for (int c = 0; c < listQuery()->columnCount(); ++c) {
            grid->setColumnWidth(c, w);
            // The row id a step list carries for its order combo is not shown.
            grid->setColumnHidden(c, listQuery()->record().fieldName(c) == QLatin1String(kOrderRowColumn));
        }
    }
}

bool TFrm_BUSM::FillComboFromQuery(QComboBox* box, const QString& sql, const QVariantList& params)
{
    // Signals are blocked so that refilling does not run the combo's change handlers.
    const QSignalBlocker blocker(box);
    box->clear();
    try {
        QSqlQuery q = SharedConnection->exec(sql, params);
        // The field is read before the end is tested: an empty result leaves one empty item.
        if (!q.next()) {
            box->addItem(QString());
        } else {
            do
                box->addItem(trimBlanks(q.value(0).toString()));
            while (q.next());
        }
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
    // After filling, no item is chosen.
    box->setCurrentIndex(-1);
    return true;
}

bool TFrm_BUSM::openMainPanel(QGroupBox* panel, QTableView* grid, const QString& caption, const QString& operation,
                              const QString& status, const ListSource& firstList, bool log)
{
    if (!connectionOpen())
        return false;
    // The old panel is hidden before logging and listing. If either of those fails, no main panel
    // shows, yet CurrentPanel still names the hidden one.
    if (CurrentPanel)
        CurrentPanel->hide();
    if (log && !SharedConnection->runStepOrReport([&](Step& step) { writeOperationLog(step, OperatorName, operation); }))
        return false;
    // An empty first list skips the query, and the grid keeps its rows.
    if (!firstList.isEmpty() && !fillList(grid, firstList))
        return false;
    CurrentPanel = panel;
    panel->setTitle(caption);
    fillClientArea(panel);
    setStatusText(2, status);
    panel->show();
    panel->raise();
    return true;
}

void TFrm_BUSM::CentreSubPanel(QWidget* panel)
{
    if (!CurrentPanel)
        return;
    // The panel is centred against the main panel's size. For example, an 800×600 main panel and a
    // 400×300 sub-panel place it at (200, 150).
    panel->move((CurrentPanel->width() - panel->width()) / 2, (CurrentPanel->height() - panel->height()) / 2);
}

void TFrm_BUSM::openSubPanel(QGroupBox* panel, const QString& caption)
{
    // Opening another sub-panel does not hide this one; only this field is replaced.
    CurrentSubPanel = panel;
    panel->setTitle(caption);
    CentreSubPanel(panel);
    panel->show();
    panel->raise();
}

void TFrm_BUSM::closeSubPanel()
{
    if (CurrentSubPanel)
        CurrentSubPanel->hide();
}

void TFrm_BUSM::closeMainPanel()
{
    // Closing only hides the panel; CurrentPanel keeps pointing to it.
    if (CurrentPanel)
        CurrentPanel->hide();
}

#include "halvex_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "form_kit.h"
#include "payment.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"
#include "ticket_printer.h"

namespace quorvel::counter {

using namespace quorvel::form;

bool TFrm_INVM::showPreview(const QImage& page)
{
    if (previewInvoice)
        return previewInvoice(page);
    QDialog preview(this);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    auto* layout = new QVBoxLayout(&preview);
    auto* picture = new QLabel(&preview);
    picture->setPixmap(QPixmap::fromImage(page));
    layout->addWidget(picture, 1);
    auto* buttons = new QHBoxLayout;
    auto* print = button(&preview, QStringLiteral("PreviewPrint"), QStringLiteral("打印"));
    auto* close = button(&preview, QStringLiteral("PreviewClose"), QStringLiteral("关闭"));
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(print, &QPushButton::clicked, &preview, &QDialog::accept);
    connect(close, &QPushButton::clicked, &preview, &QDialog::reject);
    return preview.exec() == QDialog::Accepted;
}

bool TFrm_INVM::printInvoice(const QImage& background, QString* pdfPath, QString* error)
{
    const invoice::PrintTarget target = invoice::choosePrintTarget(QStringLiteral("invoice"));
    if (target.isPdf()) {
        // No printer: the page goes to a PDF file, no dialog.
        if (!invoice::printTicketTo(target, ticket, ticketValues, background, error))
            return false;
        *pdfPath = target.pdfPath;
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("invoice"));
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(invoice::ticketPageSize(ticket), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    printer.setPrinterName(target.printerName);
    const bool printed = printDialog ? printDialog(printer) : [&] {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!printed)
        return false;  // the cashier cancelled: nothing printed, nothing to say
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("无法打开打印机：") + printer.printerName();
        return false;
    }
    invoice::paintTicket(painter, ticket, ticketValues, background);
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        *error = QStringLiteral("打印失败：invoice");
        return false;
    }
    return true;
}

void TFrm_INVM::sButEB2Click()
{
    if (!loggedInOrRefuse())
        return;
    const PrintCheck check =
        checkPrint({CurrentBillState, ticketValues.value(QStringLiteral("je"), QStringLiteral(".00")), sEdit_EE->text(),
                    sEdit_EF->text()});
    if (!check.outcome.done()) {
        check.outcome.show();
        return;
    }
    // Without the background only the fields go onto the pre-printed form.
    const QImage background = sRadBox_EA->isChecked() ? InvoicePicture.image() : QImage();
    QImage page(ticket.pixelSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        invoice::paintTicket(painter, ticket, ticketValues, background);
    }
    if (!showPreview(page))
        return;
    QString pdfPath, error;
    if (!printInvoice(background, &pdfPath, &error)) {
        if (!error.isEmpty())
            Messages::error(error);
        return;
    }
    if (!pdfPath.isEmpty())
        invoice::tellPdfWritten(pdfPath);
    // Booked only now that the page has been handed to the printer.
    Booking booking{bill, sEdit_EE->text(), check.due, check.received, OperatorName, today()};
    bool changed = false;
    const Outcome booked = bookPayment(MyAdoConnect, booking, &changed);
    if (!booked.done()) {
        booked.show();
        // Settled again since it was shown: the bill shows again with what it now holds.
        if (changed && reloadBill_) {
            try {
                showBill(reloadBill_());
            } catch (const DbError& e) {
                Messages::error(e.message());
            }
        }
        return;
    }
    // The bill is paid: a second print of it is refused.
    CurrentBillState = kPrinted;
    showDayTotals(trimBlanks(sCmbBox_EA->currentText()));
    sEdit_ED->clear();
    sEdit_EE->clear();
    sEdit_EF->clear();
}

void TFrm_INVM::sButEB3Click()
{
    if (trimBlanks(sCmbBox_EA->currentText()).isEmpty()) {
        Messages::info(kHint, QStringLiteral("选择你要打印的抄表计划"));
        return;
    }
    if (!hasRight(Right::SystemAdmin)) {
        Messages::info(kHint, kNoFunctionRight);
        return;
    }
    CurrentSubPanel = sPanFrmEC;
    sCmbBox_EC1->setEditText(QString());
    sEdit_EC1->clear();
    sEdit_EC2->clear();
    sPanFrmEC->setTitle(QStringLiteral("修改打印状态"));
    sPanFrmEC->move(sPanFrmE->width() / 2 - sPanFrmEC->width() / 2, sPanFrmE->height() / 2 - sPanFrmEC->height() / 2);
    sPanFrmEC->show();
    sPanFrmEC->raise();
}

void TFrm_INVM::sBut_EC2Click()
{
    const QString master = sCmbBox_EC1->currentText();
    if (master.isEmpty() || sEdit_EC1->text().isEmpty() || sEdit_EC2->text().isEmpty()) {
        Messages::info(kHint, QStringLiteral("请设置完整信息后再修改为未打印"));
        return;
    }
    // The master meter is compared as typed: a name typed with a blank matches no row.
    const Outcome out = resetPrintState(MyAdoConnect, trimBlanks(sCmbBox_EA->currentText()), master,
                                        sEdit_EC1->text(), sEdit_EC2->text());
    if (!out.done()) {
        out.show();
        return;
    }
    sPanFrmEC->hide();
}

void TFrm_INVM::sBut_EC1Click()
{
    sPanFrmEC->hide();
}

}  // namespace quorvel::counter

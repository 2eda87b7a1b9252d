#include "halvex_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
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
#include <memory>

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

std::unique_ptr<QPrinter> TFrm_INVM::invoicePrinter(const QString& printerName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("invoice"));
    printer->setFullPage(true);
    printer->setPageLayout(
        QPageLayout(invoice::ticketPageSize(ticket), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    printer->setPrinterName(printerName);
    const bool chosen = printDialog ? printDialog(*printer) : [&] {
        QPrintDialog dialog(printer.get(), this);
        return dialog.exec() == QDialog::Accepted;
    }();
    return chosen ? std::move(printer) : nullptr;
}

bool TFrm_INVM::printInvoice(const invoice::PrintTarget& target, QPrinter* printer, const QImage& background,
                             QString* error)
{
    if (target.isPdf())
        return invoice::printTicketTo(target, ticket, ticketValues, background, error);
    QPainter painter;
    if (!painter.begin(printer)) {
        *error = QStringLiteral("无法打开打印机：") + printer->printerName();
        return false;
    }
    invoice::paintTicket(painter, ticket, ticketValues, background);
    if (!painter.end() || printer->printerState() == QPrinter::Error) {
        *error = QStringLiteral("打印失败：invoice");
        return false;
    }
    return true;
}

void TFrm_INVM::refuseBooking(const Outcome& refusal, bool changed)
{
    refusal.show();
    // Settled again since it was shown: the bill shows again with what it now holds.
    if (changed && reloadBill_) {
        try {
            showBill(reloadBill_());
        } catch (const DbError& e) {
            Messages::error(e.message());
        }
    }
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
    // Paid or changed since the click, or a ticket that is not the bill's: no preview of what would not be
    // booked.
    bool changed = false;
    if (const Outcome asShown = checkBillAsShown(MyAdoConnect, bill, &changed, sEdit_EE->text()); !asShown.done()) {
        refuseBooking(asShown, changed);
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
    const invoice::PrintTarget target = invoice::choosePrintTarget(QStringLiteral("invoice"));
    std::unique_ptr<QPrinter> printer;
    if (!target.isPdf()) {
        printer = invoicePrinter(target.printerName);
        if (!printer)
            return;  // the cashier cancelled: nothing printed, nothing to say
    }
    // The page goes to the printer inside the booking, once the row has been found still as shown and
    // marked paid, and the booking stands only when it went: no page of a bill another desk changed or
    // paid meanwhile, and none that is not booked.
    Booking booking{bill, sEdit_EE->text(), check.due, check.received, OperatorName, EmployeeNo, today()};
    booking.handOver = [&](QString* error) { return printInvoice(target, printer.get(), background, error); };
    const Outcome booked = bookPayment(MyAdoConnect, booking, &changed);
    if (!booked.done()) {
        // The file named for the page holds no booked ticket.
        if (target.isPdf())
            QFile::remove(target.pdfPath);
        refuseBooking(booked, changed);
        return;
    }
    if (target.isPdf())
        invoice::tellPdfWritten(target.pdfPath);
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
    // The master meter is compared as typed: a name typed with a blank matches no row. The right is the
    // cashier's logged in now, tested where the step writes.
    const Outcome out = resetPrintState(MyAdoConnect, loggedIn_ ? EmployeeNo : QString(),
                                        trimBlanks(sCmbBox_EA->currentText()), master, sEdit_EC1->text(),
                                        sEdit_EC2->text());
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

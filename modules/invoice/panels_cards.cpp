// Water-card panel: 用户水卡.
#include "invm_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "amount_capitals.h"
#include "printing.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/texts.h"
#include "stock.h"
#include "ticket_printer.h"

#include "form_kit.h"

using namespace quorvel;
using namespace quorvel::invoice;
using namespace quorvel::form;

void TFrm_INVM::buildCardPanel()
{
    sPanFrmG = mainPanel(clientArea(), QStringLiteral("sPanFrmG"));
    auto* layout = new QVBoxLayout(sPanFrmG);
    sCmbBox_G = combo(sPanFrmG, QStringLiteral("sCmbBox_G"), true, 10, QComboBox::InsertAtBottom);
    sEdit_G2 = edit(sPanFrmG, QStringLiteral("sEdit_G2"));
    sEdit_G1 = edit(sPanFrmG, QStringLiteral("sEdit_G1"));
    sEdit_G1->installEventFilter(this);
    sEdit_G2->installEventFilter(this);
    toolRow(layout, QList<QWidget*>{new QLabel(QStringLiteral("总表名称"), sPanFrmG), sCmbBox_G,
                                    new QLabel(QStringLiteral("本组序号"), sPanFrmG), sEdit_G2,
                                    new QLabel(QStringLiteral("用户编号"), sPanFrmG), sEdit_G1} +
                        clickButtons(sPanFrmG, this,
                                     {{"bsSkinSpeedButton4", "下一页", &TFrm_INVM::bsSkinSpeedButton4Click},
                                      {"bsSkinSpeedButton3", "上一页", &TFrm_INVM::bsSkinSpeedButton3Click},
                                      {"bsSkinSpeedButton2", "缩小", &TFrm_INVM::bsSkinSpeedButton2Click},
                                      {"bsSkinSpeedButton5", "放大", &TFrm_INVM::bsSkinSpeedButton5Click},
                                      {"bsSkinSpeedButton1", "打印", &TFrm_INVM::bsSkinSpeedButton1Click},
                                      {"bsSkinSpeedButton6", "关闭预览", &TFrm_INVM::bsSkinSpeedButton6Click}}));
    auto* printer = new QPrinter(QPrinter::ScreenResolution);
    printer->setPageLayout(waterCardPageLayout());
    printer->setFullPage(true);
    QRPreview1 = new QPrintPreviewWidget(printer, sPanFrmG);
    QRPreview1->setObjectName(QStringLiteral("QRPreview1"));
    connect(QRPreview1, &QObject::destroyed, [printer]() { delete printer; });
    connect(QRPreview1, &QPrintPreviewWidget::paintRequested, this, &TFrm_INVM::paintCards);
    layout->addWidget(QRPreview1, 1);
    sStaPanA = new QLabel(sPanFrmG);
    sStaPanA->setObjectName(QStringLiteral("sStaPanA"));
    layout->addWidget(sStaPanA);
    connect(sCmbBox_G, &QComboBox::currentTextChanged, this, &TFrm_INVM::sCmbBox_GChange);
}


// ---- 用户水卡 ----------------------------------------------------------------------------------

void TFrm_INVM::bsSkinButton7Click()
{
    if (!functionAllowed())
        return;
    QStringList masters;
    try {
        masters = column(*SharedConnection, QStringLiteral("select 总表名称 from D_总表信息 order by id"));
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    setItems(sCmbBox_G, masters);
    const QString status = QStringLiteral("工作模块:收费卡打印");
    showMainPanel(sPanFrmG, QStringLiteral("收费卡打印"), &status);
    clearText(sCmbBox_G);
    sEdit_G1->clear();
    sEdit_G2->setText(QStringLiteral("1~1"));
}

void TFrm_INVM::showCardSelection(const CardSelection& selection)
{
    if (!selection.outcome.done()) {
        selection.outcome.show();
        return;
    }
    Cards = selection.rows;
    cardMaster_ = Cards.empty() ? QString() : Cards.front().master;
    cardYear_ = today().year();
    QRPreview1->updatePreview();
    sStaPanA->setText(QStringLiteral("第") + QString::number(QRPreview1->currentPage()) + QStringLiteral("页   ") +
                      QStringLiteral("共") + QString::number(Cards.size()) + QStringLiteral("页"));
}

void TFrm_INVM::refreshCardStatus(int pages)
{
    sStaPanA->setText(QStringLiteral("第") + QString::number(QRPreview1->currentPage()) + QStringLiteral("页   ") +
                      QStringLiteral("共") + QString::number(pages) + QStringLiteral("页"));
}

void TFrm_INVM::paintCards(QPrinter* printer)
{
    QPainter painter(printer);
    const QString title = cardTitle(WorkArea);
    for (size_t i = 0; i < Cards.size(); ++i) {
        if (i > 0)
            printer->newPage();
        paintWaterCard(painter, Cards[i], title, cardMaster_, cardYear_);
    }
}

void TFrm_INVM::sCmbBox_GChange()
{
    sEdit_G1->clear();
    const QString master = trimBlanks(sCmbBox_G->currentText());
    if (master.isEmpty())
        return;
    showCardSelection(cardsOfMaster(*SharedConnection, master));
}

void TFrm_INVM::sEdit_G1KeyPress()
{
    const QString customer = trimBlanks(sEdit_G1->text());
    if (customer.isEmpty()) {
        Messages::info(kHint, QStringLiteral("请输入你要打表卡的用户编号!"));
        return;
    }
    showCardSelection(cardsOfCustomer(*SharedConnection, customer));
}

void TFrm_INVM::sEdit_G2KeyPress()
{
    const QString master = trimBlanks(sCmbBox_G->currentText());
    const QString range = trimBlanks(sEdit_G2->text());
    if (master.isEmpty() || range.isEmpty()) {
        Messages::info(kHint, QStringLiteral("请输入你要打表卡的总表名称或者本组序号!"));
        return;
    }
    QRPreview1->setCurrentPage(1);
    showCardSelection(cardsOfRange(*SharedConnection, master, splitPositionRange(range)));
}

void TFrm_INVM::bsSkinSpeedButton4Click()
{
    if (QRPreview1->currentPage() < QRPreview1->pageCount())
        QRPreview1->setCurrentPage(QRPreview1->currentPage() + 1);
    refreshCardStatus(QRPreview1->pageCount());
}

void TFrm_INVM::bsSkinSpeedButton3Click()
{
    if (QRPreview1->currentPage() > 1)
        QRPreview1->setCurrentPage(QRPreview1->currentPage() - 1);
    refreshCardStatus(QRPreview1->pageCount());
}

// The zoom moves by 10 % and stays between 10 % and 500 %.
static void zoomCards(QPrintPreviewWidget* preview, int stepPercent)
{
    const int percent = qBound(10, qRound(preview->zoomFactor() * 100) + stepPercent, 500);
    preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview->setZoomFactor(percent / 100.0);
}

void TFrm_INVM::bsSkinSpeedButton2Click()
{
    zoomCards(QRPreview1, -10);
}

void TFrm_INVM::bsSkinSpeedButton5Click()
{
    zoomCards(QRPreview1, 10);
}

void TFrm_INVM::bsSkinSpeedButton1Click()
{
    PrintJob job(QStringLiteral("watercard"), waterCardPageLayout().pageSize(), QMarginsF());
    if (!job.begin()) {
        Messages::error(job.error());
        return;
    }
    const QString title = cardTitle(WorkArea);
    bool ok = true;
    for (size_t i = 0; i < Cards.size() && ok; ++i) {
        if (i > 0)
            ok = job.newPage();
        if (ok)
            paintWaterCard(job.painter(), Cards[i], title, cardMaster_, cardYear_);
    }
    if (!ok || !job.finish()) {
        Messages::error(job.error());
        return;
    }
    if (job.target().isPdf())
        tellPdfWritten(job.target().pdfPath);
}

void TFrm_INVM::bsSkinSpeedButton6Click()
{
    if (CurrentPanel)
        CurrentPanel->hide();
    QRPreview1->setCurrentPage(1);
}

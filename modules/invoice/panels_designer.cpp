// Layout panels: 票样入库 and 票样管理.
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

void TFrm_INVM::buildDesignerPanels()
{
    sPanFrmC = new LayoutDesigner([this] { return SharedConnection; }, clientArea());
    sEdit_CC = sPanFrmC->sEdit_CC;
    sEdit_CA = sPanFrmC->sEdit_CA;
    sEdit_CB = sPanFrmC->sEdit_CB;
    Img_CA = sPanFrmC->Img_CA;
    designerLabels = sPanFrmC->designerLabels;

    sPanFrmF = mainPanel(clientArea(), QStringLiteral("sPanFrmF"));
    auto* manager = new QHBoxLayout(sPanFrmF);
    auto* left = new QVBoxLayout;
    auto* names = new QGroupBox(QStringLiteral("票样名称"), sPanFrmF);
    sListBox_D = new QListWidget(names);
    sListBox_D->setObjectName(QStringLiteral("sListBox_D"));
    (new QVBoxLayout(names))->addWidget(sListBox_D);
    auto* format = new QGroupBox(QStringLiteral("票样格式"), sPanFrmF);
    sMemo_D = new QPlainTextEdit(format);
    sMemo_D->setObjectName(QStringLiteral("sMemo_D"));
    sMemo_D->setReadOnly(true);
    (new QVBoxLayout(format))->addWidget(sMemo_D);
    auto* manage = new QGroupBox(QStringLiteral("票样管理"), sPanFrmF);
    auto* remove = button(manage, QStringLiteral("sBut_F"), QStringLiteral("删除票样"));
    (new QVBoxLayout(manage))->addWidget(remove);
    left->addWidget(names, 1);
    left->addWidget(format);
    left->addWidget(manage);
    manager->addLayout(left);
    sPanel_D4 = new QWidget(sPanFrmF);
    sPanel_D4->setObjectName(QStringLiteral("sPanel_D4"));
    manager->addWidget(sPanel_D4, 1);
    Img_D = new QLabel(sPanel_D4);
    Img_D->setObjectName(QStringLiteral("Img_D"));
    Img_D->setScaledContents(true);
    connect(sListBox_D, &QListWidget::itemClicked, this, &TFrm_INVM::sListBox_DListBoxClick);
    connect(remove, &QPushButton::clicked, this, &TFrm_INVM::sBut_FClick);
}


// ---- 票样入库 / 票样管理 ------------------------------------------------------------------------

void TFrm_INVM::bsSkinButton8Click()
{
    if (!functionAllowed() || !runLogged(QStringLiteral("进入票据管理->票据样式管理系统")))
        return;
    showMainPanel(sPanFrmC, QStringLiteral("票据样式管理"));
    sPanFrmC->fitPicture();
}

bool TFrm_INVM::loadDesignerPicture(const QString& fileName)
{
    return sPanFrmC->loadDesignerPicture(fileName);
}

void TFrm_INVM::sBut_C2Click()
{
    sPanFrmC->sBut_C2Click();
}

void TFrm_INVM::bsSkinButton4Click()
{
    if (!functionAllowed())
        return;
    const std::optional<QStringList> names = form::namesOrError([this] { return layoutNames(*SharedConnection); });
    if (!names)
        return;
    shownLayoutId_ = QVariant();
    shownLayoutItem_ = nullptr;
    {
        // Nothing is shown until the clerk picks an entry.
        const QSignalBlocker blocker(sListBox_D);
        sListBox_D->clear();
        sListBox_D->addItems(*names);
        sListBox_D->setCurrentRow(-1);
    }
    sMemo_D->clear();
    showMainPanel(sPanFrmF, QStringLiteral("票据样式管理"));
}

void TFrm_INVM::sListBox_DListBoxClick()
{
    // A click on the entry already shown (its selection just moved there) shows nothing new.
    QListWidgetItem* item = sListBox_D->currentItem();
    if (!item || (item == shownLayoutItem_ && shownLayoutId_.isValid()))
        return;
    std::optional<InvoiceLayout> layout;
    try {
        layout = loadLayout(*SharedConnection, item->text());
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    sMemo_D->clear();
    const InvoiceLayout shown = layout.value_or(InvoiceLayout());
    sMemo_D->appendPlainText(QStringLiteral("票据名：") + shown.name);
    sMemo_D->appendPlainText(QStringLiteral("票据宽：") + (layout ? QString::number(shown.widthMm) : QString()));
    sMemo_D->appendPlainText(QStringLiteral("票据长：") + (layout ? QString::number(shown.lengthMm) : QString()));
    shownLayoutId_ = shown.id;
    shownLayoutItem_ = item;
    Img_D->clear();
    const int height = static_cast<int>(shown.lengthMm * 3.3);
    const int width = static_cast<int>(shown.widthMm * 3.3);
    Img_D->setGeometry(sPanel_D4->width() / 2 - width / 2, sPanel_D4->height() / 2 - height / 2, width, height);
    QImage image;
    if (!image.loadFromData(shown.picture)) {
        Messages::error(QStringLiteral("JPEG error #53"));
        return;
    }
    Img_D->setPixmap(QPixmap::fromImage(image));
}

void TFrm_INVM::sBut_FClick()
{
    // Nothing is deleted unless a layout was shown since the panel opened.
    if (!shownLayoutId_.isValid())
        return;
    if (!Messages::ask(kHint, QStringLiteral("删除票据将不可能回复，你确实要删除吗？")))
        return;
    const Outcome out = deleteLayout(*SharedConnection, shownLayoutId_);
    if (!out.done()) {
        out.show();
        return;
    }
    shownLayoutId_ = QVariant();
    {
        // Exactly the shown entry goes; no other layout is shown in its place.
        const QSignalBlocker blocker(sListBox_D);
        delete sListBox_D->takeItem(sListBox_D->row(shownLayoutItem_));
        sListBox_D->setCurrentRow(-1);
    }
    shownLayoutItem_ = nullptr;
    Img_D->clear();
}

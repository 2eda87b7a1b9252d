#include "halvex_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "form_kit.h"
#include "invoice_layout.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"

namespace quorvel::counter {

using namespace quorvel::form;

bool TFrm_INVM::layoutRightsOk()
{
    if (!loggedInOrRefuse())
        return false;
    if (!hasRight(Right::Invoicer) && !hasRight(Right::SystemAdmin)) {
        Messages::info(kHint, kNoFunctionRight);
        return false;
    }
    return true;
}

void TFrm_INVM::buildLayoutPanel()
{
    sPanFrmC = new invoice::LayoutDesigner([this] { return MyAdoConnect.isOpen() ? &MyAdoConnect : nullptr; },
                                           clientArea());

    sPanFrmD = new QGroupBox(QStringLiteral("票据样式管理"), clientArea());
    sPanFrmD->setObjectName(QStringLiteral("sPanFrmD"));
    auto* layout = new QHBoxLayout(sPanFrmD);
    auto* left = new QVBoxLayout;
    sListBox_D = new QListWidget(sPanFrmD);
    sListBox_D->setObjectName(QStringLiteral("sListBox_D"));
    sMemo_D = new QPlainTextEdit(sPanFrmD);
    sMemo_D->setObjectName(QStringLiteral("sMemo_D"));
    sMemo_D->setReadOnly(true);
    auto* remove = button(sPanFrmD, QStringLiteral("bsSkinSpeedButton1"), QStringLiteral("删除票样"));
    left->addWidget(sListBox_D, 1);
    left->addWidget(sMemo_D);
    left->addWidget(remove);
    layout->addLayout(left);
    auto* view = new QWidget(sPanFrmD);
    Img_D = new QLabel(view);
    Img_D->setObjectName(QStringLiteral("Img_D"));
    Img_D->setScaledContents(true);
    layout->addWidget(view, 1);
    connect(sListBox_D, &QListWidget::itemClicked, this, &TFrm_INVM::sListBox_DListBoxClick);
    connect(remove, &QPushButton::clicked, this, &TFrm_INVM::bsSkinSpeedButton1Click);
    sPanFrmD->hide();
}

void TFrm_INVM::bsSkinButton4Click()
{
    if (!layoutRightsOk())
        return;
    QString error;
    if (!MyAdoConnect.runStep(
            [&](Step& step) {
                writeOperationLog(step, OperatorName, QStringLiteral("进入票据管理->票据样式管理系统"));
            },
            &error)) {
        Messages::error(error);
        return;
    }
    switchPanel(sPanFrmC);
    fillClientArea(sPanFrmC);
    sPanFrmC->setTitle(QStringLiteral("票据样式管理"));
    sPanFrmC->show();
    sPanFrmC->raise();
    sPanFrmC->fitPicture();
}

void TFrm_INVM::bsSkinButton5Click()
{
    if (!layoutRightsOk())
        return;
    QStringList names;
    try {
        names = invoice::layoutNames(MyAdoConnect);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    sListBox_D->clear();
    sListBox_D->addItems(names);
    sMemo_D->clear();
    switchPanel(sPanFrmD);
    fillClientArea(sPanFrmD);
    sPanFrmD->setTitle(QStringLiteral("票据样式管理"));
    sPanFrmD->show();
    sPanFrmD->raise();
}

void TFrm_INVM::sListBox_DListBoxClick()
{
    const QListWidgetItem* item = sListBox_D->currentItem();
    if (!item)
        return;
    try {
        shownLayout_ = invoice::loadLayout(MyAdoConnect, item->text());
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    if (!shownLayout_)
        return;
    sMemo_D->setPlainText(QStringLiteral("票据名：") + shownLayout_->name + QStringLiteral("\n票据宽：") +
                          QString::number(shownLayout_->widthMm) + QStringLiteral("\n票据长：") +
                          QString::number(shownLayout_->lengthMm));
    const int height = static_cast<int>(shownLayout_->lengthMm * 3.3);
    const int width = static_cast<int>(shownLayout_->widthMm * 3.3);
    QWidget* view = Img_D->parentWidget();
    Img_D->setGeometry(view->width() / 2 - width / 2, view->height() / 2 - height / 2, width, height);
    QImage picture;
    picture.loadFromData(shownLayout_->picture);
    Img_D->setPixmap(QPixmap::fromImage(picture));
}

void TFrm_INVM::bsSkinSpeedButton1Click()
{
    if (!shownLayout_)
        return;
    if (!Messages::ask(QStringLiteral("提示"), QStringLiteral("删除票据将不可能回复，你确实要删除吗？")))
        return;
    const Outcome out = invoice::deleteLayout(MyAdoConnect, shownLayout_->id);
    if (out.kind == Outcome::Kind::Failed) {
        out.show();
        return;
    }
    for (QListWidgetItem* item : sListBox_D->findItems(shownLayout_->name, Qt::MatchExactly))
        delete item;
    Img_D->clear();
    shownLayout_.reset();
}

}  // namespace quorvel::counter

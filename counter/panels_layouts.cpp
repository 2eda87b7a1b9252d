#include "halvex_window.h"

#include <QGroupBox>

#include "form_kit.h"
#include "layout_manager.h"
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
    const auto connection = [this] { return MyAdoConnect.isOpen() ? &MyAdoConnect : nullptr; };
    sPanFrmC = new invoice::LayoutDesigner(connection, clientArea());
    sPanFrmD = new invoice::LayoutManager(connection, QStringLiteral("sPanFrmD"), QStringLiteral("bsSkinSpeedButton1"),
                                          clientArea());
    sListBox_D = sPanFrmD->sListBox_D;
    sMemo_D = sPanFrmD->sMemo_D;
    Img_D = sPanFrmD->Img_D;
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
    if (!layoutRightsOk() || !sPanFrmD->listLayouts())
        return;
    switchPanel(sPanFrmD);
    fillClientArea(sPanFrmD);
    sPanFrmD->setTitle(QStringLiteral("票据样式管理"));
    sPanFrmD->show();
    sPanFrmD->raise();
}

void TFrm_INVM::sListBox_DListBoxClick()
{
    sPanFrmD->showCurrentLayout();
}

void TFrm_INVM::bsSkinSpeedButton1Click()
{
    sPanFrmD->deleteShownLayout();
}

}  // namespace quorvel::counter

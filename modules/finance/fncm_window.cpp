#include "fncm_window.h"

namespace {

quorvel::FrameLayout frameLayout()
{
    quorvel::FrameLayout layout;
    layout.windowName = QStringLiteral("TFrm_FNCM");
    layout.caption = QStringLiteral("Quorvel---财务管理");
    layout.reloginButton = QStringLiteral("bsSkinButton4");
    layout.disconnectButton = QStringLiteral("bsSkinButton5");
    layout.aboutButton = QStringLiteral("bsSkinButton13");
    layout.closeButton = QStringLiteral("bsSkinButton3");
    layout.changeUserButton = QStringLiteral("bsSkinButton1");
    layout.loginPanel = QStringLiteral("sPanFrmF");
    layout.loginButton = QStringLiteral("sButF1");
    layout.loginCancelButton = QStringLiteral("sButF2");
    layout.aboutPanel = QStringLiteral("sPanFrmE");
    layout.aboutOkButton = QStringLiteral("bsSkinButton14");
    layout.listQuery = QStringLiteral("MainQuery");
    layout.workQuery = QStringLiteral("HtAdoQuery");
    layout.enterInPasswordLogsIn = false;
    return layout;
}

}  // namespace

TFrm_FNCM::TFrm_FNCM(QWidget* parent) : quorvel::ModuleWindow(frameLayout(), parent) {}

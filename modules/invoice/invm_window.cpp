#include "invm_window.h"

namespace {

quorvel::FrameLayout frameLayout()
{
    quorvel::FrameLayout layout;
    layout.windowName = QStringLiteral("TFrm_INVM");
    layout.caption = QStringLiteral("Quorvel---票据管理");
    layout.reloginButton = QStringLiteral("bsSkinButton2");
    layout.disconnectButton = QStringLiteral("bsSkinButton3");
    layout.aboutButton = QStringLiteral("bsSkinButton9");
    layout.closeButton = QStringLiteral("bsSkinButton10");
    layout.changeUserButton = QStringLiteral("bsSkinButton1");
    layout.loginPanel = QStringLiteral("sPanFrmA");
    layout.loginButton = QStringLiteral("sButA1");
    layout.loginCancelButton = QStringLiteral("sBuA2");
    layout.aboutPanel = QStringLiteral("sPanFrmB");
    layout.aboutOkButton = QStringLiteral("sButB1");
    layout.listQuery = QStringLiteral("MainQuery");
    layout.workQuery = QStringLiteral("HtAdoQuery");
    layout.skinFromProgramFolder = true;
    return layout;
}

}  // namespace

TFrm_INVM::TFrm_INVM(QWidget* parent) : quorvel::ModuleWindow(frameLayout(), parent) {}

#include "qrym_window.h"

namespace {

quorvel::FrameLayout frameLayout()
{
    quorvel::FrameLayout layout;
    layout.windowName = QStringLiteral("TFrm_QRYM");
    layout.caption = QStringLiteral("Quorvel---信息查询");
    layout.reloginButton = QStringLiteral("bsSkinButton2");
    layout.disconnectButton = QStringLiteral("bsSkinButton3");
    layout.aboutButton = QStringLiteral("bsSkinButton6");
    layout.closeButton = QStringLiteral("bsSkinButton7");
    layout.changeUserButton = QStringLiteral("bsSkinButton1");
    layout.loginPanel = QStringLiteral("sPanFrmA");
    layout.loginButton = QStringLiteral("sButA1");
    layout.loginCancelButton = QStringLiteral("sBuA2");
    layout.aboutPanel = QStringLiteral("sPanFrmB");
    layout.aboutOkButton = QStringLiteral("sButB1");
    layout.listQuery = QStringLiteral("MainQuery");
    layout.workQuery = QStringLiteral("HtAdoQuery");
    return layout;
}

}  // namespace

TFrm_QRYM::TFrm_QRYM(QWidget* parent) : quorvel::ModuleWindow(frameLayout(), parent) {}

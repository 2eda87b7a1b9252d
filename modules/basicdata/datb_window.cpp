#include "datb_window.h"

namespace {

quorvel::FrameLayout frameLayout()
{
    quorvel::FrameLayout layout;
    layout.windowName = QStringLiteral("TFRM_DATB");
    layout.caption = QStringLiteral("Quorvel---基础数据管理");
    layout.reloginButton = QStringLiteral("bsSkinButton5");
    layout.disconnectButton = QStringLiteral("bsSkinButton8");
    layout.aboutButton = QStringLiteral("bsSkinButton1");
    layout.closeButton = QStringLiteral("bsSkinButton2");
    layout.changeUserButton = QStringLiteral("bsSkinButton4");
    layout.loginPanel = QStringLiteral("sPanFrmA");
    layout.loginButton = QStringLiteral("sButA1");
    layout.loginCancelButton = QStringLiteral("sBuA2");
    layout.aboutPanel = QStringLiteral("sPanFrmB");
    layout.aboutOkButton = QStringLiteral("sButB1");
    layout.listQuery = QStringLiteral("MainQuery");
    layout.workQuery.clear();  // the list query serves alone
    return layout;
}

}  // namespace

TFRM_DATB::TFRM_DATB(QWidget* parent) : quorvel::ModuleWindow(frameLayout(), parent) {}

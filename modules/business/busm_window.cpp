#include "busm_window.h"

namespace {

quorvel::FrameLayout frameLayout()
{
    quorvel::FrameLayout layout;
    layout.windowName = QStringLiteral("TFrm_BUSM");
    layout.caption = QStringLiteral("Quorvel---业务管理");
    layout.aboutButton = QStringLiteral("bsSkinButton13");
    layout.closeButton = QStringLiteral("bsSkinButton14");
    layout.listQuery = QStringLiteral("MyAdoQuery");
    layout.workQuery = QStringLiteral("HtQuery");
    return layout;
}

}  // namespace

TFrm_BUSM::TFrm_BUSM(QWidget* parent) : quorvel::ModuleWindow(frameLayout(), parent) {}

void TFrm_BUSM::beforeEmployeeRead()
{
    OrderPrefix = QStringLiteral("KE");
}

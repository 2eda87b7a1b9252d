#include "inrb_window.h"

namespace {

quorvel::FrameLayout frameLayout()
{
    quorvel::FrameLayout layout;
    layout.windowName = QStringLiteral("TFrm_INRB");
    layout.caption = QStringLiteral("Quorvel-----内部业务管理");
    layout.workQuery.clear();  // the list query serves alone
    layout.skinFromProgramFolder = true;
    return layout;
}

}  // namespace

TFrm_INRB::TFrm_INRB(QWidget* parent) : quorvel::ModuleWindow(frameLayout(), parent) {}

void TFrm_INRB::beforeEmployeeRead()
{
    OrderPrefix = QStringLiteral("KE");
}

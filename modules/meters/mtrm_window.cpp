#include "mtrm_window.h"

namespace {

quorvel::FrameLayout frameLayout()
{
    quorvel::FrameLayout layout;
    layout.windowName = QStringLiteral("TFrm_MTRM");
    layout.caption = QStringLiteral("Quorvel----水表管理");
    layout.skinFromProgramFolder = true;
    return layout;
}

}  // namespace

TFrm_MTRM::TFrm_MTRM(QWidget* parent) : quorvel::ModuleWindow(frameLayout(), parent) {}

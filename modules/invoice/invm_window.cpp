#include "invm_window.h"

namespace {

quorvel::FrameLayout frameLayout()
{
    quorvel::FrameLayout layout;
    layout.windowName = QStringLiteral("TFrm_INVM");
    layout.caption = QStringLiteral("Quorvel---票据管理");
    layout.skinFromProgramFolder = true;
    return layout;
}

}  // namespace

TFrm_INVM::TFrm_INVM(QWidget* parent) : quorvel::ModuleWindow(frameLayout(), parent) {}

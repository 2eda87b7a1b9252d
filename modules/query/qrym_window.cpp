#include "qrym_window.h"

namespace {

quorvel::FrameLayout frameLayout()
{
    quorvel::FrameLayout layout;
    layout.windowName = QStringLiteral("TFrm_QRYM");
    layout.caption = QStringLiteral("Quorvel---信息查询");
    layout.aboutButton = QStringLiteral("bsSkinButton6");
    layout.closeButton = QStringLiteral("bsSkinButton7");
    return layout;
}

}  // namespace

TFrm_QRYM::TFrm_QRYM(QWidget* parent) : quorvel::ModuleWindow(frameLayout(), parent) {}

#pragma once
// What the display tests check on the screen: a window's own pixels painted, where the X server shows it, and
// every panel of a module window showing its controls whole (screen_checks.cpp).
#include <QRect>
#include <functional>
#include <string>

class QWidget;

namespace quorvel {
class ModuleWindow;
}

namespace quorvel::test {

// Waits until the window is painted on the screen and checks it: its own pixels, not one flat colour.
void expectPainted(QWidget* window, const char* what);

// Runs `body` on the first visible top-level widget that `match` accepts, once one shows; `trigger`
// opens it (usually a modal loop). Returns whether `body` ran; a window that never shows ends the modal
// loop after `patience` ms, so that the test fails instead of hanging.
bool whenShown(const std::function<bool(QWidget*)>& match, const std::function<void(QWidget*)>& body,
               const std::function<void()>& trigger, int patience = 20000);

// Where the X server shows a window (its client area, in root coordinates), asked of X itself: the toolkit's
// own idea of a window's place can be stale. Empty when xwininfo (x11-utils) cannot tell.
QRect shownByX(const QWidget* window);

// A rectangle as text, for a failure's message.
std::string describe(const QRect& r);

// The window is mapped and the X server shows it.
bool exposed(const QWidget* window);

// Each module library carries its own copy of the frame: its windows are known by class name.
bool isModuleWindow(QWidget* w);

// The part of a widget that its ancestors leave visible, in its own coordinates.
QRect visiblePart(const QWidget* w);

// Shows every panel of `window`, as built and as its own buttons open them, and reports each control that
// shows less than its font and caption need, and each panel never shown.
void expectEveryPanelReadable(ModuleWindow* window);

}  // namespace quorvel::test

/*
 * Drives the program through the X server with the XTest extension, so widgets get input as a
 * clerk's keyboard and mouse would give it. key, type, click and doubleClick fake events on one
 * display connection and XSync it. hasFocus, placed and focusNow ask the server where focus is and
 * where the window sits. Faked keys go to the X focus and clicks to whatever lies under the
 * pointer, so callers wait on hasFocus and placed first.
 */
#include "x_input.h"

#include <QApplication>
#include <QWidget>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quorvel::test::x {

namespace {

// A connection of its own: the events reach the program through the X server like any other client's.
Display* display()
{
    // Opened once, on the first call, from the DISPLAY environment variable; a failed open stays
    // null and is never retried.
    static Display* const d = XOpenDisplay(nullptr);
    return d;
}

KeySym symbolOf(Qt::Key key)
{
    // Uses lowercase keysyms, which need no Shift: Qt::Key_C gives XK_a + 2, that is XK_c.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    switch (key) {
        case Qt::Key_Return: return XK_Return;
        case Qt::Key_Enter: return XK_KP_Enter;
        case Qt::Key_Tab:
        // Back-tab has no key of its own; key() adds Shift for it.
        case Qt::Key_Backtab: return XK_Tab;
        case Qt::Key_Backspace: return XK_BackSpace;
        case Qt::Key_Escape: return XK_Escape;
        case Qt::Key_F2: return XK_F2;
        case Qt::Key_Up: return XK_Up;
        case Qt::Key_Down: return XK_Down;
        case Qt::Key_Left: return XK_Left;
        case Qt::Key_Right: return XK_Right;
        case Qt::Key_PageUp: return XK_Prior;
        case Qt::Key_PageDown: return XK_Next;
        // Nothing is sent for an unmapped key, since send finds no keycode for it.
        default: return NoSymbol;
    }
}

void send(KeySym symbol, bool control, bool shift)
{
    Display* d = display();
    const KeyCode code = XKeysymToKeycode(d, symbol);
    // Zero means the current keymap has no key for the symbol; the input is dropped without
    // notice.
    if (!code)
        return;
    // A character on the key's second level needs Shift.
    shift = shift || XkbKeycodeToKeysym(d, code, 0, 0) != symbol;
    const KeyCode controlKey = XKeysymToKeycode(d, XK_Control_L);
    const KeyCode shiftKey = XKeysymToKeycode(d, XK_Shift_L);
    // Modifiers go down before the key and come up after it, in reverse order.
    if (control)
        XTestFakeKeyEvent(d, controlKey, True, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(d, shiftKey, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(d, shiftKey, False, CurrentTime);
    if (control)
        XTestFakeKeyEvent(d, controlKey, False, CurrentTime);
    // Waits until the server has taken every event, so that the caller's waiting starts after
    // them.
    XSync(d, False);
}

}  // namespace

bool available()
{
    int event = 0, error = 0, major = 0, minor = 0;
    // True only when the connection opened and the server offers XTest.
    return display() && XTestQueryExtension(display(), &event, &error, &major, &minor);
}

void key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    send(symbolOf(key), modifiers & Qt::ControlModifier, (modifiers & Qt::ShiftModifier) || key == Qt::Key_Backtab);
}

void type(const QString& text)
{
    // Latin-1 code points equal their keysyms, so "1200" sends '1', '2', '0', '0'; any character
    // above 0xFF is skipped.
    for (const QChar ch : text)
        send(ch.unicode() < 0x100 ? KeySym(ch.unicode()) : NoSymbol, false, false);
}

void click(const QPoint& global)
{
    Display* d = display();
    // Screen -1 means the current screen. The pointer moves first, so the press lands on the
    // widget at that point.
    XTestFakeMotionEvent(d, -1, global.x(), global.y(), CurrentTime);
    XTestFakeButtonEvent(d, Button1, True, CurrentTime);
    XTestFakeButtonEvent(d, Button1, False, CurrentTime);
    XSync(d, False);
}

void doubleClick(const QPoint& global)
{
    Display* d = display();
    XTestFakeMotionEvent(d, -1, global.x(), global.y(), CurrentTime);
    // Two press/release pairs at one spot, sent back to back.
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(d, Button1, True, CurrentTime);
        XTestFakeButtonEvent(d, Button1, False, CurrentTime);
    }
    XSync(d, False);
}

unsigned long focusWindow()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display(), &focus, &revert);
    return focus;
}

bool hasFocus(const QWidget* window)
{
    // Qt's active window and the server's focus window must both be this window.
    return window->isActiveWindow() && focusWindow() == window->winId();
}

bool placed(const QWidget* window)
{
    Display* d = display();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, window->winId(), &attributes))
        return false;
    int x = 0, y = 0;
    Window child = 0;
    // The server's position, size and mapped state must match Qt's geometry, or a point from
    // mapToGlobal would miss.
    XTranslateCoordinates(d, window->winId(), attributes.root, 0, 0, &x, &y, &child);
    return QPoint(x, y) == window->mapToGlobal(QPoint(0, 0)) && attributes.width == window->width() &&
           attributes.height == window->height() && attributes.map_state == IsViewable;
}

std::string focusNow()
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* active = QApplication::activeWindow();
    // Names the focused widget by objectName, or by its class when the name is empty, for failure
    // messages.
    return "focus on " + (focus ? (focus->objectName().isEmpty() ? std::string(focus->metaObject()->className())
                                                                   : focus->objectName().toStdString())
                                : std::string("nothing")) +
           ", active window " + (active ? active->objectName().toStdString() : std::string("none")) + ", X focus on " +
           std::to_string(focusWindow()) + (active ? ", the window is " + std::to_string(active->winId()) : std::string());
}

}  // namespace quorvel::test::x

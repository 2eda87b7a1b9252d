#pragma once
// Keys and clicks as the window system gives them: XTest events, which the X server routes as it routes a
// clerk's own (a key to the window that has the X focus, a click to the window under the pointer), with
// the server's time on them. Qt's test functions hand an event to a window past the X server and the window
// manager, so that their idea of the focus and of the clerk's last action lags behind the program's.
#include <QPoint>
#include <QString>
#include <Qt>
#include <string>

class QWidget;

namespace quorvel::test::x {

// False when the display has no XTest extension.
bool available();
// A key with its modifiers (Control, Shift), pressed and released. Known keys: letters, digits, Return,
// Tab, Backtab, Backspace, Escape, F2, the arrows, PageUp and PageDown.
void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types Latin-1 text, a key for each character.
void type(const QString& text);
// A left click at a point of the screen.
void click(const QPoint& global);
// Two left clicks at a point, close enough in time to make a double click.
void doubleClick(const QPoint& global);
// The window that has the X server's keyboard focus.
unsigned long focusWindow();
// The window system's keys reach `window`: the X server gives it the keyboard, and the toolkit knows.
bool hasFocus(const QWidget* window);
// The X server has `window` where and as large as the toolkit believes, so that a point the toolkit maps
// to the screen lands on the widget it was taken from.
bool placed(const QWidget* window);
// Where the toolkit and the X server have the keyboard, for a failure's message.
std::string focusNow();

}  // namespace quorvel::test::x

#pragma once
// What the display tests share: waiting on the event loop, real message boxes, a shown and active window.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

#include "quorvel/messages.h"

namespace quorvel::test {

// Processes events until `done` holds; false when `ms` passed first.
inline bool waitFor(const std::function<bool()>& done, int ms = 8000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

inline bool isMessageBox(QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; }

// The program's own message boxes instead of the test's recorder.
struct RealMessageBoxes {
    RealMessageBoxes() : previous(Messages::setSink(nullptr)) {}
    ~RealMessageBoxes() { Messages::setSink(previous); }
    MessageSink* previous;
};

// A shown window, mapped and active as after a clerk's click on it.
inline void showAndSettle(QWidget* window)
{
    window->show();
    ASSERT_TRUE(waitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    window->activateWindow();
    waitFor([&] { return window->isActiveWindow(); }, 3000);
}

}  // namespace quorvel::test

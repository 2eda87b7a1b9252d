#pragma once
// Start-up shared by the console and the counter program: the splash shows while the main window is
// created and stays at least three whole seconds; then the window shows and the message loop runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <exception>
#include <memory>

#include "dialogs.h"
#include "quorvel/messages.h"

namespace quorvel::launcher {

template <class Window>
int runWithSplash(QApplication& app)
{
    try {
        auto splash = std::make_unique<TFrm_QdLog>();
        splash->show();
        QApplication::processEvents();
        splash->repaint();
        QApplication::processEvents();
        QElapsedTimer shown;
        shown.start();
        QApplication::setApplicationName(QStringLiteral("QuorvelV2010"));

        Window window;
        while (shown.elapsed() / 1000 < 3)
            QThread::msleep(static_cast<unsigned long>(3000 - shown.elapsed()));
        splash.reset();

        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
    } catch (...) {
        Messages::error(QString());
    }
    return 1;
}

}  // namespace quorvel::launcher

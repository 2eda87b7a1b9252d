#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <exception>

#include "console_window.h"
#include "dialogs.h"
#include "quorvel/messages.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The console lives on in the notification area when its window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    try {
        auto* splash = new quorvel::launcher::TFrm_QdLog;
        splash->show();
        QApplication::processEvents();
        splash->repaint();
        QApplication::processEvents();
        QElapsedTimer shown;
        shown.start();
        QApplication::setApplicationName(QStringLiteral("QuorvelV2010"));

        quorvel::launcher::TFRM_SOFTKZT console;
        // The splash stays at least three whole seconds; nothing else runs meanwhile.
        while (shown.elapsed() / 1000 < 3)
            QThread::msleep(static_cast<unsigned long>(3000 - shown.elapsed()));
        splash->hide();
        delete splash;

        console.show();
        return app.exec();
    } catch (const std::exception& e) {
        quorvel::Messages::error(QString::fromUtf8(e.what()));
    } catch (...) {
        quorvel::Messages::error(QString());
    }
    return 1;
}

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <exception>

#include "dialogs.h"
#include "halvex_window.h"
#include "quorvel/messages.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    try {
        auto* splash = new quorvel::launcher::TFrm_QdLog;
        splash->show();
        QApplication::processEvents();
        splash->repaint();
        QApplication::processEvents();
        QElapsedTimer shown;
        shown.start();
        QApplication::setApplicationName(QStringLiteral("QuorvelV2010"));

        quorvel::counter::TFrm_INVM window;
        // The splash stays at least three whole seconds, the window's creation included.
        while (shown.elapsed() / 1000 < 3)
            QThread::msleep(static_cast<unsigned long>(3000 - shown.elapsed()));
        splash->hide();
        delete splash;

        window.show();
        app.exec();
    } catch (const std::exception& e) {
        quorvel::Messages::error(QString::fromUtf8(e.what()));
    } catch (...) {
        quorvel::Messages::error(QString());
    }
    return 0;
}

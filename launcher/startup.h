#pragma once
// Start-up shared by the console and the counter program: the splash shows while the main window is
// created and stays at least three whole seconds; then the window shows and the message loop runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QThread>
#include <QTranslator>
#include <exception>
#include <memory>

#include "dialogs.h"
#include "quorvel/messages.h"

namespace quorvel::launcher {

// Qt's own texts (print and file dialogs, previews, their buttons) in Chinese, as every text of the system,
// whatever the desktop's locale (under C or English they would come out English among Chinese captions).
// Module windows run inside the console and share its translator. Returns the installed translator, or null
// when the distribution's translations of Qt are missing.
inline QTranslator* loadToolkitTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

template <class Window>
int runWithSplash(QApplication& app)
{
    loadToolkitTranslations(app);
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

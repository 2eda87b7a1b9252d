#pragma once
// Start-up shared by the console and the counter program: the splash shows while the main window is
// created and stays at least three whole seconds; then the window shows and the message loop runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>
#include <exception>
#include <memory>

#include "dialogs.h"
#include "quorvel/messages.h"

namespace quorvel::launcher {

// Qt's own texts (print and file dialogs, previews, their buttons) in the language of `locale`, from
// the distribution's translations of Qt. Returns the installed translator, or null when there is none.
inline QTranslator* loadToolkitTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system())
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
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

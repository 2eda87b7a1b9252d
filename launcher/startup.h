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
#include <vector>

#include "dialogs.h"
#include "quorvel/messages.h"

namespace quorvel::launcher {

// Qt's own texts (print and file dialogs, previews, their buttons) in Chinese, as every text of the system,
// whatever the desktop's locale (under C or English they would come out English among Chinese captions).
// Module windows run inside the console and share its translator. Returns the installed translator, or null
// when the distribution's translations of Qt are missing.
QTranslator* loadToolkitTranslations(QCoreApplication& app);

// Qt's file dialog sizes its type and date columns for short English texts: they show whole here, each
// column as wide as its texts, and the name column takes the width they leave.
void fitFileDialogColumns(QCoreApplication& app);

// Qt dates the files of its file dialog and names their types in the locale that the environment names as
// the application object starts; under C the dates come out English ("14 Dec 2026 20:49:46", cut in their
// column) and so do the types. Made before the application object where the environment's locale is C, this
// names a Chinese locale for Qt's dates and languages alone: the C library keeps the locale it had, and
// numbers stay as they were. restoreEnvironment() after the application object puts the environment back
// for the programs started from here (a browser).
class ToolkitTimeLocale {
public:
    ToolkitTimeLocale();
    ToolkitTimeLocale(const ToolkitTimeLocale&) = delete;
    ToolkitTimeLocale& operator=(const ToolkitTimeLocale&) = delete;
    void restoreEnvironment();

private:
    struct Variable {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Variable> saved_;
};

template <class Window>
int runWithSplash(QApplication& app)
{
    loadToolkitTranslations(app);
    fitFileDialogColumns(app);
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

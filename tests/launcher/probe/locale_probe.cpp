// Starts as the programs do and prints what Qt's file dialog would show for a folder and a date, then the
// environment and the C library's locale as the programs leave them.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QLocale>
#include <clocale>
#include <cstdio>

#include "startup.h"

int main(int argc, char* argv[])
{
    quorvel::launcher::ToolkitTimeLocale timeLocale;
    QApplication app(argc, argv);
    timeLocale.restoreEnvironment();
    quorvel::launcher::loadToolkitTranslations(app);
    const QStringList lines{
        QLocale::system().toString(QDateTime(QDate(2010, 5, 20), QTime(14, 30)), QLocale::ShortFormat),
        QFileIconProvider().type(QFileInfo(QDir::tempPath())),
        QLocale().uiLanguages().value(0),
        QString::fromLocal8Bit(qgetenv("LC_ALL") + "|" + qgetenv("LC_TIME") + "|" + qgetenv("LC_MESSAGES") + "|" + qgetenv("LANG")),
        QString::fromLatin1(std::setlocale(LC_ALL, nullptr)),
    };
    std::fputs(lines.join(u'\n').toUtf8().constData(), stdout);
    return 0;
}

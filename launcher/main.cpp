#include <QApplication>

#include "console_window.h"
#include "startup.h"

int main(int argc, char* argv[])
{
    quorvel::launcher::ToolkitTimeLocale timeLocale;
    QApplication app(argc, argv);
    timeLocale.restoreEnvironment();
    // The console lives on in the notification area when its window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    return quorvel::launcher::runWithSplash<quorvel::launcher::TFRM_SOFTKZT>(app);
}

#include <QApplication>

#include "console_window.h"
#include "startup.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The console lives on in the notification area when its window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    return quorvel::launcher::runWithSplash<quorvel::launcher::TFRM_SOFTKZT>(app);
}

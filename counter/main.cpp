#include <QApplication>

#include "halvex_window.h"
#include "startup.h"

int main(int argc, char* argv[])
{
    quorvel::launcher::ToolkitTimeLocale timeLocale;
    QApplication app(argc, argv);
    timeLocale.restoreEnvironment();
    return quorvel::launcher::runWithSplash<quorvel::counter::TFrm_INVM>(app);
}

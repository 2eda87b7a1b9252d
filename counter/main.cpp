#include <QApplication>

#include "halvex_window.h"
#include "startup.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return quorvel::launcher::runWithSplash<quorvel::counter::TFrm_INVM>(app);
}

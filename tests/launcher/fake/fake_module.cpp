// A stand-in module: records its call on the application object so the test can read it back.
#include <QApplication>
#include <QString>
#include <QWidget>

namespace quorvel {
// Only a pointer to the connection is taken, so the declaration is enough without the full type.
class Connection;
}

#ifdef FAKE_WITH_ENTRY
// Built with FAKE_WITH_ENTRY, the module exports this C-linkage entry; each call adds one to
// fakeCalls, which the fixture's SetUp resets to 0.
extern "C" Q_DECL_EXPORT void DY_DATB(quorvel::Connection* connection, const QString* employeeNo,
                                      const QString* workArea)
{
    QCoreApplication* app = QCoreApplication::instance();
    app->setProperty("fakeCalls", app->property("fakeCalls").toInt() + 1);
    // The pointer is kept as an integer so a test can compare it with its own connection's
    // address.
    app->setProperty("fakeConnection", QVariant::fromValue(reinterpret_cast<quintptr>(connection)));
    app->setProperty("fakeEmployee", employeeNo ? *employeeNo : QStringLiteral("<null>"));
    app->setProperty("fakeArea", workArea ? *workArea : QStringLiteral("<null>"));
    bool consoleVisible = false;
    // The console is found by object name, so the module needs no console type.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("TFRM_SOFTKZT") && w->isVisible())
            consoleVisible = true;
    app->setProperty("fakeConsoleVisible", consoleVisible);
}
#else
// Without the flag, the module exports only an unrelated symbol.
extern "C" Q_DECL_EXPORT void DY_SOMETHING_ELSE() {}
#endif

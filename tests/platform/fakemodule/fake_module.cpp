// A module library for the loader tests: its entry writes what it was given into the work-area text,
// so the test sees that it was called and with which arguments.
#include <QString>

namespace quorvel {
class Connection;
}

extern "C" Q_DECL_EXPORT void DY_DATB(quorvel::Connection* connection, const QString* employeeNumber,
                                      const QString* workArea) {
    auto* out = const_cast<QString*>(workArea);
    if (!out) return;
    *out = QStringLiteral("called:%1:%2").arg(employeeNumber ? *employeeNumber : QString(),
                                                connection ? QStringLiteral("conn") : QStringLiteral("none"));
}

#pragma once
// The body of every module's entry export: create the window without an owner, hand it the console's
// connection, employee number and work area, show it modally, destroy it when it closes.
//
//   extern "C" Q_DECL_EXPORT void DY_XXXX(quorvel::Connection* c, const QString* no, const QString* area)
//   { quorvel::runModuleWindow<TFrm_XXXX>(c, no, area); }
#include <QString>
#include <memory>

#include "module_window.h"

namespace quorvel {

template <class Window>
void runModuleWindow(Connection* connection, const QString* employeeNo, const QString* workArea)
{
    auto window = std::make_unique<Window>();
    window->attach(connection, employeeNo ? *employeeNo : QString(), workArea ? *workArea : QString());
    window->exec();
}

}  // namespace quorvel

/*
 * C entry point through which the host runs the finance window.
 */
#include <QtGlobal>

#include "module_entry.h"
#include "fncm_window.h"

extern "C" Q_DECL_EXPORT void DY_FNCM(quorvel::Connection* connection, const QString* employeeNo, const QString* workArea)
{
    quorvel::runModuleWindow<TFrm_FNCM>(connection, employeeNo, workArea);
}

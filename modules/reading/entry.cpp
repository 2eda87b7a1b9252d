/*
 * Exported C entry that opens TFrm_MRDG with the caller's connection and login.
 */
#include <QtGlobal>

#include "module_entry.h"
#include "mrdg_window.h"

extern "C" Q_DECL_EXPORT void DY_MRDG(quorvel::Connection* connection, const QString* employeeNo, const QString* workArea)
{
    quorvel::runModuleWindow<TFrm_MRDG>(connection, employeeNo, workArea);
}

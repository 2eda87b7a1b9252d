/*
 * Exported C entry point DY_CUSV, which opens the TFrm_BUSM module window on the given connection.
 */
#include <QtGlobal>

#include "module_entry.h"
#include "busm_window.h"

extern "C" Q_DECL_EXPORT void DY_CUSV(quorvel::Connection* connection, const QString* employeeNo, const QString* workArea)
{
    quorvel::runModuleWindow<TFrm_BUSM>(connection, employeeNo, workArea);
}

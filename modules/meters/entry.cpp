#include <QtGlobal>

#include "module_entry.h"
#include "mtrm_window.h"

extern "C" Q_DECL_EXPORT void DY_MTRM(quorvel::Connection* connection, const QString* employeeNo, const QString* workArea)
{
    quorvel::runModuleWindow<TFrm_MTRM>(connection, employeeNo, workArea);
}

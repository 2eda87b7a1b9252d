#include <QtGlobal>

#include "module_entry.h"
#include "datb_window.h"

extern "C" Q_DECL_EXPORT void DY_DATB(quorvel::Connection* connection, const QString* employeeNo, const QString* workArea)
{
    quorvel::runModuleWindow<TFRM_DATB>(connection, employeeNo, workArea);
}

#include <QtGlobal>

#include "module_entry.h"
#include "qrym_window.h"

extern "C" Q_DECL_EXPORT void DY_QRYM(quorvel::Connection* connection, const QString* employeeNo, const QString* workArea)
{
    quorvel::runModuleWindow<TFrm_QRYM>(connection, employeeNo, workArea);
}

#include <QtGlobal>

#include "module_entry.h"
#include "invm_window.h"

extern "C" Q_DECL_EXPORT void DY_INVM(quorvel::Connection* connection, const QString* employeeNo, const QString* workArea)
{
    quorvel::runModuleWindow<TFrm_INVM>(connection, employeeNo, workArea);
}

#include <QtGlobal>

#include "module_entry.h"
#include "inrb_window.h"

extern "C" Q_DECL_EXPORT void DY_MSTM(quorvel::Connection* connection, const QString* employeeNo, const QString* workArea)
{
    quorvel::runModuleWindow<TFrm_INRB>(connection, employeeNo, workArea);
}

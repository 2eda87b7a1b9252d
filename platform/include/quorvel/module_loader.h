#pragma once
#include <QString>
#include <functional>

#include "quorvel/export.h"

namespace quorvel {

class Connection;

// The entry export every module library offers as extern "C" DY_<code>.
using ModuleEntry = void (*)(Connection* connection, const QString* employeeNumber, const QString* workArea);

// Finds "<name>.so" (name given as the original file name, a trailing ".dll" dropped) in `folder` without
// regard to case. Empty when there is none.
QUORVEL_API QString findModuleFile(const QString& folder, const QString& originalName);
// The folder of the running program: modules load from there only.
QUORVEL_API QString programFolder();

enum class ModuleCall { Called, FileMissing, ExportMissing };

// Loads the module by absolute path, resolves `exportName` exactly, calls `invoke` with the entry,
// unloads the library afterwards. Nothing is called when the file or the export is missing.
QUORVEL_API ModuleCall callModule(const QString& folder, const QString& originalName, const QString& exportName,
                                  const std::function<void(ModuleEntry)>& invoke, QString* foundFile = nullptr);

}  // namespace quorvel

#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "quorvel/export.h"

class QSqlQuery;
class QAbstractItemModel;

namespace quorvel {

// The file name the export writes: ".xlsx" appended when the chosen name has no extension.
QUORVEL_API QString workbookFileName(const QString& chosen);

// Writes a workbook: row 1 the trimmed titles, every row after it each value as text.
QUORVEL_API bool writeWorkbook(const QString& path, const QStringList& titles,
                               const std::vector<QStringList>& rows, QString* error = nullptr);
// Writes the titles and every row of a select (from its first row on).
QUORVEL_API bool writeWorkbook(const QString& path, QSqlQuery& query, QString* error = nullptr);
// Writes the header titles and every row of a list model.
QUORVEL_API bool writeWorkbook(const QString& path, const QAbstractItemModel& model, QString* error = nullptr);

}  // namespace quorvel

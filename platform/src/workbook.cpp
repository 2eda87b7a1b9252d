/*
 * Exports tabular data to a one-sheet xlsx file with libxlsxwriter, taking a list of rows, an
 * active SELECT query or an item model. Each overload wraps its source in a nextRow callback.
 * writeSheet writes the trimmed titles as row 0, then calls nextRow until it returns false. Sheet
 * owns the workbook handle: close saves the file and reports errors, discard deletes a partial
 * file, and the destructor closes the handle only if neither has run. Errors are reported through
 * the optional error string.
 */
#include "quorvel/workbook.h"

#include <xlsxwriter.h>

#include <QAbstractItemModel>
#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "quorvel/texts.h"

namespace quorvel {

namespace {

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

QString lxwText(lxw_error code) { return QString::fromUtf8(lxw_strerror(code)); }

// One open workbook with one sheet; closed (and so freed) exactly once.
class Sheet {
public:
    explicit Sheet(const QString& path) : path_(path) {
        // encodeName gives the path in the local 8-bit encoding that the C library opens.
        book_ = workbook_new(QFile::encodeName(path).constData());
        if (book_) sheet_ = workbook_add_worksheet(book_, nullptr);
    }
    ~Sheet() {
        if (book_) workbook_close(book_);
    }
    bool ok() const { return sheet_ != nullptr; }

    // An empty value list writes nothing and succeeds. Limits are checked per cell before writing.
    bool writeRow(lxw_row_t row, const QStringList& values, QString* error) {
        for (qsizetype c = 0; c < values.size(); ++c) {
            if (c >= LXW_COL_MAX || row >= LXW_ROW_MAX) {
                setError(error, QStringLiteral("the list does not fit in a worksheet"));
                return false;
            }
            const QByteArray utf8 = values[c].toUtf8();
            const lxw_error rc = worksheet_write_string(sheet_, row, static_cast<lxw_col_t>(c), utf8.constData(), nullptr);
            if (rc != LXW_NO_ERROR) {
                // Row and column are reported 1-based.
                setError(error, QStringLiteral("cannot write row %1, column %2: %3").arg(row + 1).arg(c + 1).arg(lxwText(rc)));
                return false;
            }
        }
        return true;
    }

    bool close(QString* error) {
        // Closing writes and frees the workbook; clearing book_ stops the destructor from closing
        // it a second time.
        const lxw_error rc = workbook_close(book_);
        book_ = nullptr;
        if (rc != LXW_NO_ERROR) {
            setError(error, QStringLiteral("cannot save %1: %2").arg(path_, lxwText(rc)));
            return false;
        }
        return true;
    }

    // Abandons a half-written workbook: nothing is left under the chosen name.
    void discard() {
        if (!book_) return;
        workbook_close(book_);
        book_ = nullptr;
        QFile::remove(path_);
    }

private:
    QString path_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
};

QStringList trimmedTitles(const QStringList& titles) {
    QStringList out;
    out.reserve(titles.size());
    for (const QString& t : titles) out << trimBlanks(t);
    return out;
}

// Shared by the three overloads: `nextRow` fills the next row's values and returns false at the end.
template <typename NextRow>
bool writeSheet(const QString& path, const QStringList& titles, NextRow nextRow, QString* error) {
    Sheet sheet(path);
    if (!sheet.ok()) {
        // This also covers a workbook that was created when its sheet was not, removing the file.
        sheet.discard();
        setError(error, QStringLiteral("cannot create the workbook %1").arg(path));
        return false;
    }
    if (!sheet.writeRow(0, trimmedTitles(titles), error)) {
        sheet.discard();
        return false;
    }
    QStringList values;
    // Data rows start at 1, under the titles. The values list is reused, so each source clears or
    // overwrites it.
    for (lxw_row_t row = 1; nextRow(values); ++row) {
        if (!sheet.writeRow(row, values, error)) {
            sheet.discard();
            return false;
        }
    }
    return sheet.close(error);
}

}  // namespace

// Appends the extension when none is given. "report" and "report." both become "report.xlsx",
// "a.csv" is kept, and a path with no file name is returned unchanged.
QString workbookFileName(const QString& chosen) {
    const QString name = QFileInfo(chosen).fileName();
    if (name.isEmpty()) return chosen;
    if (name.endsWith(u'.')) return chosen + QLatin1String("xlsx");
    if (QFileInfo(chosen).suffix().isEmpty()) return chosen + QLatin1String(".xlsx");
    return chosen;
}

bool writeWorkbook(const QString& path, const QStringList& titles, const std::vector<QStringList>& rows,
                   QString* error) {
    size_t next = 0;
    return writeSheet(
        path, titles,
        [&](QStringList& values) {
            if (next >= rows.size()) return false;
            values = rows[next++];
            return true;
        },
        error);
}

bool writeWorkbook(const QString& path, QSqlQuery& query, QString* error) {
    if (!query.isActive() || !query.isSelect()) {
        setError(error, QStringLiteral("there is no list to export"));
        return false;
    }
    // The record is read once, and its field names become the titles.
    const QSqlRecord record = query.record();
    QStringList titles;
    for (int i = 0; i < record.count(); ++i) titles << record.fieldName(i);
    bool started = false;
    return writeSheet(
        path, titles,
        [&](QStringList& values) {
            // first() on the first call rewinds the query, so rows stepped through before the
            // export are included.
            const bool more = started ? query.next() : query.first();
            started = true;
            if (!more) return false;
            values.clear();
            // Each value is converted to text with toString.
            for (int i = 0; i < record.count(); ++i) values << query.value(i).toString();
            return true;
        },
        error);
}

bool writeWorkbook(const QString& path, const QAbstractItemModel& model, QString* error) {
    // A list model may hold only the rows fetched so far; the export takes every row of its query.
    auto& fetching = const_cast<QAbstractItemModel&>(model);
    while (fetching.canFetchMore(QModelIndex())) fetching.fetchMore(QModelIndex());

    const int columns = model.columnCount();
    QStringList titles;
    for (int c = 0; c < columns; ++c) titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    int row = 0;
    return writeSheet(
        path, titles,
        [&](QStringList& values) {
            // The row count is re-read for every row.
            if (row >= model.rowCount()) return false;
            values.clear();
            for (int c = 0; c < columns; ++c) values << model.data(model.index(row, c), Qt::DisplayRole).toString();
            ++row;
            return true;
        },
        error);
}

}  // namespace quorvel

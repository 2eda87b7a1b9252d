#pragma once
// Printing straight to the printer, without preview: the system's default printer (or the one chosen in
// the print settings); where there is none, the pages go to a PDF file in $QUORVEL_HOME/prints/ and the
// user is told where. Shared with the counter program. Tests install their own target chooser.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace quorvel::invoice {

struct PrintTarget {
    QString printerName;  // a printer of the system
    QString pdfPath;      // or a PDF file (this wins when set)
    bool isPdf() const { return !pdfPath.isEmpty(); }
};

using PrintTargetChooser = std::function<PrintTarget(const QString& jobName)>;
// Installs a chooser and returns the one before (an empty chooser: the default).
PrintTargetChooser setPrintTargetChooser(PrintTargetChooser chooser);
// The printer chosen in the print settings; empty: the system's default.
void setPreferredPrinter(const QString& printerName);
QString preferredPrinter();

// $QUORVEL_HOME/prints
QString printsFolder();
// A new file name in printsFolder() for a job (the folder is created).
QString newPdfPath(const QString& jobName);
// The default choice: the preferred printer, else the system's default printer, else a new PDF file.
PrintTarget defaultPrintTarget(const QString& jobName);
// The target a job of this name goes to: the installed chooser's, else the default.
PrintTarget choosePrintTarget(const QString& jobName);

// One print job. begin() picks the target and opens the painter on the first page; finish() ends the
// job, and only when it returns true have the pages been handed to the printer (or written to the file).
class PrintJob {
public:
    PrintJob(const QString& jobName, const QPageSize& pageSize, const QMarginsF& marginsMm = QMarginsF(),
             QPageLayout::Orientation orientation = QPageLayout::Portrait);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    bool begin();
    // Starts the job on a target chosen already.
    bool begin(const PrintTarget& target);
    bool newPage();
    bool finish();

    QPainter& painter();
    QPrinter& printer();
    const PrintTarget& target() const { return target_; }
    QString error() const { return error_; }

private:
    QString jobName_;
    PrintTarget target_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    QString error_;
};

// Writes one page to a PDF file without Qt's printer support, so it may run on a worker thread: the page
// layout and resolution of a PrintJob's PDF, the file private. True only when the whole file was written.
bool writePdfPage(const QString& path, const QString& docName, const QPageLayout& layout,
                  const std::function<void(QPainter&)>& paint, QString* error = nullptr);

// The notice of pages written to a PDF because no printer is there; `where` is a file or a folder.
QString pdfNotice(const QString& where);
// Shows pdfNotice(where) (caption "提示", information icon).
void tellPdfWritten(const QString& where);

}  // namespace quorvel::invoice

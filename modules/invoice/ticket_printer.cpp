/*
 * Chooses where a print job goes and runs it. A chooser kept in a function-local static can
 * replace the default choice, which tries the preferred printer, then the system's default
 * printer, then a fresh PDF file in the prints folder. PrintJob wraps a high-resolution QPrinter
 * and a QPainter: begin() sets the printer or PDF output and opens the painter, and newPage() and
 * finish() report failure through error(). writePdfPage paints a single page with QPdfWriter
 * instead of QPrinter. PDF files are opened empty with owner-only permissions before anything is
 * written, and the prints folder itself is made owner-only.
 */
#include "ticket_printer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "quorvel/messages.h"
#include "quorvel/settings.h"

namespace quorvel::invoice {

namespace {

// Function-local statics hold the installed chooser and the preferred printer name for the whole
// program. Both start empty, which means the default choice and no preference.
PrintTargetChooser& chooserSlot()
{
    static PrintTargetChooser chooser;
    return chooser;
}

QString& preferredSlot()
{
    static QString name;
    return name;
}

// Printed bills are the customers' data: the prints folder is the user's alone, like the settings file.
const QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Owner read, write and execute; execute lets the owner enter the folder.
const QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

// mkpath also creates missing parents. Only the prints folder itself, compared by absolute path,
// gets owner-only permissions, so other folders a PDF path names keep their mode.
void makeFolder(const QString& path)
{
    QDir().mkpath(path);
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(printsFolder()).absoluteFilePath())
        QFile::setPermissions(path, kOwnerFolder);
}

// Opens the file empty and private before the PDF writer fills it (it keeps the mode of a file it finds).
bool openPrivateFile(QFile& file)
{
    makeFolder(QFileInfo(file.fileName()).absolutePath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.setPermissions(kOwnerFile);
}

QString unwritableText(const QString& path)
{
    return QStringLiteral("无法写入文件：") + path;
}

// What QPrinter(QPrinter::HighResolution) gives a PDF file.
constexpr int kPdfResolution = 1200;

}  // namespace

PrintTargetChooser setPrintTargetChooser(PrintTargetChooser chooser)
{
    // The old chooser is handed back so that a test can reinstall it when it ends.
    PrintTargetChooser previous = std::move(chooserSlot());
    chooserSlot() = std::move(chooser);
    return previous;
}

void setPreferredPrinter(const QString& printerName)
{
    preferredSlot() = printerName;
}

QString preferredPrinter()
{
    return preferredSlot();
}

QString printsFolder()
{
    return QDir(quorvelHome()).filePath(QStringLiteral("prints"));
}

QString newPdfPath(const QString& jobName)
{
    QDir folder(printsFolder());
    makeFolder(folder.path());
    const QString stem = jobName + QLatin1Char('-') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // The name is taken by creating the file, so that two jobs started in the same millisecond (the
    // tickets of a run are painted side by side) never get the same one.
    QString path = folder.filePath(stem + QStringLiteral(".pdf"));
    // Tries stem.pdf, then stem-2.pdf, stem-3.pdf and so on. NewOnly fails when the name exists,
    // so the loop moves on only while the file is there.
    for (int n = 2;; ++n) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile) || !file.exists())
            return path;  // taken, or the folder refuses files: the job will say so
        path = folder.filePath(QStringLiteral("%1-%2.pdf").arg(stem).arg(n));
    }
}

PrintTarget defaultPrintTarget(const QString& jobName)
{
    const QString preferred = preferredPrinter();
    // A preferred name counts only while the system still lists that printer; otherwise the choice
    // falls through as if it were empty.
    if (!preferred.isEmpty() && !QPrinterInfo::printerInfo(preferred).isNull())
        return PrintTarget{preferred, QString()};
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    if (!system.isNull())
        return PrintTarget{system.printerName(), QString()};
    return PrintTarget{QString(), newPdfPath(jobName)};
}

PrintTarget choosePrintTarget(const QString& jobName)
{
    // An empty std::function tests false, so an unset or cleared chooser gives the default choice.
    return chooserSlot() ? chooserSlot()(jobName) : defaultPrintTarget(jobName);
}

PrintJob::PrintJob(const QString& jobName, const QPageSize& pageSize, const QMarginsF& marginsMm,
                   QPageLayout::Orientation orientation)
    : jobName_(jobName), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    printer_->setDocName(jobName);
    // Full-page mode puts the painter's origin at the paper's corner, so drawing is not shifted by
    // the layout's margins.
    printer_->setFullPage(true);
    printer_->setPageLayout(QPageLayout(pageSize, orientation, marginsMm, QPageLayout::Millimeter));
}

PrintJob::~PrintJob()
{
    // Ends a job that was begun but not finished, so that the painter lets go of the printer.
    if (painter_ && painter_->isActive())
        painter_->end();
}

bool PrintJob::begin()
{
    return begin(choosePrintTarget(jobName_));
}

bool PrintJob::begin(const PrintTarget& target)
{
    target_ = target;
    if (target_.isPdf()) {
        // The file is created or emptied and made private here, and it is closed when this QFile
        // leaves scope; the printer then writes to the same path.
        QFile file(target_.pdfPath);
        if (!openPrivateFile(file)) {
            error_ = unwritableText(target_.pdfPath);
            return false;
        }
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(target_.pdfPath);
    } else {
        printer_->setOutputFormat(QPrinter::NativeFormat);
        printer_->setPrinterName(target_.printerName);
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        error_ = target_.isPdf() ? unwritableText(target_.pdfPath)
                                 : QStringLiteral("无法打开打印机：") + target_.printerName;
        return false;
    }
    return true;
}

bool PrintJob::newPage()
{
    // Also fails when begin() did not succeed or when finish() has already ended the painter.
    if (!painter_ || !painter_->isActive() || !printer_->newPage()) {
        error_ = QStringLiteral("打印失败：") + jobName_;
        return false;
    }
    return true;
}

bool PrintJob::finish()
{
    // Nothing to finish, and error_ is left as begin() set it.
    if (!painter_ || !painter_->isActive())
        return false;
    // end() hands the pages over. A printer left in the error state counts as a failure even when
    // end() succeeded.
    if (!painter_->end() || printer_->printerState() == QPrinter::Error) {
        error_ = QStringLiteral("打印失败：") + jobName_;
        return false;
    }
    return true;
}

bool writePdfPage(const QString& path, const QString& docName, const QPageLayout& layout,
                  const std::function<void(QPainter&)>& paint, QString* error)
{
    // Opens the file private, paints at 1200 dpi in full-page mode, ends, flushes, then checks the
    // file's error. paint runs only when the painter opens.
    QFile file(path);
    bool ok = openPrivateFile(file);
    if (ok) {
        QPdfWriter writer(&file);
        writer.setTitle(docName);
        writer.setResolution(kPdfResolution);
        QPageLayout full = layout;
        full.setMode(QPageLayout::FullPageMode);
        writer.setPageLayout(full);
        QPainter painter;
        ok = painter.begin(&writer);
        if (ok) {
            paint(painter);
            ok = painter.end();
        }
        // A short write (a full disk) shows only on the file.
        ok = ok && file.flush() && file.error() == QFileDevice::NoError;
        file.close();
        if (!ok)
            file.remove();  // half a ticket is no ticket
    }
    // The error text is written only when the caller passed a place for it.
    if (!ok && error)
        *error = unwritableText(path);
    return ok;
}

QPainter& PrintJob::painter()
{
    // Valid only after begin() has created the painter.
    return *painter_;
}

QPrinter& PrintJob::printer()
{
    return *printer_;
}

QString pdfNotice(const QString& where)
{
    // The path is shown with the platform's native separators.
    return QStringLiteral("没有找到打印机，打印内容已保存为PDF文件：") + QDir::toNativeSeparators(where);
}

void tellPdfWritten(const QString& where)
{
    Messages::info(QStringLiteral("提示"), pdfNotice(where));
}

}  // namespace quorvel::invoice

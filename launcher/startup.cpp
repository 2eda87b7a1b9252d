#include "startup.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <clocale>
#include <cstring>

namespace quorvel::launcher {

namespace {

// Strings of Qt's own that its Chinese translation lacks: the file dialog typed a folder "Folder".
struct Gap {
    const char* context;
    const char* source;
    const char* text;
};
constexpr Gap kGaps[] = {
    {"QAbstractFileIconProvider", "Folder", "文件夹"},
    {"QAbstractFileIconProvider", "Drive", "驱动器"},
    {"QAbstractFileIconProvider", "File", "文件"},
};

class ToolkitTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        if (!text.isEmpty() || !context || !source)
            return text;
        for (const Gap& gap : kGaps)
            if (std::strcmp(context, gap.context) == 0 && std::strcmp(source, gap.source) == 0)
                return QString::fromUtf8(gap.text);
        return text;
    }
};

class FileDialogColumns : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                for (QTreeView* view : dialog->findChildren<QTreeView*>()) {
                    // The name takes the width the others leave: every column in sight at once.
                    QHeaderView* header = view->header();
                    header->setStretchLastSection(false);
                    header->setSectionResizeMode(0, QHeaderView::Stretch);
                    for (int c = 1; c < header->count(); ++c)
                        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
                }
        return false;
    }
};

bool isCLocale(const QByteArray& name)
{
    return name.isEmpty() || name == "C" || name == "POSIX" || name.startsWith("C.");
}

}  // namespace

QTranslator* loadToolkitTranslations(QCoreApplication& app)
{
    auto* translator = new ToolkitTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

void fitFileDialogColumns(QCoreApplication& app)
{
    app.installEventFilter(new FileDialogColumns(&app));
}

ToolkitTimeLocale::ToolkitTimeLocale()
{
    // The C library takes the environment's locale first, as the application object would; a locale named
    // below that the system lacks then leaves it as it is.
    std::setlocale(LC_ALL, "");
    const QByteArray all = qgetenv("LC_ALL");
    const auto effective = [&](const char* category) {
        return !all.isEmpty() ? all : !qgetenv(category).isEmpty() ? qgetenv(category) : qgetenv("LANG");
    };
    // Dates, and the languages of the file types' names.
    const bool time = isCLocale(effective("LC_TIME"));
    const bool messages = isCLocale(effective("LC_MESSAGES"));
    if (!time && !messages)
        return;
    for (const char* name : {"LC_ALL", "LC_TIME", "LC_MESSAGES", "LANG"})
        saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    if (!all.isEmpty()) {
        // LC_ALL names every category: the others keep its locale through LANG.
        qunsetenv("LC_ALL");
        qputenv("LANG", all);
    }
    if (time)
        qputenv("LC_TIME", "zh_CN.UTF-8");
    if (messages)
        qputenv("LC_MESSAGES", "zh_CN.UTF-8");
}

void ToolkitTimeLocale::restoreEnvironment()
{
    for (const Variable& v : saved_) {
        if (v.set)
            qputenv(v.name, v.value);
        else
            qunsetenv(v.name);
    }
    saved_.clear();
}

}  // namespace quorvel::launcher

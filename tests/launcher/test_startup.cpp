#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>
#include <QPushButton>
#include <QTranslator>

#include "startup.h"

namespace {

// Qt's own texts come out Chinese after start-up whatever the desktop's locale: English before it (no
// translator), Chinese after it.
TEST(Startup, QtsOwnTextsSpeakChineseWhateverTheLocale)
{
    QDialogButtonBox before(QDialogButtonBox::Cancel);
    EXPECT_EQ(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

    QTranslator* chinese = quorvel::launcher::loadToolkitTranslations(*QCoreApplication::instance());
    ASSERT_NE(chinese, nullptr) << "Qt's translations are not installed";
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), QStringLiteral("打印预览"));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("打印"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("打开"));
    // A string Qt's own translation lacks: the file dialog typed a folder "Folder".
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));

    QCoreApplication::removeTranslator(chinese);
    delete chinese;
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), QStringLiteral("Print Preview"));
}

// Under a C locale the programs start with Chinese dates and file types for Qt, as Qt's file dialog shows
// them; the environment is put back for the programs started from them, the C library's locale left as the
// environment gave it, and a desktop's own locale is kept.
TEST(Startup, QtsDatesAndFileTypesChineseUnderTheCLocale)
{
    struct Case {
        const char* variable;
        const char* locale;
        const char* date;
        const char* language;
    };
    const Case cases[] = {
        {"LANG", "C.UTF-8", "2010/5/20 14:30", "zh-CN"},
        {"LC_ALL", "C.UTF-8", "2010/5/20 14:30", "zh-CN"},
        {"LANG", "C", "2010/5/20 14:30", "zh-CN"},
        {"LANG", "de_DE.UTF-8", "20.05.10 14:30", "de-DE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.locale);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_TIME", "LC_MESSAGES", "LANG", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QString::fromLatin1(c.variable), QString::fromLatin1(c.locale));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(QUORVEL_LOCALE_PROBE));
        ASSERT_TRUE(probe.waitForFinished(30000));
        const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n');
        ASSERT_EQ(lines.size(), 5) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines[0], QString::fromUtf8(c.date));
        EXPECT_EQ(lines[1], QStringLiteral("文件夹"));
        EXPECT_EQ(lines[2], QString::fromLatin1(c.language));
        const bool all = QByteArray(c.variable) == "LC_ALL";
        EXPECT_EQ(lines[3], QStringLiteral("%1|||%2").arg(all ? QString::fromLatin1(c.locale) : QString(),
                                                          all ? QString() : QString::fromLatin1(c.locale)));
        if (QByteArray(c.locale).startsWith("C.")) {
            EXPECT_EQ(lines[4], QString::fromLatin1(c.locale));
        }
    }
}

// The type and date columns of Qt's file dialog as wide as their texts, every column in sight at once.
TEST(Startup, FileDialogShowsItsColumnsWhole)
{
    quorvel::launcher::fitFileDialogColumns(*QCoreApplication::instance());
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("目录")));
    QFile file(dir.filePath(QStringLiteral("二〇一〇年五月份的抄表水费统计列表.xlsx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFileDialog dialog(nullptr, QStringLiteral("Save file"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(600, 400);
    dialog.show();
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QElapsedTimer clock;
    clock.start();
    while (model->rowCount(model->index(dir.path())) < 2 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    QTreeView* view = nullptr;
    for (QTreeView* v : dialog.findChildren<QTreeView*>())
        if (v->isVisible())
            view = v;
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(view->rootIndex()), 2);
    const QHeaderView* header = view->header();
    int width = 0;
    for (int c = 0; c < header->count(); ++c) {
        width += header->sectionSize(c);
        if (c == 0)
            continue;
        SCOPED_TRACE(header->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        EXPECT_GE(header->sectionSize(c), static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c));
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
    }
    EXPECT_LE(width, view->viewport()->width());
}

}  // namespace

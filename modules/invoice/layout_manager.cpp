#include "layout_manager.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <optional>

#include "invoice_layout.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"

namespace quorvel::invoice {

namespace {

// A group box around one control.
QGroupBox* group(QWidget* parent, const QString& title, QWidget* control)
{
    auto* box = new QGroupBox(title, parent);
    control->setParent(box);
    (new QVBoxLayout(box))->addWidget(control);
    return box;
}

}  // namespace

LayoutManager::LayoutManager(std::function<Connection*()> connection, const QString& panelName,
                             const QString& deleteName, QWidget* parent)
    : QGroupBox(parent), connection_(std::move(connection))
{
    setObjectName(panelName);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    sListBox_D = new QListWidget(this);
    sListBox_D->setObjectName(QStringLiteral("sListBox_D"));
    sMemo_D = new QPlainTextEdit(this);
    sMemo_D->setObjectName(QStringLiteral("sMemo_D"));
    sMemo_D->setReadOnly(true);
    deleteButton = new QPushButton(QStringLiteral("删除票样"), this);
    deleteButton->setObjectName(deleteName);
    deleteButton->setAutoDefault(false);
    left->addWidget(group(this, QStringLiteral("票样名称"), sListBox_D), 1);
    left->addWidget(group(this, QStringLiteral("票样格式"), sMemo_D));
    left->addWidget(group(this, QStringLiteral("票样管理"), deleteButton));
    layout->addLayout(left);
    sPanel_D4 = new QWidget(this);
    sPanel_D4->setObjectName(QStringLiteral("sPanel_D4"));
    layout->addWidget(sPanel_D4, 1);
    Img_D = new QLabel(sPanel_D4);
    Img_D->setObjectName(QStringLiteral("Img_D"));
    Img_D->setScaledContents(true);
    // The click covers an entry that is current already but not shown (its load failed).
    connect(sListBox_D, &QListWidget::itemClicked, this, &LayoutManager::showCurrentLayout);
    connect(sListBox_D, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            showCurrentLayout();
    });
    connect(deleteButton, &QPushButton::clicked, this, &LayoutManager::deleteShownLayout);
    hide();
}

bool LayoutManager::listLayouts()
{
    Connection* connection = connection_();
    if (!connection)
        return false;
    QStringList names;
    try {
        names = layoutNames(*connection);
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return false;
    }
    shownId_ = QVariant();
    shownName_.clear();
    shownItem_ = nullptr;
    {
        // Nothing is shown until the clerk picks an entry.
        const QSignalBlocker blocker(sListBox_D);
        sListBox_D->clear();
        sListBox_D->addItems(names);
        sListBox_D->setCurrentRow(-1);
    }
    sMemo_D->clear();
    return true;
}

void LayoutManager::showCurrentLayout()
{
    // The entry already shown (a click after the selection moved there) shows nothing new.
    QListWidgetItem* item = sListBox_D->currentItem();
    Connection* connection = connection_();
    if (!item || !connection || (item == shownItem_ && shownId_.isValid()))
        return;
    std::optional<InvoiceLayout> layout;
    try {
        layout = loadLayout(*connection, item->text());
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    sMemo_D->clear();
    const InvoiceLayout shown = layout.value_or(InvoiceLayout());
    sMemo_D->appendPlainText(QStringLiteral("票据名：") + shown.name);
    sMemo_D->appendPlainText(QStringLiteral("票据宽：") + (layout ? QString::number(shown.widthMm) : QString()));
    sMemo_D->appendPlainText(QStringLiteral("票据长：") + (layout ? QString::number(shown.lengthMm) : QString()));
    shownId_ = shown.id;
    shownName_ = shown.name;
    shownItem_ = item;
    Img_D->clear();
    const int height = static_cast<int>(shown.lengthMm * 3.3);
    const int width = static_cast<int>(shown.widthMm * 3.3);
    Img_D->setGeometry(sPanel_D4->width() / 2 - width / 2, sPanel_D4->height() / 2 - height / 2, width, height);
    QImage image;
    if (!image.loadFromData(shown.picture)) {
        Messages::error(QStringLiteral("JPEG error #53"));
        return;
    }
    Img_D->setPixmap(QPixmap::fromImage(image));
}

void LayoutManager::deleteShownLayout()
{
    // Nothing is deleted unless a layout was shown since the list was read.
    Connection* connection = connection_();
    if (!shownId_.isValid() || !connection)
        return;
    if (!Messages::ask(QStringLiteral("提示"), QStringLiteral("删除票据将不可能回复，你确实要删除吗？")))
        return;
    const Outcome out = deleteLayout(*connection, shownId_, shownName_);
    if (!out.done()) {
        out.show();
        return;
    }
    shownId_ = QVariant();
    shownName_.clear();
    {
        // Exactly the shown entry goes; no other layout is shown in its place.
        const QSignalBlocker blocker(sListBox_D);
        delete sListBox_D->takeItem(sListBox_D->row(shownItem_));
        sListBox_D->setCurrentRow(-1);
    }
    shownItem_ = nullptr;
    Img_D->clear();
}

}  // namespace quorvel::invoice

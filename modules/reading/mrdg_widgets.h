#pragma once
// Small builders and key helpers shared by the reading window's panels.
#include <QBoxLayout>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <initializer_list>

#include "quorvel/messages.h"
#include "quorvel/texts.h"
#include "string_grid.h"

namespace quorvel::reading::ui {

inline QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A panel's tool bar: the buttons in a row on top of the panel's layout.
inline void toolBar(QBoxLayout* layout, std::initializer_list<QPushButton*> buttons) {
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : buttons) bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);
}

inline const QString kNotLoggedIn = QStringLiteral("你还没有登陆，请先登陆！");
inline const QString kHint = QStringLiteral("提示");
inline const QString kNoRight = QStringLiteral("你没有该功能的操作权限!");
inline const QString kNoConditions = QStringLiteral("你还没有设置录入数据的条件,请设置!");
inline const QString kChoosePlan = QStringLiteral("选择计划");

inline bool isDigitKey(const QString& text) {
    return text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}
inline bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Digits, backspace and Escape edit the cell; the caller has decided that the cell takes keys.
inline bool editCell(StringGrid* grid, int key, const QString& text) {
    if (key == Qt::Key_Escape) return grid->cancelEdit();
    if (key == Qt::Key_Backspace) {
        grid->backspace();
        return true;
    }
    if (isDigitKey(text)) {
        grid->typeText(text);
        return true;
    }
    return false;
}

// A whole number from a grid cell; the failure reads like the original's conversion error.
inline bool wholeNumber(const QString& text, long long* value) {
    bool ok = false;
    *value = text.toLongLong(&ok);
    if (!ok) Messages::error(quorvel::notIntegerText(text));
    return ok;
}

}  // namespace quorvel::reading::ui

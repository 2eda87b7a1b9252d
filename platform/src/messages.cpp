#include "quorvel/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace quorvel {

namespace {

class BoxSink : public MessageSink {
public:
    MsgAnswer show(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons) override {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            // No desktop (command-line tools): the message goes to the error stream.
            std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
            return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
        }
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(caption);
        box.setText(text);
        switch (icon) {
            case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
            case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
            case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
            case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        }
        if (buttons == MsgButtons::Ok) {
            box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            run(box);
            return MsgAnswer::Ok;
        }
        QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        box.setDefaultButton(buttons == MsgButtons::YesNoDefaultNo ? no : yes);
        box.setEscapeButton(no);
        run(box);
        return box.clickedButton() == yes ? MsgAnswer::Yes : MsgAnswer::No;
    }

private:
    // The keyboard goes back to the window the box was raised over. A window manager usually does that when
    // the box closes, but not always: on a busy desktop the focus can fall to no window at all, and the
    // clerk's next keys go nowhere.
    static void run(QMessageBox& box) {
        box.exec();
        if (QWidget* owner = box.parentWidget(); owner && owner->isVisible())
            owner->activateWindow();
    }
};

BoxSink& boxSink() {
    static BoxSink sink;
    return sink;
}

MessageSink* current = nullptr;

}  // namespace

namespace Messages {

MessageSink* setSink(MessageSink* sink) {
    MessageSink* previous = current;
    current = sink;
    return previous;
}

MessageSink* sink() { return current ? current : &boxSink(); }

MsgAnswer show(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons) {
    return sink()->show(caption, text, icon, buttons);
}

void info(const QString& caption, const QString& text) { show(caption, text, MsgIcon::Information, MsgButtons::Ok); }

void plain(const QString& caption, const QString& text) { show(caption, text, MsgIcon::None, MsgButtons::Ok); }

bool ask(const QString& caption, const QString& text, MsgIcon icon) {
    return show(caption, text, icon, MsgButtons::YesNo) == MsgAnswer::Yes;
}

bool askDefaultNo(const QString& caption, const QString& text, MsgIcon icon) {
    return show(caption, text, icon, MsgButtons::YesNoDefaultNo) == MsgAnswer::Yes;
}

void error(const QString& text) { show(QString::fromLatin1(kErrorCaption), text, MsgIcon::Error, MsgButtons::Ok); }

}  // namespace Messages
}  // namespace quorvel

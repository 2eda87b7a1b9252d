#pragma once
#include <QString>

#include "quorvel/messages.h"

namespace quorvel::reading {

// What a business step did and what the window tells the user.
struct Outcome {
    bool written = false;  // the step's transaction committed
    QString caption = QStringLiteral("提示");
    QString message;  // shown with `icon` when not empty
    MsgIcon icon = MsgIcon::Information;
    QString error;  // a database or conversion failure, shown in the error box

    static Outcome refused(const QString& text) {
        Outcome o;
        o.message = text;
        return o;
    }
    static Outcome failed(const QString& text) {
        Outcome o;
        o.error = text;
        return o;
    }
    // Shows the message or the error box.
    void show() const {
        if (!error.isEmpty()) Messages::error(error);
        else if (!message.isEmpty()) Messages::show(caption, message, icon);
    }
};

}  // namespace quorvel::reading

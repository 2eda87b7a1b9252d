#pragma once
// What a business step of the master-meter window tells the user once it has run.
#include <QString>

#include "quorvel/messages.h"

namespace quorvel::mstm {

struct Outcome {
    enum class Kind {
        Done,     // written (or nothing to write); `text` is the message to show, if any
        Refused,  // a check stopped the step before anything was written
        Failed,   // the database or a conversion failed; nothing stays written; `text` goes to the error box
    };
    Kind kind = Kind::Done;
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::Information;
    int rows = 0;  // voucher rows the step wrote

    bool done() const { return kind == Kind::Done; }
    bool refused() const { return kind == Kind::Refused; }
    void show() const
    {
        if (kind == Kind::Failed)
            Messages::error(text);
        else if (!text.isEmpty())
            Messages::show(caption, text, icon);
    }

    static Outcome ok(int rows = 0)
    {
        Outcome o;
        o.rows = rows;
        return o;
    }
    static Outcome refusal(const QString& caption, const QString& text, MsgIcon icon = MsgIcon::Information)
    {
        return {Kind::Refused, caption, text, icon, 0};
    }
    static Outcome failed(const QString& text) { return {Kind::Failed, QString(), text, MsgIcon::Error, 0}; }
};

}  // namespace quorvel::mstm

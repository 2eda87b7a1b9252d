#pragma once
// What a business step of the finance window tells the user once it has run.
#include <QString>

#include "quorvel/messages.h"

namespace quorvel::finance {

struct Outcome {
    enum class Kind {
        Done,     // written; `text` is the success message (may be empty)
        Refused,  // a check stopped the step before anything was written
        Failed,   // the database or a conversion failed; nothing stays written; `text` goes to the error box
    };
    Kind kind = Kind::Done;
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::None;

    bool done() const { return kind == Kind::Done; }
    // Shows the message, if any: the error box for a failure.
    void show() const
    {
        if (kind == Kind::Failed)
            Messages::error(text);
        else if (!text.isEmpty())
            Messages::show(caption, text, icon);
    }

    static Outcome doneWith(const QString& caption, const QString& text, MsgIcon icon = MsgIcon::None)
    {
        return {Kind::Done, caption, text, icon};
    }
    static Outcome refused(const QString& caption, const QString& text, MsgIcon icon = MsgIcon::None)
    {
        return {Kind::Refused, caption, text, icon};
    }
    static Outcome failed(const QString& text) { return {Kind::Failed, QString(), text, MsgIcon::Error}; }
};

}  // namespace quorvel::finance

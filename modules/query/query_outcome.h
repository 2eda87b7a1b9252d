#pragma once
// What a query step tells the user: nothing, a refusal box, or the framework's error box.
#include <QString>

#include "quorvel/messages.h"

namespace quorvel::query {

struct Outcome {
    enum class Kind { Done, Refused, Failed };
    Kind kind = Kind::Done;
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::None;

    bool done() const { return kind == Kind::Done; }
    void show() const
    {
        if (kind == Kind::Failed)
            Messages::error(text);
        else if (!text.isEmpty())
            Messages::show(caption, text, icon);
    }
    static Outcome refused(const QString& caption, const QString& text, MsgIcon icon = MsgIcon::None)
    {
        return {Kind::Refused, caption, text, icon};
    }
    static Outcome failed(const QString& text) { return {Kind::Failed, QString(), text, MsgIcon::Error}; }
};

inline const QString kTip = QStringLiteral("提示");

}  // namespace quorvel::query

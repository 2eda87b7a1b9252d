#pragma once
// What a business step tells the user once it has run, and the refusal that stops a step inside its
// transaction. Shared by the module libraries and the counter program.
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

#include "quorvel/connection.h"
#include "quorvel/messages.h"

namespace quorvel {

struct Outcome {
    enum class Kind {
        Done,     // written (or nothing to write); `text` is the message to show, if any
        Refused,  // a check stopped the step before anything was written
        Failed,   // the database or a conversion failed; nothing stays written; `text` goes to the error box
    };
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

    static Outcome ok() { return {}; }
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

// A check that fails inside a transaction: thrown, it rolls the step back and becomes its outcome.
struct Refusal : std::runtime_error {
    explicit Refusal(Outcome o, int t = 0) : std::runtime_error("refused"), outcome(std::move(o)), tag(t) {}
    Outcome outcome;
    int tag;
};

// Runs one step. Returns the refusal thrown inside it, the failure, or Done.
inline Outcome runRefusable(Connection& connection, const std::function<void(Step&)>& body, int* tag = nullptr)
{
    std::optional<Refusal> refusal;
    QString error;
    const bool ok = connection.runStep(
        [&](Step& step) {
            try {
                body(step);
            } catch (const Refusal& r) {
                refusal = r;
                throw;
            }
        },
        &error);
    if (refusal) {
        if (tag)
            *tag = refusal->tag;
        return refusal->outcome;
    }
    return ok ? Outcome::ok() : Outcome::failed(error);
}

}  // namespace quorvel

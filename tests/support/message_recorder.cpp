#include "message_recorder.h"

#include <QStringList>

namespace quorvel::test {

MessageRecorder::MessageRecorder() : previous_(Messages::setSink(this)) {}

MessageRecorder::~MessageRecorder() { Messages::setSink(previous_); }

MsgAnswer MessageRecorder::show(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons) {
    messages.push_back({caption, text, icon, buttons});
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    // Unscripted, a question whose default is "否" gets it, as Enter would.
    bool yes = buttons == MsgButtons::YesNoDefaultNo ? false : defaultAnswer;
    if (!answers.empty()) {
        yes = answers.front();
        answers.pop_front();
    }
    return yes ? MsgAnswer::Yes : MsgAnswer::No;
}

bool MessageRecorder::has(const QString& text) const {
    for (const RecordedMessage& m : messages)
        if (m.text == text) return true;
    return false;
}

QStringList MessageRecorder::texts() const {
    QStringList out;
    for (const RecordedMessage& m : messages) out << m.text;
    return out;
}

}  // namespace quorvel::test

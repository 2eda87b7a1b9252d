#pragma once
#include <QString>
#include <deque>
#include <vector>

#include "quorvel/messages.h"

namespace quorvel::test {

struct RecordedMessage {
    QString caption;
    QString text;
    MsgIcon icon;
    MsgButtons buttons;
};

// Installs itself as the message sink for its lifetime; keeps every message and answers questions from
// a script (then `defaultAnswer`, or "否" for a question whose default button it is).
class MessageRecorder : public MessageSink {
public:
    MessageRecorder();
    ~MessageRecorder() override;

    MsgAnswer show(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons) override;

    void answerNext(bool yes) { answers.push_back(yes); }
    const RecordedMessage& last() const { return messages.back(); }
    bool empty() const { return messages.empty(); }
    // True when some recorded message has exactly this text.
    bool has(const QString& text) const;
    QStringList texts() const;
    void clear() { messages.clear(); }

    std::vector<RecordedMessage> messages;
    std::deque<bool> answers;
    bool defaultAnswer = true;

private:
    MessageSink* previous_ = nullptr;
};

}  // namespace quorvel::test

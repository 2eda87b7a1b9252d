#pragma once
#include <QString>

#include "quorvel/export.h"

namespace quorvel {

enum class MsgIcon { Information, None, Error, Warning };
// YesNoDefaultNo: the same buttons, "否" taking Enter, for a question whose "是" must be chosen.
enum class MsgButtons { Ok, YesNo, YesNoDefaultNo };
enum class MsgAnswer { Ok, Yes, No };

// Where message boxes go. The programs install the box sink (QMessageBox, buttons "确定", "是", "否");
// tests install a recorder.
class QUORVEL_API MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual MsgAnswer show(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons) = 0;
};

namespace Messages {
// Installs a sink and returns the previous one (nullptr: the default box sink).
QUORVEL_API MessageSink* setSink(MessageSink* sink);
QUORVEL_API MessageSink* sink();

QUORVEL_API MsgAnswer show(const QString& caption, const QString& text, MsgIcon icon = MsgIcon::Information,
                           MsgButtons buttons = MsgButtons::Ok);
// OK box with the information icon.
QUORVEL_API void info(const QString& caption, const QString& text);
// OK box without icon.
QUORVEL_API void plain(const QString& caption, const QString& text);
// Yes/no box; true when the answer is yes. The original's questions carry no icon.
QUORVEL_API bool ask(const QString& caption, const QString& text, MsgIcon icon = MsgIcon::None);
// The same with "否" the default button: Enter answers no.
QUORVEL_API bool askDefaultNo(const QString& caption, const QString& text, MsgIcon icon = MsgIcon::None);
// The framework's error box for database and other unexpected failures: caption "QuorvelV2010".
QUORVEL_API void error(const QString& text);

inline constexpr const char* kErrorCaption = "QuorvelV2010";
}  // namespace Messages

}  // namespace quorvel

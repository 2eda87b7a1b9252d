#pragma once
// The console's login state and database steps, without widgets.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "quorvel/catalogue.h"
#include "quorvel/outcome.h"
#include "quorvel/passwords.h"

namespace quorvel {
class Connection;
}

namespace quorvel::launcher {

inline constexpr const char* kLoginCaption = "用户登录提示";
inline constexpr const char* kConnectFailure = "请检查网络连接收否正确，或者你输入服务器地址是否正确";

// Who is logged in at the console. A user counts as logged in while the connection is open and the
// name is not empty.
struct LoginState {
    QString OperatorName;
    QString EmployeeNo;
    QString WorkArea;

    bool loggedIn(const Connection& connection) const;
    // Ends the login; the work area stays, as the original keeps it.
    void endLogin();
};

// The sizes of sysfilename's two columns as the central database is created, for the dialog's boxes
// (the step itself checks against the catalogue).
inline constexpr int kPlantCaptionSize = 50;
inline constexpr int kPlantNameSize = 64;

// Connects to the central database, inserts the plant and closes the connection again. Refused, naming
// the field, when a text is longer than its column, and naming the database when another row holds the
// caption; failed when the connection or the insert fails.
Outcome addPlant(Connection& connection, const QString& centralCatalogue, const QString& caption,
                 const QString& databaseName);

struct EmployeeRow {
    QVariant id;
    QString number;
    QString name;
    QString storedPassword;
};
// The first row with this number in insertion order. Throws DbError.
std::optional<EmployeeRow> findEmployee(Connection& connection, const QString& number);

// The console's comparison: both sides trimmed. A plain-text match stores the hash in its place.
PasswordCheck verifyConsolePassword(Connection& connection, const EmployeeRow& row, const QString& typed);

// Stores the new password (hashed) for every row of the employee number. Done, saying so, only when a row
// was changed; refused in words, the stored password kept, when the hash cannot be made or no row holds the
// number any more; failed when the connection is closed or the statement fails.
Outcome changePassword(Connection& connection, const QString& employeeNo, const QString& newPassword);

}  // namespace quorvel::launcher

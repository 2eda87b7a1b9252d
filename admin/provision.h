#pragma once
#include <QString>
#include <optional>

#include "quorvel/connection.h"
#include "schema.h"

namespace quorvel::admin {

// Creates an empty database named params.catalogue: a file in the embedded folder (the folder is created
// when missing) or a database on the server. Fails when it exists already.
bool createEmptyDatabase(const ConnectionParams& params, QString* error);
bool databaseExists(const ConnectionParams& params);
// Removes a database (tests and failed set-ups).
bool dropDatabase(const ConnectionParams& params, QString* error);

// Creates the database named params.catalogue and every permanent central table in it.
bool createCentralDatabase(const ConnectionParams& params, QString* error);
// Creates the database named params.catalogue with every permanent plant table and its seed rows, at the
// given schema version (an earlier one for tests of older plants).
bool createPlantDatabase(const ConnectionParams& params, QString* error, int version = schema::currentVersion());
// The database that holds `caption` in the catalogue of the central database named by central.catalogue:
// empty when none does, nothing when the catalogue cannot be read (`error` says why).
std::optional<QString> captionHolder(const ConnectionParams& central, const QString& caption, QString* error);
// Adds a plant to the catalogue of the central database named by params.catalogue; refused (false, the
// words in `error`) when another row holds the caption.
bool addPlantToCatalogue(const ConnectionParams& central, const QString& caption, const QString& plantDb,
                         QString* error);

// Inserts an employee holding all nine rights, with the password stored as a hash; false, writing nothing,
// when the hash cannot be made.
bool addAdministrator(Connection& plant, const QString& number, const QString& name, const QString& password,
                      QString* error);
// Sets the stored password hash of every employee with this number; false when there is none or the hash
// cannot be made (the stored password stays).
bool setEmployeePassword(Connection& plant, const QString& number, const QString& password, QString* error);

// A random password for a new administrator.
QString generatePassword();

}  // namespace quorvel::admin

#pragma once
// The plant catalogue of the central database (sysfilename): a caption names one plant database.
#include <QString>
#include <vector>

#include "quorvel/export.h"

namespace quorvel {

class Connection;
class Step;

struct Plant {
    QString caption;   // sjk_Caption
    QString database;  // sjk_Name
};

// The catalogue ordered by caption, one entry per row (a caption an older catalogue holds twice comes
// twice, each entry with its own database). Throws DbError.
QUORVEL_API std::vector<Plant> readCatalogue(Connection& connection);

// Reconnects the same connection to the plant's database (settings read again). An embedded database is a
// file, so only a plain name may name one.
QUORVEL_API bool connectPlant(Connection& connection, const Plant& plant, QString* error = nullptr);

// Inside a step on the central database: adds the plant, or refuses the step (a Refusal, caption "提示")
// naming the database that already holds the caption. No other desk adds one in between.
QUORVEL_API void insertPlant(Step& step, const Plant& plant);

}  // namespace quorvel

#pragma once
#include <QString>
#include <QtGlobal>

namespace quorvel {
class Connection;
}

namespace quorvel::demo {

struct DemoOptions {
    int customers = 200;
    int masterMeters = 0;  // 0: about one per 400 customers, at least 2
    quint32 seed = 1;      // the same seed gives the same register
};

// Fills an empty plant database with a plausible register for trying the system: water-use types with
// prices, meter models, capacity fees, meter readers, master meters, customers in books with their meters
// and carried readings, and an invoice stock. One transaction; refuses a plant that already has customers.
bool fillDemoPlant(Connection& connection, const DemoOptions& options, QString* error = nullptr);

}  // namespace quorvel::demo

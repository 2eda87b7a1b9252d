#pragma once
// The benchmark's plant (bench_plant.cpp): the demo plant with years of archived relocation and suspension
// orders and up to ten other open plans over copied districts, as the timed steps of the table find it.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "quorvel/connection.h"

// The filled plant: its master meters by number, and how long the demo fill took.
struct BenchPlant {
    QStringList masters;
    double fillMs = 0;
};

// Creates the plant database of `params`, opens `conn` on it and fills it with `customers` customers. On
// PostgreSQL (`server`) the tables' statistics are brought up to date. False with `error` set when a step fails.
bool fillBenchPlant(quorvel::Connection& conn, const quorvel::ConnectionParams& params, bool server, int customers,
                    BenchPlant* plant, QString* error);
// The first column of every row `sql` selects.
QStringList benchColumn(quorvel::Connection& c, const QString& sql, const QVariantList& params = {});

#pragma once
// The search lines of the benchmark table (bench_searches.cpp).
#include <QString>
#include <QStringList>

#include "quorvel/connection.h"

// Prints the list_open_search lines; each search is opened by `program --searches ...`.
void benchSearches(const QString& program, const quorvel::ConnectionParams& params);
// The child's side of it: `args` from "--searches" on.
int runSearchChild(const QStringList& args);

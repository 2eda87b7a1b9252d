#pragma once
// The list lines of the benchmark table (bench_lists.cpp).
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include "quorvel/connection.h"

// Prints the list_open lines and the memory line; each list is opened by `program --lists ...`.
void benchLists(const QString& program, const quorvel::ConnectionParams& params, const QString& plan);
// Prints the list_reopen lines: the lists reopened far down after a write, on `connection`.
void benchListReopen(quorvel::Connection& connection, const QString& plan);
// Runs `program` with `args` and returns the words it printed; a failing child ends the bench.
QStringList benchChild(const QString& program, const QStringList& args);
// One line of the table: <op> <ours_ms> <raw_ms> <ratio>.
void printLine(const QString& op, double ours, double raw);
// Milliseconds since `t` started.
double benchMs(const QElapsedTimer& t);
// Ends the bench with `what` on standard error, naming the `part` that failed.
[[noreturn]] void benchFail(const QString& part, const QString& what);
// The child's side of it: `args` from "--lists" on.
int runListChild(const QStringList& args);

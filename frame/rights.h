#pragma once
// The test of an employee's right inside the step that writes under it: the panel's test at its opening
// does not hold for a later click, as the employee on the window or his rights may have changed since.
#include <QString>

#include "module_window.h"

namespace quorvel {

class Step;

// The column of A_职工信息 that holds `right`.
QString rightColumn(Right right);

// Whether the employee with this number (the first row in insertion order, as every login reads it) holds
// `right` as stored now. On the server his row stays as read until the step ends, so a change of his rights
// meanwhile waits for the write, or the write for it.
bool employeeHoldsRight(Step& step, const QString& employeeNo, Right right);

}  // namespace quorvel

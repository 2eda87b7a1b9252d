#pragma once
// What a business step of this module tells the user once it has run: the invoice module's outcome.
#include "invm_outcome.h"

namespace quorvel::business {

using Outcome = quorvel::invoice::Outcome;
using Refusal = quorvel::invoice::Refusal;
using quorvel::invoice::runRefusable;

}  // namespace quorvel::business

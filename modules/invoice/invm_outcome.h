#pragma once
#include "quorvel/outcome.h"

namespace quorvel::invoice {

using quorvel::Outcome;
using quorvel::Refusal;
using quorvel::runRefusable;

}  // namespace quorvel::invoice

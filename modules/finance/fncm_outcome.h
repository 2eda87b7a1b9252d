#pragma once
#include "quorvel/outcome.h"

namespace quorvel::finance {

using quorvel::Outcome;

}  // namespace quorvel::finance

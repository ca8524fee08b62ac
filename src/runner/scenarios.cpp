#include "runner/scenarios.h"

namespace ewt {

// One line per family, in the order of the switch chain's families.
void add_all_scenarios() {}

}  // namespace ewt

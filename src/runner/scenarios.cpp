#include "runner/scenarios.h"

#include "runner/scenarios_path.h"

namespace ewt {

// One line per family, in the order of the switch chain's families.
void add_all_scenarios() {
  add_path_scenarios();
}

}  // namespace ewt

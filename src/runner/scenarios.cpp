/*
 * Brings the scenario families together in one call, in which each family's add function registers
 * its own switches; a new family needs its header and its call here.
 */
#include "runner/scenarios.h"

#include "runner/scenario_kit.h"
#include "runner/scenarios_campaign.h"
#include "runner/scenarios_motion.h"
#include "runner/scenarios_net.h"
#include "runner/scenarios_input.h"
#include "runner/scenarios_interface.h"
#include "runner/scenarios_path.h"
#include "runner/scenarios_pictures.h"
#include "runner/scenarios_shots.h"
#include "runner/scenarios_tutorial.h"

namespace ewt {

// One line per family, in the order of the switch chain's families.
void add_all_scenarios() {
  add_campaign_scenarios();
  add_picture_scenarios();
  // This call and the next two are declared in scenario_kit.h, the header these families share.
  add_village_scenarios();
  add_combat_scenarios();
  add_balance_scenarios();
  add_motion_scenarios();
  add_shots_scenarios();
  add_input_scenarios();
  add_path_scenarios();
  add_interface_scenarios();
  add_net_scenarios();
  add_tutorial_scenarios();
}

}  // namespace ewt

#pragma once
// What the HUD frame asks of the input layer: the selection's signals, the
// quick picks, the control groups, the battle orders and the Attack
// button's aim. Controls serves it through ControlsLink (hud_controls_link.h);
// tests hand the HUD a fake.
#include "core/geometry.h"
#include "core/signal.h"

namespace ewt {

class HudControls {
 public:
  virtual ~HudControls() = default;
  virtual Signal<>& selection_changed() = 0;
  virtual Signal<>& group_changed() = 0;
  // Input is taken (no cut-scene or dialogue holds it).
  virtual bool enabled() const = 0;
  // Some own soldier is selected.
  virtual bool army_selected() const = 0;
  virtual void clear_selection() = 0;
  // Living members of control group n (1..3).
  virtual int group_size(int n) const = 0;
  virtual void select_group(int n) = 0;
  virtual void save_group(int n) = 0;
  virtual void select_idle_pawn() = 0;
  virtual void select_army() = 0;
  virtual void select_builder() = 0;
  virtual bool box_mode() const = 0;
  virtual void set_box_mode(bool on) = 0;
  virtual void hold() = 0;
  virtual void retreat() = 0;
  virtual void attack_nearest() = 0;
  virtual void update_aim(Vec2 drag) = 0;
  virtual void end_aim() = 0;
  virtual bool aiming() const = 0;
  // Drops an aim in progress without giving any order.
  virtual void cancel_aim() = 0;
};

}  // namespace ewt

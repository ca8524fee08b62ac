/*
 * Declares the adapter through which code written against HudControls drives a Controls object. A
 * forward declaration is enough here because the class holds just a reference; the member accesses
 * are in the .cpp.
 */
#pragma once
// Serves the HUD's questions (HudControls) from the real input layer.
#include "ui/hud_controls.h"

namespace ewt {

class Controls;

class HudControlsLink final : public HudControls {
 public:
  // The link does not own Controls, which must outlive it.
  explicit HudControlsLink(Controls& controls) : c_(controls) {}
  // Hands out Controls' own signal by reference, so listeners connect to Controls itself and not
  // to a relay.
  Signal<>& selection_changed() override;
  Signal<>& group_changed() override;
  bool enabled() const override;
  bool army_selected() const override;
  void clear_selection() override;
  int group_size(int n) const override;
  void select_group(int n) override;
  void save_group(int n) override;
  void select_idle_pawn() override;
  void select_army() override;
  void select_builder() override;
  bool box_mode() const override;
  void set_box_mode(bool on) override;
  void hold() override;
  void retreat() override;
  void attack_nearest() override;
  void update_aim(Vec2 drag) override;
  void end_aim() override;
  bool aiming() const override;
  void cancel_aim() override;

 private:
  Controls& c_;
};

}  // namespace ewt

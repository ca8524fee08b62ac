/*
 * Ties the selection panel, the army chip and the powers column to the HUD frame. Each build()
 * makes its widgets in the given slot and leaves references to them in the Hud. The panel and the
 * chip look up the match's Controls once, in build(), and turn them into a fresh SelectionView on
 * each refresh. Presses on the panel travel the other way, through a PanelControls link. Until
 * build() has run, refresh() and frame() return without doing anything.
 */
#include "ui/hud_selection_part.h"

#include <algorithm>

#include "sim/match.h"
#include "ui/controls.h"
#include "ui/hud.h"
#include "ui/ui.h"
#include "world/art.h"

namespace ewt {

namespace {

// Gives null both for a missing match and for controls of another type, so callers check the
// result before using it.
Controls* controls_of(const Hud& hud) {
  return hud.game != nullptr ? dynamic_cast<Controls*>(hud.game->controls.get()) : nullptr;
}

// A panel without an input layer (a test's HUD) presses into nothing.
struct NoControls : PanelControls {
  void try_place_at_ghost() override {}
  void turn_ghost() override {}
  void cancel_place() override {}
  void start_place(const std::string&) override {}
  void start_move(EntityId) override {}
  void hold() override {}
  void retreat() override {}
  void set_rally_mode() override {}
  void clear_selection() override {}
};

bool army_selected(const Hud& hud) { return hud.controls != nullptr && hud.controls->army_selected(); }

}  // namespace

// ------------------------------------------------------------ selection panel

void SelectionPart::build(Hud& hud, gui::Widget& slot) {
  if (hud.game == nullptr) return;
  controls_ = controls_of(hud);
  if (controls_ != nullptr) link_ = std::make_unique<ControlsPanelLink>(*controls_);
  else link_ = std::make_unique<NoControls>();
  // The panel keeps a reference to the link, so the link has to exist first and must live as long
  // as the panel.
  panel_ = std::make_unique<SelectionPanel>(*hud.game, *link_);
  panel_->touch = hud.touch_ui;
  Hud* h = &hud;
  panel_->toast = [h](const std::string& text) { h->toast(text); };
  SelectionPanel* shown = panel_.get();
  // Reads build_tab at call time, so the frame gets the tab open at that moment. The raw pointer
  // is good only while this part keeps its panel.
  hud.build_tab_source = [shown] { return shown->build_tab; };
  gui::Panel& p = panel_->build(slot);
  hud.sel_panel = p.ref();
  if (panel_->actions) hud.actions = panel_->actions->ref();
}

void SelectionPart::refresh(Hud& hud, bool forced) {
  if (!panel_) return;
  // Has to come before panel_->refresh(), which compares the key to decide whether the buttons are
  // rebuilt.
  if (forced) panel_->force_rebuild();
  SelectionView v;
  if (controls_ != nullptr) v = selection_view(*controls_, hud.touch_ui, panel_->build_tab);
  panel_->refresh(v);
}

void SelectionPart::frame(Hud& hud, double /*dt*/) {
  if (!panel_) return;
  const gui::Widget* r = hud.root.get();
  if (r == nullptr) return;
  // With an army selected on touch, a root 1280 wide leaves 1280 - 96 - 300 = 884 units for the
  // panel; otherwise 1088.
  panel_->fit_row(r->rect.w, hud.touch_ui && army_selected(hud) ? 300.0 : SelectionPanel::SIDE_MARGIN);
}

// ------------------------------------------------------------------ army chip

void ArmyChipPart::build(Hud& hud, gui::Widget& slot) {
  controls_ = controls_of(hud);
  auto& chip = slot.make<gui::Panel>(Ui::wood(8.0, 0.0));
  chip.name = "army_chip";
  chip.visible = false;
  // Beside the three group buttons, below the resource bar.
  const gui::Widget* groups = hud.named("groups");
  // A groups widget at offset 10 with a minimum width of 180 puts the chip at x = 202.
  const double x = groups != nullptr ? groups->offset[0] + groups->minimum_size().x + 12.0 : 200.0;
  const double y = groups != nullptr ? groups->offset[1] : 72.0;
  Ui::pin(chip, 0, 0, x, y);
  auto& row = chip.make<gui::Box>(false, 8.0);
  auto label = Ui::label("", 20, Ui::CREAM, 4);
  label->size_v = gui::SHRINK_CENTER;
  army_label = label->ref<gui::Label>();
  row.add(std::move(label));
  auto close = std::make_unique<gui::Button>("");
  close->icon = Art::icon(9);
  close->icon_max_w = 28;
  close->min_size = Vec2(36, 36);
  close->tooltip = "Deselect";
  close->press_sound = "click";
  Controls* c = controls_;
  close->on_pressed = [c] {
    if (c != nullptr) c->set_selection({});
  };
  row.add(std::move(close));
  hud.army_chip = chip.ref();
}

void ArmyChipPart::refresh(Hud& hud, bool /*forced*/) {
  gui::Widget* chip = hud.army_chip.get();
  if (chip == nullptr || hud.game == nullptr) return;
  SelectionView v;
  if (controls_ != nullptr) v = selection_view(*controls_, hud.touch_ui, "village");
  const std::optional<std::string> text = army_chip_text(*hud.game, v);
  // No text means no chip: it is hidden and its label emptied.
  chip->visible = text.has_value();
  if (gui::Label* l = army_label.get()) l->text = text.value_or("");
}

// -------------------------------------------------------------- powers column

void PowersPart::build(Hud& hud, gui::Widget& slot) {
  if (hud.game == nullptr) return;
  column_ = std::make_unique<PowersColumn>(*hud.game);
  gui::Box& box = column_->build(slot);
  hud.powers_box = box.ref();
  for (auto& [key, ref] : column_->power_buttons) hud.power_buttons[key] = ref;
}

void PowersPart::frame(Hud& hud, double /*dt*/) {
  if (column_) column_->update(army_selected(hud), hud.force_powers);
}

}  // namespace ewt

/*
 * Turns the local player's honour and cooldowns into the look of the power buttons, and a press
 * into a command for the match. power_state() holds the rule; apply_power_state() copies its
 * result onto a button, and the handler made in build() asks it again before issuing anything.
 * build() has to run before update(), which works through the button references build() stored.
 */
#include "ui/powers_column.h"

#include <cmath>

#include "core/format.h"
#include "sim/command.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "platform/gui_panel.h"
#include "ui/ui.h"
#include "world/art.h"

namespace ewt {

namespace {

// A key other than "horn" gets the Heal All wording, here and in effect_text().
const char* short_name(const std::string& key) { return key == "horn" ? "War Horn" : "Heal All"; }

const char* effect_text(const std::string& key) {
  return key == "horn" ? "Soldiers +35% damage and speed for 12s" : "Heal all your units by half";
}

}  // namespace

const std::vector<std::string>& power_keys() {
  static const std::vector<std::string> keys{"horn", "mend"};
  return keys;
}

int power_cost(const std::string& key) {
  const PowerDef* row = Defs::power(key);
  return row != nullptr ? row->cost : 0;
}

std::string power_label(const std::string& key) { return strf("%s\n%d hon", short_name(key), power_cost(key)); }

std::string power_tooltip(const std::string& key) {
  const PowerDef* row = Defs::power(key);
  const std::string name = row != nullptr ? row->name : key;
  return strf("%s (%d Honour): %s. Each use makes the next wait longer: 30, 45, 55, then 60 s", name.c_str(),
              power_cost(key), effect_text(key));
}

std::string wheel_power_tooltip(const std::string& key) {
  const char* text = key == "horn" ? "War Horn: soldiers +35% damage and speed for 12 s" : "Heal All: every unit heals by half";
  return strf("%s (%d Honour). Each use makes the next wait longer: 30, 45, 55, then 60 s", text, power_cost(key));
}

PowerButtonState power_state(const Match& m, const std::string& key, bool touch) {
  PowerButtonState s;
  double cd = 0.0;
  int64_t honour = 0;
  // Without a local clan the honour stays 0, so a power that costs something is greyed.
  if (m.is_clan(Defs::LOCAL)) {
    const PlayerState& ps = m.players[static_cast<size_t>(Defs::LOCAL)];
    // A missing or non-finite cooldown counts as ready.
    if (auto it = ps.cooldowns.find(key); it != ps.cooldowns.end() && std::isfinite(it->second)) cd = it->second;
    honour = ps.honour;
  }
  const int cost = power_cost(key);
  s.greyed = cd > 0.0 || honour < cost;
  if (cd > 0.0) {
    // Rounding up keeps the caption from reading "0s" while the power still cools: 0.2 shows as
    // "1s". The cap keeps the cast to int in range.
    s.caption = strf("%ds", static_cast<int>(std::ceil(std::min(cd, 1e6))));
  } else {
    s.caption = touch ? strf("%d", cost) : power_label(key);
  }
  return s;
}

Value power_command(const std::string& key) {
  Value v = Command::make("power", Defs::LOCAL);
  v.set("name", Value(key));
  return v;
}

void apply_power_state(gui::Button& b, const Match& m, const std::string& key, bool touch, bool visible) {
  const PowerButtonState s = power_state(m, key, touch);
  b.text = s.caption;
  b.disabled = s.greyed;
  b.visible = visible;
}

gui::Box& PowersColumn::build(gui::Widget& parent) {
  auto& box = parent.make<gui::Box>(true, 4.0);
  box.name = "powers_box";
  Ui::pin(box, 1.0, 1.0, -8.0, -8.0);
  auto& head = box.make<gui::Panel>(Ui::ribbon(2));
  head.size_h = gui::SHRINK_CENTER;
  head.tooltip = "Battle powers: paid with Honour, earned by defeating enemies";
  head.add(Ui::label("Powers", 20, Ui::CREAM, 4)).h_align = gui::Align::Center;
  for (const std::string& key : power_keys()) {
    auto b = Ui::icon_button(key == "horn" ? Art::horn_icon() : Art::mend_icon(), power_label(key));
    b->min_size = Vec2(96.0, 86.0);
    b->size_h = gui::SHRINK_CENTER;
    b->tooltip = power_tooltip(key);
    b->name = "power_" + key;
    Match* m = &game_;
    b->on_pressed = [m, key] {
      // The state is worked out afresh, since honour or the cooldown may have changed after the
      // last update(). The handler holds the match by pointer, so the match must outlive the
      // button.
      if (power_state(*m, key, false).greyed) return;
      m->issue_command(power_command(key));
    };
    // The reference has to be taken before the move below, which leaves b empty.
    power_buttons[key] = b->template ref<gui::Button>();
    box.add(std::move(b));
  }
  powers_box = box.template ref<gui::Box>();
  return box;
}

void PowersColumn::update(bool army_selected, bool force_powers) {
  const bool visible = powers_visible(army_selected, force_powers);
  for (auto& [key, ref] : power_buttons) {
    // A button that no longer exists gives null and is skipped.
    if (gui::Button* b = ref.get()) apply_power_state(*b, game_, key, false, visible);
  }
}

}  // namespace ewt

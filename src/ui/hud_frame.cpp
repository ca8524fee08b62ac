// The HUD's per-frame work: scale, live numbers, visibility of the battle
// buttons, fades, the periodic refresh, and drawing.
#include <algorithm>
#include <cmath>

#include "platform/canvas.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "ui/hud.h"
#include "ui/hud_attack_button.h"
#include "ui/hint_arrow.h"
#include "ui/hud_minimap_frame.h"
#include "ui/hud_text.h"
#include "ui/ui.h"

namespace ewt {

void Hud::refresh_groups() {
  for (auto& [n, ref] : group_buttons)
    if (gui::Button* b = ref.get()) b->text = HudText::group(n, controls ? controls->group_size(n) : 0);
}

void Hud::count_idle() {
  int n = 0;
  if (game) {
    for (auto [id, u] : game->units_by_id) {
      if (u && !u->dead && u->owner_id == Defs::LOCAL && u->is_pawn() && u->state == S::IDLE && u->job.empty()) ++n;
    }
  }
  idle_count_ = n;
  if (gui::Label* l = res_labels["idle"].get()) {
    l->text = HudText::idle(n);
    l->color = n > 0 ? HudText::IDLE_WARN : Ui::CREAM;
  }
}

void Hud::refresh_parts(bool forced) {
  for (auto& [name, part] : parts_) part->refresh(*this, forced);
}

void Hud::layout_bottom() {
  gui::Widget* r = root.get();
  if (!r) return;
  const Vec2 size = r->rect.size();
  const bool army = controls && controls->army_selected();
  gui::Widget* sp = sel_panel.get();
  const bool sel_shown = sp && sp->visible_in_tree();
  // 3. The selection panel's width.
  if (sp) {
    if (touch_ui) {
      sp->anchor[gui::LEFT] = 0;
      sp->anchor[gui::RIGHT] = 1;
      sp->offset[gui::LEFT] = 96;
      sp->offset[gui::RIGHT] = -(army ? 300.0 : 96.0);
    } else if (sel_shown) {
      const double need = sp->minimum_size().x;
      const double side = std::max(96.0, (size.x - need) / 2.0);
      sp->anchor[gui::LEFT] = 0;
      sp->anchor[gui::RIGHT] = 1;
      sp->offset[gui::LEFT] = side;
      sp->offset[gui::RIGHT] = -side;
    }
  }
  // 4. The chat box (network games): above the panel, clear of the wheel
  // or the powers column on the right.
  if (gui::Widget* cb = chat_box.get()) {
    const double bottom = sel_shown ? sp->rect.h + 14.0 : 10.0;
    double right = 12.0;
    if (touch_ui && (army || force_powers)) right = 300.0;
    else if (gui::Widget* pc = powers_box.get(); pc && pc->visible) right = pc->rect.w + 24.0;
    Ui::pin(*cb, 1, 1, -right, -bottom);
  }
  // 5. The powers column: above the panel, and only while it stays clear
  // of the corner buttons.
  if (gui::Widget* pc = powers_box.get()) {
    const double bottom = sel_shown ? sp->rect.h + 14.0 : 8.0;
    pc->anchor[gui::TOP] = pc->anchor[gui::BOTTOM] = 1.0;
    pc->offset[gui::TOP] = pc->offset[gui::BOTTOM] = -bottom;
    pc->grow_v = gui::Grow::Begin;
    double corner_low = 0.0;
    for (gui::WidgetRef<> w : {corner_menu_, corner_tree_})
      if (gui::Widget* c = w.get(); c && c->visible) corner_low = std::max(corner_low, c->rect.bottom());
    const double top = size.y - bottom - pc->minimum_size().y;
    pc->visible = !_cinematic && top > corner_low + 6.0;
  }
}

void Hud::frame(double dt) {
  if (!built_) return;
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  ++frames_;
  layer.frame(dt);
  for (auto& [name, part] : parts_) part->frame(*this, dt);
  if (HudMinimapFrame* f = minimap.get()) f->frame(dt);
  if (hint) hint->frame(dt, view_);
  // 1. Ping (network games).
  if (gui::Label* pl = ping_label_.get()) {
    if (game && (game->lockstep || !game->net_slots.empty())) {
      const int ms = env.worst_ping ? env.worst_ping() : 0;
      pl->text = HudText::ping(ms);
      pl->color = HudText::ping_color(ms);
    } else {
      pl->text.clear();
    }
  }
  // 2. The battle buttons follow the selection.
  const bool army = controls && controls->army_selected();
  for (gui::WidgetRef<> w : {attack_button.get() ? attack_button->ref() : gui::WidgetRef<>(), hold_button_.get() ? hold_button_->ref() : gui::WidgetRef<>(),
                             retreat_button_.get() ? retreat_button_->ref() : gui::WidgetRef<>()})
    if (gui::Widget* b = w.get()) b->visible = army;
  for (auto& [key, ref] : power_buttons)
    if (gui::Button* b = ref.get()) b->visible = army || force_powers;
  // 8. The wheel's power buttons: the cooldown while cooling, else the
  // cost, greyed while it cannot be paid.
  if (touch_ui && game && game->is_clan(Defs::LOCAL)) {
    const PlayerState& ps = game->players[static_cast<size_t>(Defs::LOCAL)];
    for (auto& [key, ref] : power_buttons) {
      gui::Button* b = ref.get();
      const PowerDef* pw = Defs::power(key);
      if (!b || !pw) continue;
      auto cd = ps.cooldowns.find(key);
      const double left = cd != ps.cooldowns.end() ? cd->second : 0.0;
      if (left > 0) {
        b->text = HudText::cooldown(left);
        b->disabled = true;
      } else {
        b->text = std::to_string(pw->cost);
        b->disabled = ps.honour < pw->cost;
      }
    }
  }
  // An Attack press whose button hid (its soldiers died mid-drag, a
  // cut-scene began) gives no order and leaves no aim behind.
  if (_aim_down && !(attack_button && attack_button->visible_in_tree())) drop_aim();
  layout_bottom();
  // 6. The local clan's numbers.
  if (game && game->is_clan(Defs::LOCAL)) {
    const PlayerState& ps = game->players[static_cast<size_t>(Defs::LOCAL)];
    for (const char* k : {"wood", "gold", "food", "water"})
      if (gui::Label* l = res_labels[k].get()) l->text = std::to_string(ps.res.get(k));
    if (gui::Label* l = res_labels["pop"].get()) l->text = std::to_string(ps.pop) + "/" + std::to_string(ps.pop_cap);
    if (gui::Label* l = res_labels["honour"].get()) l->text = std::to_string(ps.honour);
  }
  // 7. Idle peasants, every 20th frame.
  if (frames_ % IDLE_EVERY_FRAMES == 1) count_idle();
  // 9. Fades.
  if (_toast_t > 0) {
    _toast_t = std::max(0.0, _toast_t - dt);
    if (gui::Label* l = toast_label_.get()) {
      l->alpha = std::clamp(_toast_t, 0.0, 1.0);
      l->visible = _toast_t > 0;
    }
  }
  if (_banner_t > 0) {
    _banner_t = std::max(0.0, _banner_t - dt);
    if (gui::Widget* b = banner_box_.get()) {
      b->alpha = std::clamp(_banner_t, 0.0, 1.0);
      b->visible = _banner_t > 0;
    }
  }
  // 10. Every 0.2 s: the selection panel and the group buttons.
  _refresh_t -= dt;
  if (_refresh_t <= 0) {
    _refresh_t = REFRESH_EVERY;
    refresh_parts(false);
    refresh_groups();
  }
  // The touch tip, 4 s after the start.
  if (tip_t_ > 0) {
    tip_t_ -= dt;
    if (tip_t_ <= 0) {
      tip_t_ = -1.0;
      banner("Tip: picking your army",
             "Hold the ground, then drag: a group.  Hold a soldier: its kind nearby.  Army: every soldier.", 7.0);
      if (env.mark_tip) env.mark_tip("group");
    }
  }
  // Corner placement: the Menu and tree buttons sit left of the small map.
  if (gui::Widget* f = minimap.get()) {
    const double left = map_mode == 0 ? f->minimum_size().x + 16.0 : 8.0;
    double below = 92.0;
    if (gui::Widget* m = corner_menu_.get()) {
      Ui::pin(*m, 1, 0, -left, 6);
      below = 6.0 + m->minimum_size().y + 6.0;
    }
    if (gui::Widget* t = corner_tree_.get()) Ui::pin(*t, 1, 0, -left, below);
  }
  layer.layout();
}

void Hud::draw(Canvas& canvas) {
  if (!built_) return;
  set_view_size(canvas.size());
  layer.draw(canvas);
  if (hint) hint->draw(canvas);
  if (tree_) tree_->draw(canvas);  // above the whole HUD
}

void Hud::end_frame() {
  layer.end_frame();
  if (tree_) {
    tree_->frame(0.0);
    if (tree_->gone()) tree_.reset();
  }
}

}  // namespace ewt

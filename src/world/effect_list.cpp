/*
 * Plays one-shot sprite effects from a fixed table of kinds. add() pairs a table row with its
 * sprite strip and appends it to the running list, advance() ages the entries, and draw_one()
 * paints the frame that frame_of() picks. frame_of() also decides when an entry ends, so an entry
 * needs no state beyond its elapsed time.
 */
#include "world/effect_list.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ewt {

namespace {

constexpr std::array<EffectKind, 5> kKinds = {{
    {"explosion", "assets/effects/explosion_01.png", 192, 14.0, 0, -1, 0.0, 1.0},
    {"dead", "assets/effects/dead.png", 128, 10.0, 0, 7, 30.0, 1.0},
    {"heal", "assets/sprites/units/blue/monk/heal_effect.png", 192, 18.0, 0, -1, 0.0, 1.0},
    {"splash", "assets/effects/water_splash.png", 192, 18.0, 0, -1, 0.0, 0.6},
    {"dust", "assets/effects/dust_01.png", 64, 14.0, 0, -1, 0.0, 1.0},
}};


}  // namespace

const EffectKind* EffectList::kind_row(std::string_view kind) {
  for (const EffectKind& k : kKinds) {
    if (kind == k.kind) return &k;
  }
  return nullptr;
}

bool EffectList::add(std::string_view kind, Vec2 pos) {
  const EffectKind* row = kind_row(kind);
  if (row == nullptr || !pos.is_finite()) return false;
  SpriteSet set = Art::strip(row->path, row->size, row->fps, false, row->row, row->count);
  const SpriteAnimation* a = set ? set->find("default") : nullptr;
  if (a == nullptr || a->frames.empty()) return false;
  // Entries are only appended and erasing keeps their order, so the front one is the oldest.
  if (running_.size() >= MAX_RUNNING) running_.erase(running_.begin());
  running_.push_back(Running{row, std::move(set), pos, 0.0});
  return true;
}

int EffectList::frame_of(const Running& r) {
  const SpriteAnimation* a = r.set ? r.set->find("default") : nullptr;
  if (a == nullptr || a->frames.empty() || r.row == nullptr) return -1;
  // With 7 frames at 10 per second, t = 0.65 gives frame 6, while t = 0.75 gives 7, past the end,
  // hence -1.
  const int f = static_cast<int>(std::floor(r.t * r.row->fps));
  return f < static_cast<int>(a->frames.size()) ? std::max(0, f) : -1;
}

void EffectList::advance(double dt) {
  if (!std::isfinite(dt) || dt <= 0.0) return;
  for (Running& r : running_) r.t += dt;
  std::erase_if(running_, [](const Running& r) { return frame_of(r) < 0; });
}

void EffectList::draw_one(Canvas& canvas, const Running& r) {
  const int f = frame_of(r);
  if (f < 0) return;
  // A frame number of 0 or more proves that the set and its default animation exist, so neither is
  // tested again.
  const SpriteFrame& frame = r.set->find("default")->frames[static_cast<size_t>(f)];
  SpriteDraw how;
  how.scale = r.row->scale;
  how.offset = Vec2(0.0, -r.row->lift / r.row->scale);
  r.set->draw_frame(canvas, frame, r.pos, how);
}

}  // namespace ewt

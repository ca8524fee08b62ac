/*
 * Copies what a building shows into a plain value, then draws from that value. of() reads the
 * building and the match; draw_flag() and draw_over() add the stored position to offsets measured
 * from bar_y and never go back to the building. The flag and the other marks are separate calls so
 * that the caller can draw between them.
 */
#include "world/building_overlays.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/canvas.h"
#include "sim/building.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "world/overlay_draw.h"

namespace ewt {

namespace {

constexpr Color POLE = Color::hex("4a3326");
constexpr Color DELIVERED = Color::hex("a8683a");
constexpr Color BUILT = Color::hex("8fdc5a");
constexpr Color BADGE_TEXT = Color::rgba(255, 255, 255);
constexpr Color BADGE_OUTLINE_COL = Color::rgba(26, 18, 13);  // (0.1, 0.07, 0.05)

struct AlertColour {
  const char* text;
  Color fill;
};
constexpr AlertColour ALERT_COLOURS[] = {
    {"Fire!", Color::hex("e0574f")},       {"Repair", Color::hex("f1a83a")},    {"Need food", Color::hex("f1a83a")},
    {"Need wood", Color::hex("f1a83a")},   {"Dry", Color::hex("4fa3e0")},       {"Need water", Color::hex("4fa3e0")},
    {"Need workers", Color::hex("4fa3e0")}, {"Harvest!", Color::hex("8fdc5a")}, {"Need farmer", Color::hex("8fdc5a")},
    {"Idle", Color::hex("b9b2a3")},        {"Pop full", Color::hex("f1c84a")},  {"Waiting", Color::hex("f1c84a")},
};

uint8_t mix(double white_part, double towards) {
  return static_cast<uint8_t>(std::lround(255.0 * (1.0 + (towards - 1.0) * white_part)));
}

}  // namespace

Color BuildingOverlay::alert_color(std::string_view alert) {
  for (const AlertColour& a : ALERT_COLOURS) {
    if (alert == a.text) return a.fill;
  }
  return Color::hex("b9b2a3");
}

// Five portrait numbers per owner: an archer of owner 1 gives 3 + 5 = 8. A kind not named here
// takes number 2 of its owner, and owners outside 0..4 are clamped, so the result stays within
// 1..25.
int BuildingOverlay::head_index(std::string_view kind, int owner) {
  int n = 2;
  if (kind == "lancer") n = 1;
  if (kind == "archer") n = 3;
  if (kind == "monk") n = 4;
  if (kind == "pawn" || kind == "aren") n = 5;
  return n + 5 * std::clamp(owner, 0, 4);
}

BuildingOverlay BuildingOverlay::of(const Building& b, const Match& m) {
  BuildingOverlay o;
  o.pos = b.pos;
  o.bar_y = b.bar_offset;
  const char* team = Defs::clan_team_color(b.owner_id);
  if (m.faction_of(b.owner_id) == "goblin" && b.kind != "wall" && team != nullptr && *team != '\0') {
    o.flag = true;
    // A size.x of 4 puts the pole 70.4 px to the right of the position.
    o.flag_x = static_cast<double>(b.size.x) * 32.0 * 0.55;
    o.flag_color = Color::hex(team);
  }
  // The test on mat_total also guards the division below; a site that costs nothing gets no bar.
  if (!b.complete && b.owner_id == Defs::LOCAL && b.mat_total > 0.0) {
    o.materials = true;
    o.delivered = std::clamp(b.mat_in / b.mat_total, 0.0, 1.0);
    o.progress = std::clamp(b.progress, 0.0, 1.0);
  }
  for (const GarrisonEntry& g : b.garrison) {
    // An occupant without a picture is skipped, and the later heads close the gap because
    // draw_over() places them by list index.
    if (Picture p = Art::small_avatar(head_index(g.kind, b.owner_id))) o.heads.push_back(p);
  }
  if (b.complete && !b.queue.empty()) {
    o.queue = true;
    o.queue_share = std::clamp(b.train_progress(), 0.0, 1.0);
  }
  o.badge = b.badge;
  o.alert = b.alert;
  return o;
}

void BuildingOverlay::draw_flag(Canvas& c) const {
  if (!flag) return;
  const Vec2 top = pos + Vec2(flag_x, bar_y + 34.0);
  c.draw_line(top, top + Vec2(0.0, 46.0), POLE, 3.0);
  c.fill_polygon({top, top + Vec2(22.0, 7.0), top + Vec2(0.0, 14.0)}, flag_color);
}

void BuildingOverlay::draw_over(Canvas& c) const {
  auto at = [this](Rect r) { return Rect(pos.x + r.x, pos.y + r.y, r.w, r.h); };
  if (materials) {
    const Rect r = at(site_bar_rect(bar_y));
    overlay::bar(c, r, 2.0, overlay::INK, delivered, DELIVERED);
    // Laid over the delivered share in the same rectangle, so with 0.8 delivered and 0.5 built the
    // delivered colour is left between 0.5 and 0.8.
    if (progress > 0.0) c.fill_rect(Rect(r.x, r.y, r.w * progress, r.h), BUILT);
  }
  for (size_t i = 0; i < heads.size(); ++i) {
    const Picture& p = heads[i];
    c.draw_image(*p, Rect(0, 0, p->width(), p->height()), at(head_rect(bar_y, static_cast<int>(i))));
  }
  if (queue) overlay::bar(c, at(queue_bar_rect(bar_y)), 2.0, overlay::INK, queue_share, overlay::GOLD);
  if (!badge.empty()) {
    const Vec2 box = pos + badge_at(bar_y);
    const double h = c.measure_text(badge, BADGE_PX).y;
    // Centres the text in a height of 30 px: a text 24 px high starts 3 px down.
    overlay::outlined_text(c, badge, box + Vec2(0.0, (30.0 - h) / 2.0), BADGE_PX, BADGE_TEXT, BADGE_OUTLINE,
                           BADGE_OUTLINE_COL);
  }
  if (!alert.empty()) {
    const Vec2 size = c.measure_text(alert, ALERT_PX);
    const Rect r = at(bubble_rect(bar_y, size.x));
    c.fill_rect(r, overlay::INK);
    // The inset of 2 px leaves the ink beneath visible as a border.
    c.fill_rect(r.grown(-2.0), alert_color(alert));
    const Vec2 tip(r.x + r.w / 2.0, r.y);
    c.fill_polygon({tip + Vec2(-8.0, 30.0), tip + Vec2(8.0, 30.0), tip + Vec2(0.0, 40.0)}, overlay::INK);
    c.draw_text(alert, Vec2(r.x + 10.0, r.y + (30.0 - size.y) / 2.0), ALERT_PX, overlay::INK);
  }
}

Color FieldLook::tint(const Building& field) {
  if (field.owner_id == Defs::NEUTRAL) return WILD;
  // A level that is not finite counts as dry, which gives plain white. A level of 50 gives k = 0.5
  // and the tint (217, 227, 255).
  const double k = std::isfinite(field.water_level) ? std::clamp(field.water_level / 100.0, 0.0, 1.0) : 0.0;
  return Color::rgba(mix(k, 0.7), mix(k, 0.78), mix(k, 1.0));
}

}  // namespace ewt

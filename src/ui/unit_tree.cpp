/*
 * Shows how units are trained as one panel over the dimmed screen. The constructor runs lay_out()
 * once, which measures the model's parts and turns them into a flat list of items in panel
 * coordinates. draw() replays that list through the canvas camera, scaled and centred to fit,
 * while input() works in screen coordinates, so fit_scale() and to_screen() have to agree with the
 * camera. After close() the screen goes on taking input until the next frame(), so the rest of
 * that frame's events don't reach what lies below.
 */
#include "ui/unit_tree.h"

#include <algorithm>
#include <cmath>

#include "platform/assets.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "ui/dialogue_box_text.h"
#include "ui/touch_twin.h"
#include "ui/ui.h"
#include "world/art.h"

namespace ewt {
namespace {

constexpr Color INK = Color::hex("3b2a1e");
constexpr Color CREAM = Color::hex("fff4dc");
constexpr Color RED = Color::hex("8a2a1a");
constexpr Color GOLD = Color::hex("f6c443");
constexpr Color PAPER_DARK = Color::hex("e2cfa6");
constexpr Color LIGHT_TEXT = Color::hex("f3e3c3");
constexpr Color BROWN_TEXT = Color::hex("6b5340");
// Room between the panel's edge and its contents on all four sides; the paper style gets the same
// value as its content margin.
constexpr double PANEL_MARGIN = 18.0;

using Item = TrainingTree::Item;

// Lays the screen out in panel coordinates, measuring text in the game font.
class Layouter {
 public:
  // Items are appended in drawing order, so a box has to be added before what stands on it. The
  // list is held by reference and must outlive the Layouter.
  explicit Layouter(std::vector<Item>& out) : out_(out) {}

  double text_w(std::string_view t, int px) const { return ui_text::measure(t, px).x; }
  double line_h(int px) const { return ui_text::line_height(px); }
  std::vector<std::string> wrap(std::string_view t, int px, double w) const { return ui_text::wrap(t, px, w); }
  // Height of a wrapped label.
  double label_h(std::string_view t, int px, double w) const {
    // Text that wraps to no lines still takes the height of one.
    return line_h(px) * static_cast<double>(std::max<size_t>(1, wrap(t, px, w).size()));
  }
  // A wrapped label, each line centred in [x, x + w] (or left-aligned).
  void label(std::string_view t, Vec2 at, double w, int px, Color c, int outline, bool centred) {
    double y = at.y;
    for (const std::string& line : wrap(t, px, w)) {
      Item it;
      it.type = Item::Type::Text;
      it.text = line;
      it.size = px;
      it.fill = c;
      it.border = INK;
      it.outline = outline;
      it.align = centred ? TextAlign::Center : TextAlign::Left;
      // For centred text x is the middle of the line, not its left edge, because draw() passes the
      // rectangle's position on as the text's anchor. Such a rectangle is not the text's bounds.
      it.rect = Rect(centred ? at.x + w / 2.0 : at.x, y, w, line_h(px));
      out_.push_back(std::move(it));
      y += line_h(px);
    }
  }
  void box(Rect r, Color fill, Color border, double bw, double radius) {
    Item it;
    it.type = Item::Type::Box;
    it.rect = r;
    it.fill = fill;
    it.border = border;
    it.border_width = bw;
    it.radius = radius;
    out_.push_back(std::move(it));
  }
  void panel(Rect r, Item::Style style) {
    Item it;
    it.type = Item::Type::Panel;
    it.rect = r;
    it.style = style;
    out_.push_back(std::move(it));
  }
  void picture(Rect r, const TreePicture& p, Rect src = Rect()) {
    Item it;
    it.type = Item::Type::Picture;
    it.rect = r;
    it.picture = p;
    it.picture_src = src;
    out_.push_back(std::move(it));
  }
  void arrow(Rect r) {
    Item it;
    it.type = Item::Type::Arrow;
    it.rect = r;
    out_.push_back(std::move(it));
  }

  // --- the screen's parts: each returns its size; placing at `at` draws ---

  // Card: soldiers, riders and hybrids.
  Vec2 card(const TreeCard& c, bool rider, Vec2 at, double row_h, bool place) {
    // With place false the function appends nothing and returns the size, so callers can measure a
    // row before placing it. A rider's picture is narrower than a soldier's but reserves 6 pixels
    // more in the width used for measuring.
    const double face = rider ? 46.0 : (c.small ? 48.0 : 64.0);
    const double face_h = rider ? 56.0 : face;
    const double room = rider ? 52.0 : face;
    const int title_px = c.small ? 17 : 21, info_px = c.small ? 12 : 15;
    // The text is measured a little narrower than the column it is drawn in: a normal card 200
    // wide measures at 200 - 64 - 24 = 112 and draws at 114. That keeps the height on the generous
    // side.
    const double text_w = std::max(40.0, c.width - room - 24.0);
    const double text_h = label_h(c.title, title_px, text_w) + label_h(c.info, info_px, text_w);
    // The 12 is 6 pixels of padding above and below. A 64-pixel face beside 70 pixels of text
    // needs 82, so the normal minimum of 92 wins.
    const double h = std::max(c.small ? 74.0 : 92.0, 12.0 + std::max(face_h, text_h));
    const Vec2 size(c.width, h);
    if (!place) return size;
    // The card is centred in the row: 92 high in a row of 120, it starts 14 lower.
    const Rect r(at.x, at.y + (row_h - h) / 2.0, c.width, h);
    box(r, c.color, INK, 3.0, 12.0);
    const double fx = r.x + 6.0;
    const Rect pic(fx, r.y + (h - face_h) / 2.0, face, face_h);
    if (rider) {
      // The mount is chosen by the title's first word, so a pig rider's title has to keep starting
      // with "Pig ".
      const bool pig = c.title.rfind("Pig ", 0) == 0;
      TreePicture mount;
      mount.kind = TreePicture::Kind::Mount;
      mount.name = pig ? "pig" : "horse";
      // The mount is appended first so that the rider's face lies over it.
      picture(pig ? Rect(pic.x - 22, pic.y, 90, 74) : Rect(pic.x - 4, pic.y + 18, 54, 42), mount);
      picture(Rect(pic.x + 3, pic.y - 2, 38, 38), c.face);
    } else {
      picture(pic, c.face);
    }
    const double col_x = fx + face + 6.0;
    const double col_w = r.right() - 10.0 - col_x;
    double y = r.y + (h - text_h) / 2.0;
    label(c.title, Vec2(col_x, y), col_w, title_px, CREAM, 3, true);
    y += label_h(c.title, title_px, text_w);
    label(c.info, Vec2(col_x, y), col_w, info_px, LIGHT_TEXT, 2, true);
    return size;
  }

  // The widest word of a text at size px.
  double widest_word(std::string_view t, int px) const {
    double w = 0.0;
    size_t i = 0;
    while (i < t.size()) {
      size_t j = t.find_first_of(" \n", i);
      if (j == std::string_view::npos) j = t.size();
      // Two separators in a row give an empty word, which is skipped.
      if (j > i) w = std::max(w, text_w(t.substr(i, j - i), px));
      i = j + 1;
    }
    return w;
  }

  // Hall chip: a school or the stable, with its cost. It grows to hold its
  // name on one line.
  Vec2 hall_chip(const TreeChip& c, Vec2 at, double row_h, bool place) {
    // The 62 is the room around the text: 4 + 44 + 6 for the picture and its gaps, and 8 at the
    // right. With it taken off, the name fits on one line and the cost's longest word is not wider
    // than its column.
    const double width = std::max({c.width, 62.0 + text_w(c.name, 18), 62.0 + widest_word(c.cost, 13)});
    const double cost_w = std::max(20.0, width - 62.0);
    const double text_h = line_h(18) + label_h(c.cost, 13, cost_w);
    const double h = std::max(64.0, 8.0 + std::max(44.0, text_h));
    if (!place) return {width, h};
    const Rect r(at.x, at.y + (row_h - h) / 2.0, width, h);
    box(r, CREAM, INK, 2.0, 10.0);
    picture(Rect(r.x + 4, r.y + (h - 44) / 2.0, 44, 44), c.picture);
    const double col_x = r.x + 4 + 44 + 6, col_w = r.right() - 8 - col_x;
    double y = r.y + (h - text_h) / 2.0;
    label(c.name, Vec2(col_x, y), col_w, 18, RED, 0, true);
    label(c.cost, Vec2(col_x, y + line_h(18)), col_w, 13, INK, 0, true);
    return {width, h};
  }

  // Chip of a recipe: a picture and a name, taking the width given.
  void chip(Rect r, const TreePicture& p, const std::string& text, Color fill, Color text_color) {
    box(r, fill, INK, 2.0, 9.0);
    picture(Rect(r.x + 3, r.y + (r.h - 36) / 2.0, 36, 36), p);
    const double tx = r.x + 3 + 36 + 4;
    Item it;
    it.type = Item::Type::Text;
    it.text = text;
    it.size = 16;
    it.fill = text_color;
    it.border = INK;
    // Cream text gets an outline, other colours none.
    it.outline = text_color == CREAM ? 2 : 0;
    it.rect = Rect(tx, r.y + (r.h - line_h(16)) / 2.0, r.right() - 6 - tx, line_h(16));
    out_.push_back(std::move(it));
  }

  Vec2 peasant(const TreePeasant& p, Vec2 at, double block_h, bool place) {
    const double w = 128.0, lw = 112.0;
    // The 12 is 6 pixels above the face and 6 below the last line. This sum has to follow the
    // steps of y below, or the text will not fill the box evenly.
    const double h = 12.0 + 72.0 + label_h(p.name, 20, lw) + label_h(p.from, 14, lw) + label_h(p.cost, 14, lw);
    if (!place) return {w, h};
    const Rect r(at.x, at.y + (block_h - h) / 2.0, w, h);
    box(r, UnitTreeModel::WOOD, INK, 3.0, 12.0);
    double y = r.y + 6.0;
    picture(Rect(r.x + (w - 72) / 2.0, y, 72, 72), p.face);
    y += 72.0;
    const double lx = r.x + (w - lw) / 2.0;
    label(p.name, Vec2(lx, y), lw, 20, CREAM, 3, true);
    y += label_h(p.name, 20, lw);
    label(p.from, Vec2(lx, y), lw, 14, LIGHT_TEXT, 2, true);
    y += label_h(p.from, 14, lw);
    label(p.cost, Vec2(lx, y), lw, 14, LIGHT_TEXT, 2, true);
    return {w, h};
  }

  // One road; its height is the tallest of its parts.
  double road(const TreeRoad& rd, Vec2 at, bool place) {
    // The parts are measured with a row height of 0, which has no effect on their size. The
    // tallest then becomes the row height handed to each of them, which puts them and the arrows
    // on one centre line.
    double h = std::max(hall_chip(rd.hall, at, 0, false).y, card(rd.soldier, false, at, 0, false).y);
    if (rd.mounts) h = std::max({h, hall_chip(rd.stable, at, 0, false).y, card(rd.rider, true, at, 0, false).y});
    if (!place) return h;
    double x = at.x;
    x += hall_chip(rd.hall, Vec2(x, at.y), h, true).x;
    arrow(Rect(x, at.y + (h - 22) / 2.0, 22, 22));
    x += 22;
    x += card(rd.soldier, false, Vec2(x, at.y), h, true).x;
    if (rd.mounts) {
      arrow(Rect(x, at.y + (h - 22) / 2.0, 22, 22));
      x += 22;
      x += hall_chip(rd.stable, Vec2(x, at.y), h, true).x;
      arrow(Rect(x, at.y + (h - 22) / 2.0, 22, 22));
      x += 22;
      card(rd.rider, true, Vec2(x, at.y), h, true);
    } else {
      // Takes the place of the stable and the rider, with the same width rule as road_w().
      const double w = std::max(118.0, text_w(rd.no_mount, 15));
      label(rd.no_mount, Vec2(x, at.y + (h - line_h(15)) / 2.0), w, 15, Color::hex("8a7458"), 0, true);
    }
    return h;
  }
  // Repeats the horizontal steps of road() without placing anything; a change to one needs the
  // same change in the other. With halls of 150 and cards of 200, a mounted road is 150 + 22 + 200
  // + 22 + 150 + 22 + 200 = 766 wide.
  double road_w(const TreeRoad& rd) {
    double w = hall_chip(rd.hall, {}, 0, false).x + 22 + rd.soldier.width;
    if (rd.mounts) return w + 22 + hall_chip(rd.stable, {}, 0, false).x + 22 + rd.rider.width;
    return w + std::max(118.0, text_w(rd.no_mount, 15));
  }

  Vec2 hybrids(const UnitTreeModel& m, Vec2 at, double block_h, bool place) {
    // The column starts from 286 less 12 pixels of padding on either side and widens for the
    // longest chip names or the widest card. The 70 below is the arrow in front of the card.
    double inner_w = 286.0 - 24.0;
    for (const TreeHybrid& h : m.hybrids) {
      inner_w = std::max(inner_w, 70.0 + h.card.width);
      for (const TreeRecipe& rc : h.recipes) {
        // Two chips, each holding its name on one line, and the "+".
        const double chip_w = 3 + 36 + 4 + 6 + std::max(text_w(rc.walker_name, 16), text_w(rc.building_name, 16));
        inner_w = std::max(inner_w, 2 * chip_w + 18 + 8);
      }
    }
    const std::string line = "A trained soldier walks into a second school.";
    // This height and the steps of y in the placing half describe the same stack, so a gap changed
    // in one must be changed in the other. Two recipes take 42 + 8 + the "or" line + 8 + 42.
    double h = 12.0 + line_h(28) + 8.0 + label_h(line, 15, inner_w);
    for (const TreeHybrid& hy : m.hybrids) {
      h += 8.0;
      for (size_t i = 0; i < hy.recipes.size(); ++i) h += (i > 0 ? 8.0 + line_h(16) + 8.0 : 0.0) + 42.0;
      h += 8.0 + card(hy.card, false, at, 0, false).y;
    }
    h += 12.0;
    const double w = inner_w + 24.0;
    if (!place) return {w, h};
    // The box stretches to the block's height when that is larger, while the contents stay at the
    // top. The size returned is the unstretched one.
    const Rect r(at.x, at.y, w, std::max(h, block_h));
    box(r, PAPER_DARK, Color::hex("b89a6a"), 2.0, 12.0);
    const double x = r.x + 12.0;
    double y = r.y + 12.0;
    label("Hybrids", Vec2(x, y), inner_w, 28, UnitTreeModel::HYBRID, 0, false);
    y += line_h(28) + 8.0;
    label(line, Vec2(x, y), inner_w, 15, BROWN_TEXT, 0, false);
    y += label_h(line, 15, inner_w);
    for (const TreeHybrid& hy : m.hybrids) {
      y += 8.0;
      for (size_t i = 0; i < hy.recipes.size(); ++i) {
        if (i > 0) {
          y += 8.0;
          label("or", Vec2(x, y), inner_w, 16, BROWN_TEXT, 0, true);
          y += line_h(16) + 8.0;
        }
        const TreeRecipe& rc = hy.recipes[i];
        // The row is two equal chips around an 18-pixel "+" with 4 pixels on either side: an inner
        // width of 262 gives chips of 118.
        const double cw = (inner_w - 18.0 - 8.0) / 2.0;
        chip(Rect(x, y, cw, 42), rc.walker_face, rc.walker_name, UnitTreeModel::WOOD, CREAM);
        label("+", Vec2(x + cw + 4, y + (42 - line_h(26)) / 2.0), 18, 26, INK, 0, true);
        chip(Rect(x + cw + 4 + 18 + 4, y, cw, 42), rc.building_picture, rc.building_name, CREAM, RED);
        y += 42.0;
      }
      y += 8.0;
      // The card is measured first so that the arrow can be centred on it.
      const double ch = card(hy.card, false, Vec2(x, y), 0, false).y;
      arrow(Rect(x, y + (ch - 22) / 2.0, 70, 22));
      card(hy.card, false, Vec2(x + 70, y), ch, true);
      y += ch;
    }
    return {w, h};
  }

 private:
  std::vector<Item>& out_;
};

// Fills pts with the outline of a rounded rectangle, replacing what was there so one buffer can
// serve many boxes. The radius is held to half the shorter side, or the corner arcs would overlap.
void rounded(std::vector<Vec2>& pts, Rect r, double rad) {
  pts.clear();
  rad = std::clamp(rad, 0.0, std::min(r.w, r.h) / 2.0);
  const Vec2 centres[4] = {{r.right() - rad, r.y + rad}, {r.right() - rad, r.bottom() - rad},
                           {r.x + rad, r.bottom() - rad}, {r.x + rad, r.y + rad}};
  for (int c = 0; c < 4; ++c) {
    for (int s = 0; s <= 4; ++s) {
      // Five points to a corner, 22.5 degrees apart. The first corner, top right, starts at -90
      // degrees, which is straight up because y grows downwards, and the outline goes on clockwise
      // for 20 points.
      const double a = (-0.5 + c * 0.5 + s * 0.125) * 3.141592653589793;
      pts.push_back(centres[c] + Vec2(std::cos(a), std::sin(a)) * rad);
    }
  }
}

// A picture and the part of it a tree picture names.
struct Resolved {
  std::shared_ptr<const Image> image;
  Rect src;
};

// Finds the image behind a tree picture. An unknown name or missing art gives an empty result,
// which draw() skips, so the rest of the panel still appears.
Resolved resolve(const TreePicture& p) {
  auto first_idle = [](const SpriteSet& set, bool crop) -> Resolved {
    if (!set) return {};
    const SpriteFrame* f = set->frame("idle", 0);
    if (f == nullptr || !f->image) return {};
    if (!crop) return {f->image, f->rect};
    // A unit's frame is mostly empty room around the figure: show the figure.
    const Rect o = Art::opaque_rect(*f);
    // With nothing opaque found, or a size that is not a number, the whole frame is used.
    if (!(o.w > 0) || !(o.h > 0)) return {f->image, f->rect};
    // The opaque rectangle is relative to the frame, so the frame's own place in the sheet is
    // added.
    return {f->image, Rect(f->rect.x + o.x, f->rect.y + o.y, o.w, o.h)};
  };
  auto trimmed = [](std::shared_ptr<const Image> img) -> Resolved {
    if (!img) return {};
    const Rect o = Art::opaque_rect(img);
    if (!(o.w > 0) || !(o.h > 0)) return {img, Rect(0, 0, img->width(), img->height())};
    return {img, o};
  };
  auto whole = [](std::shared_ptr<const Image> img) -> Resolved {
    if (!img) return {};
    return {img, Rect(0, 0, img->width(), img->height())};
  };
  switch (p.kind) {
    case TreePicture::Kind::None:
      return {};
    case TreePicture::Kind::HumanAvatar:
      return whole(Art::avatar(p.number));
    case TreePicture::Kind::File: {
      Assets* a = Art::assets();
      return whole(a != nullptr ? a->load_image(p.name) : nullptr);
    }
    case TreePicture::Kind::GoblinAvatar:
      return trimmed(Art::goblin_avatar(p.name));
    case TreePicture::Kind::GoblinIdle:
      return first_idle(Art::unit_frames(p.name, "blue", "goblin"), true);
    case TreePicture::Kind::Mount:
      // Mounts keep their full frame, unlike goblin figures; the rectangles in card() are sized
      // for it.
      return first_idle(p.name == "pig" ? Art::pig_frames() : Art::horse_frames(), false);
    case TreePicture::Kind::Icon:
      return whole(Art::icon(p.number));
    case TreePicture::Kind::Building: {
      const BuildingDef* def = Defs::building_def(p.name);
      if (def == nullptr) return {};
      return whole(Art::faction_building(p.name, def->sprite, "blue", p.faction).picture);
    }
  }
  return {};
}

// Gold arrow pointing right, as wide as r.
void draw_arrow(Canvas& c, Rect r) {
  // The dark shape goes first and the gold one over it: strokes of 7 and 3 leave a rim of 2 on
  // either side. The shaft stops 8 short of the tip, inside the head, whose base is 11 back, so no
  // gap shows.
  const double y = r.y + r.h / 2.0, tip = r.x + r.w - 1.0;
  c.draw_line(Vec2(r.x, y), Vec2(tip - 8, y), INK, 7.0);
  c.draw_line(Vec2(r.x, y), Vec2(tip - 8, y), GOLD, 3.0);
  c.fill_polygon({{tip, y}, {tip - 11, y - 9}, {tip - 11, y + 9}}, INK);
  c.fill_polygon({{tip - 3, y}, {tip - 9, y - 5}, {tip - 9, y + 5}}, GOLD);
}

}  // namespace

std::string TrainingTree::faction_for(bool over_running_match, std::string_view session_mode,
                                      std::string_view local_faction) {
  // All three conditions are needed: a goblin player outside a running skirmish still gets the
  // human tree.
  if (over_running_match && session_mode == "skirmish" && local_faction == "goblin") return "goblin";
  return "human";
}

std::string TrainingTree::faction_for(const Match* match, std::string_view session_mode) {
  // The index is checked before it is used, so a match without the local player falls back like no
  // match at all.
  if (match == nullptr || Defs::LOCAL < 0 || static_cast<size_t>(Defs::LOCAL) >= match->players.size())
    return faction_for(false, session_mode, "");
  return faction_for(true, session_mode, match->players[static_cast<size_t>(Defs::LOCAL)].faction);
}

// The layout doesn't depend on the screen's size, so it is made once here; a resize changes the
// scale alone. Text is measured here, so the font has to be available by now.
TrainingTree::TrainingTree(std::string_view faction) : model_(UnitTreeModel::build(faction)) { lay_out(); }

void TrainingTree::lay_out() {
  items_.clear();
  Layouter L(items_);
  // Sizes first.
  const Vec2 peasant = L.peasant(model_.peasant, {}, 0, false);
  double roads_w = 0.0, roads_h = 0.0;
  for (size_t i = 0; i < model_.roads.size(); ++i) {
    roads_w = std::max(roads_w, L.road_w(model_.roads[i]));
    // Roads are stacked with 10 pixels between them and none before the first: heights of 90, 90
    // and 100 add up to 300.
    roads_h += (i > 0 ? 10.0 : 0.0) + L.road(model_.roads[i], {}, false);
  }
  const double block_h = std::max(peasant.y, roads_h);
  const Vec2 hyb = L.hybrids(model_, {}, 0, false);
  const double body_w = peasant.x + 10.0 + roads_w + 16.0 + hyb.x;
  const double body_h = std::max(block_h, hyb.y);
  // The panel is at least 1080 wide inside, and wider when the peasant, roads and hybrids need it.
  const double inner_w = std::max(body_w, 1080.0);
  const std::string line = "Walk a unit into a building and it comes out as the next one.";
  const double title_w = L.text_w(TITLE, 40);
  // What the title, the 52-pixel close button and two gaps of 16 leave over: 1080 with a title of
  // 200 gives 796.
  const double line_w = std::max(60.0, inner_w - title_w - 16.0 - 52.0 - 16.0);
  const double head_h = std::max({52.0, L.line_h(40), L.label_h(line, 19, line_w)});
  const std::string tip =
      "Tip: set a building's rally point on the next building, and new units walk the whole road by themselves.";
  const double tip_h = L.label_h(tip, 18, inner_w);
  size_ = Vec2(inner_w + 2 * PANEL_MARGIN, 2 * PANEL_MARGIN + head_h + 10.0 + body_h + 10.0 + tip_h);

  // Then every part in place.
  L.panel(Rect(0, 0, size_.x, size_.y), Item::Style::Paper);
  const double x0 = PANEL_MARGIN;
  double y = PANEL_MARGIN;
  // The 4 extra pixels give the title some slack over its measured width, so that it stays on one
  // line.
  L.label(TITLE, Vec2(x0, y + (head_h - L.line_h(40)) / 2.0), title_w + 4.0, 40, RED, 0, false);
  L.label(line, Vec2(x0 + title_w + 16.0, y + (head_h - L.label_h(line, 19, line_w)) / 2.0), line_w, 19, BROWN_TEXT,
          0, false);
  close_ = Rect(x0 + inner_w - 52.0, y + (head_h - 52.0) / 2.0, 52, 52);
  // A red icon button without a caption.
  L.panel(close_, Item::Style::RedButton);
  TreePicture icon;
  icon.kind = TreePicture::Kind::Icon;
  icon.number = 9;  // the close cross
  // Shrinking by 8 on each side leaves a 36-pixel cross in the 52-pixel button.
  L.picture(close_.grown(-8), icon);
  y += head_h + 10.0;

  L.peasant(model_.peasant, Vec2(x0, y), block_h, true);
  // When the peasant is the taller part, the stack of roads is centred beside it.
  double ry = y + (block_h - roads_h) / 2.0;
  for (size_t i = 0; i < model_.roads.size(); ++i) {
    if (i > 0) ry += 10.0;
    ry += L.road(model_.roads[i], Vec2(x0 + peasant.x + 10.0, ry), true);
  }
  // Passing the body's height lets the hybrids' box reach down as far as the roads do.
  L.hybrids(model_, Vec2(x0 + peasant.x + 10.0 + roads_w + 16.0, y), body_h, true);
  y += body_h + 10.0;
  L.label(tip, Vec2(x0, y), inner_w, 18, INK, 0, false);
}

double TrainingTree::fit_scale() const {
  if (!(size_.x > 0.0) || !(size_.y > 0.0)) return 1.0;
  // Leaves 8 pixels free on each side and doesn't enlarge the panel past its own size. A panel
  // 1116 wide on a screen 574 wide gives 558 / 1116 = 0.5. The lower limit of 0.1 keeps the scale
  // positive on a tiny or unset screen.
  return std::clamp(std::min((screen.x - 16.0) / size_.x, (screen.y - 16.0) / size_.y), 0.1, 1.0);
}

Rect TrainingTree::to_screen(Rect r) const {
  const double s = fit_scale();
  // Centres the scaled panel, which is the same mapping the camera in draw() applies; if they
  // differed, the panel's background would part from its contents.
  const Vec2 origin = (screen - size_ * s) / 2.0;
  return Rect(origin.x + r.x * s, origin.y + r.y * s, r.w * s, r.h * s);
}

void TrainingTree::close(bool click) {
  // Closing twice emits one signal. The flags are set before the signal goes out, so a listener
  // that calls back in finds the screen already closed.
  if (closed_) return;
  closed_ = true;
  standing_down_ = true;
  if (click) ui_text::play(play_sound, "click");
  closed_signal.emit();
}

void TrainingTree::frame(double dt) {
  (void)dt;
  // Ends the time after closing in which input is still taken.
  standing_down_ = false;
}

bool TrainingTree::input(const InputEvent& e) {
  if (e.type == InputType::Key) return false;
  const bool open = !closed_;
  const bool active = open || standing_down_;
  // Made-up mouse events leave here, before the switch, so they don't touch the finger list or the
  // button bits and can't close the screen a second time.
  if (e.emulated_from_touch) return take_touch_twin(e, active, !fingers_.empty(), twin_down_);
  const Rect panel = panel_rect(), close_btn = close_rect();
  switch (e.type) {
    case InputType::TouchDown:
      if (!active) return false;
      // A finger is listed once even if its press is reported again; the list lets its drag and
      // release be taken after the screen has closed.
      if (std::find(fingers_.begin(), fingers_.end(), e.finger) == fingers_.end()) fingers_.push_back(e.finger);
      if (open) {
        // close_press_ remembers what went down on the close button: a finger's number, -1 for the
        // left mouse button, or -2 for nothing.
        close_press_ = close_btn.contains(e.pos) ? e.finger : -2;
        if (!panel.contains(e.pos)) close();
      }
      return true;
    case InputType::TouchDrag:
      return active || std::find(fingers_.begin(), fingers_.end(), e.finger) != fingers_.end();
    case InputType::TouchUp:
      if (std::find(fingers_.begin(), fingers_.end(), e.finger) != fingers_.end()) {
        std::erase(fingers_, e.finger);
        // The button acts on release, and only if the finger is still over it; sliding off first
        // cancels the press. A press outside the panel closes at once instead.
        if (close_press_ == e.finger && close_btn.contains(e.pos)) close();
        if (close_press_ == e.finger) close_press_ = -2;
        return true;
      }
      return active;
    case InputType::MouseButton: {
      const uint32_t bit = button_bit(e.button);
      if (e.pressed) {
        if (!active) return false;
        // The bit marks a press taken here, so its release is taken too, even if that press closed
        // the screen.
        buttons_ |= bit;
        if (open) {
          close_press_ = e.button == MouseButton::Left && close_btn.contains(e.pos) ? -1 : -2;
          if (!panel.contains(e.pos)) close();
        }
        return true;
      }
      if (buttons_ & bit) {
        buttons_ &= ~bit;
        if (e.button == MouseButton::Left && close_press_ == -1) {
          close_press_ = -2;
          if (close_btn.contains(e.pos)) close();
        }
        return true;
      }
      return active;
    }
    case InputType::MouseMotion:
    case InputType::MouseWheel:
      return active;
    case InputType::Key:
    case InputType::FocusLost:  // every layer hears it; nothing to take
      return false;
  }
  return false;
}

void TrainingTree::draw(Canvas& canvas) {
  // Stored even while closed, because the conversion to screen coordinates depends on it.
  screen = canvas.size();
  if (closed_) return;
  const bool world = canvas.world_space();
  // The camera and the space are saved because the panel borrows both; they are put back at the
  // end for whatever is drawn next.
  const Vec2 pan = canvas.camera_pan();
  const double zoom = canvas.camera_zoom();

  canvas.set_world_space(false);
  canvas.fill_rect(Rect(0, 0, screen.x, screen.y), Color::rgba(10, 13, 20, 158));  // (0.04, 0.05, 0.08) at 0.62

  // Panel coordinates through the canvas' world camera: scaled to fit, centred.
  const double s = fit_scale();
  // Looking at the panel's middle puts it in the centre of the screen, which is where to_screen()
  // expects it.
  canvas.set_camera(size_ / 2.0, s);
  canvas.set_world_space(true);
  std::vector<Vec2> pts;
  for (const Item& it : items_) {
    switch (it.type) {
      case Item::Type::Box:
        rounded(pts, it.rect, it.radius);
        // The border is the full shape in the border colour, with a smaller one laid over it. The
        // inner radius shrinks by the same amount, 12 to 9 for a border of 3, so the rim stays
        // even around the corners.
        canvas.fill_polygon(pts, it.border);
        rounded(pts, it.rect.grown(-it.border_width), std::max(0.0, it.radius - it.border_width));
        canvas.fill_polygon(pts, it.fill);
        break;
      case Item::Type::Panel:
      {
        const Ui::Style style = it.style == Item::Style::Paper
                                    ? Ui::paper(PANEL_MARGIN)
                                    : Ui::box("assets/ui/buttons/SmallRedSquareButton_Regular.png", 36, 8, 1.0);
        canvas.set_world_space(false);  // styles draw in screen pixels
        // The rectangle is converted by hand and the scale passed along, since the camera doesn't
        // apply here. World space is switched on again for the next item.
        style->draw(canvas, to_screen(it.rect), s, 1.0);
        canvas.set_world_space(true);
      }
        break;
      case Item::Type::Text:
        ui_text::draw(canvas, it.text, it.rect.position(), it.size, it.fill, it.outline, it.border, it.align);
        break;
      case Item::Type::Arrow:
        draw_arrow(canvas, it.rect);
        break;
      case Item::Type::Picture: {
        const Resolved r = resolve(it.picture);
        if (!r.image || !(r.src.w > 0) || !(r.src.h > 0)) break;
        // The smaller ratio fits the picture in whole without distorting it: 100 x 50 in a 44 x 44
        // place is drawn 44 x 22, 11 pixels down.
        const double k = std::min(it.rect.w / r.src.w, it.rect.h / r.src.h);
        const double w = r.src.w * k, h = r.src.h * k;
        canvas.draw_image(*r.image, r.src, Rect(it.rect.x + (it.rect.w - w) / 2.0, it.rect.y + (it.rect.h - h) / 2.0, w, h));
        break;
      }
    }
  }
  canvas.set_camera(pan, zoom);
  canvas.set_world_space(world);
}

}  // namespace ewt

/*
 * Works out the rectangle an entity visibly fills in the world, leaving out the transparent
 * margins of its picture. visual_rect() picks the picture and the place where it stands, place()
 * maps the opaque part into that place, and opaque_part() finds that part by scanning pixels, once
 * per image and region, through a cache shared by all calls. Entities without a usable picture get
 * a footprint or a square built from their radius.
 */
#include "ui/visual_rect.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "core/format.h"
#include "platform/assets.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "world/art.h"

namespace ewt {

namespace {

// Identifies a region by image address and whole-pixel bounds; std::tie gives the strict ordering
// that std::map needs.
struct PartKey {
  const Image* image;
  int x, y, w, h;
  bool operator<(const PartKey& o) const {
    return std::tie(image, x, y, w, h) < std::tie(o.image, o.x, o.y, o.w, o.h);
  }
};

struct PartEntry {
  Picture keep;  // holds the image, so its address is not reused meanwhile
  Rect used;
};

std::map<PartKey, PartEntry>& part_cache() {
  static std::map<PartKey, PartEntry> cache;
  return cache;
}

// A square standing on the entity's position: radius 10 at (100, 100) gives x 90 to 110 and y 80
// to 100.
Rect fallback(const Entity& e) { return Rect(e.pos.x - e.radius, e.pos.y - 2.0 * e.radius, 2.0 * e.radius, 2.0 * e.radius); }

// The picture's used part placed at dst (the whole picture's place), mirrored when asked.
Rect place(const Picture& pic, Rect src, Rect dst, bool mirrored) {
  const Rect used = opaque_part(pic, src);
  // An empty source side uses scale 1, which avoids dividing by zero.
  const double sx = src.w > 0.0 ? dst.w / src.w : 1.0, sy = src.h > 0.0 ? dst.h / src.h : 1.0;
  double ux = used.x - src.x;
  // Mirroring swaps the left and right margins: in a 192 wide source, a used part at 40 with width
  // 100 moves to 192 - 40 - 100 = 52.
  if (mirrored) ux = src.w - ux - used.w;
  return Rect(dst.x + ux * sx, dst.y + (used.y - src.y) * sy, used.w * sx, used.h * sy);
}

}  // namespace

Rect opaque_part(const Picture& image, Rect part) {
  if (!image || image->empty()) return part;
  // Clamped to the image so that the scan below reads only existing pixels. If nothing is left,
  // the part comes back unchanged.
  const int x0 = std::max(0, static_cast<int>(part.x)), y0 = std::max(0, static_cast<int>(part.y));
  const int x1 = std::min(image->width(), static_cast<int>(part.right()));
  const int y1 = std::min(image->height(), static_cast<int>(part.bottom()));
  if (x1 <= x0 || y1 <= y0) return part;
  const PartKey key{image.get(), x0, y0, x1 - x0, y1 - y0};
  auto& cache = part_cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second.used;
  // The bounds start inside out, so hx < lx after the scan means no visible pixel was found.
  int lx = x1, ly = y1, hx = x0 - 1, hy = y0 - 1;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (image->get(x, y).a == 0) continue;
      lx = std::min(lx, x);
      hx = std::max(hx, x);
      ly = std::min(ly, y);
      hy = std::max(hy, y);
    }
  }
  // Both bounds are inclusive, hence the + 1: columns 10 to 53 are 44 wide. A fully transparent
  // part counts as used whole.
  const Rect used = hx < lx ? part : Rect(lx, ly, hx - lx + 1, hy - ly + 1);
  cache.emplace(key, PartEntry{image, used});
  return used;
}

Rect visual_rect(const Entity& e, const Match& m) {
  Assets* assets = Art::assets();
  if (e.is_building()) {
    const auto& b = static_cast<const Building&>(e);
    const std::string faction = m.faction_of(b.owner_id);
    const std::string sprite = b.def != nullptr ? b.def->sprite : b.kind;
    BuildingPicture pic = Art::faction_building(b.kind, sprite, Defs::clan_color(b.owner_id), faction);
    if (!b.complete && faction == "human") {
      // If there is no construction picture, the finished building's picture stays in use.
      if (Picture site = Art::construction_texture(sprite)) pic = BuildingPicture{site, 1.0};
    }
    if (!pic.picture) return b.footprint();
    Rect src(0, 0, pic.picture->width(), pic.picture->height());
    if (faction == "human" && sprite == "goblin_tower") src = Rect(0, 0, std::min(256.0, src.w), std::min(192.0, src.h));
    const double w = src.w * pic.scale, h = src.h * pic.scale;
    // Centred on the position, with the bottom edge 16 px below it: a height of 192 spans y - 176
    // to y + 16.
    return place(pic.picture, src, Rect(b.pos.x - w / 2.0, b.pos.y - h + 16.0, w, h), b.flipped);
  }
  if (e.is_resource() && assets != nullptr) {
    const auto& r = static_cast<const ResourceNode&>(e);
    if (r.kind == "tree") {
      Picture sheet = assets->load_image(strf("assets/environment/resources/tree%d.png", r.picture));
      // Pictures 1 and 2 have frames 256 high, the others 192; only the sheet's first frame is
      // measured.
      const double h = r.picture <= 2 ? 256.0 : 192.0;
      if (!sheet) return fallback(e);
      const Vec2 c = r.pos + r.sprite_offset;
      return place(sheet, Rect(0, 0, 192.0, h), Rect(c.x - 96.0, c.y - h / 2.0, 192.0, h), r.mirrored);
    }
    if (r.kind == "gold") {
      // The remainder plus one selects one of six files, so variant 7 uses number 2.
      Picture pic = assets->load_image(strf("assets/environment/resources/gold_stone_%d.png", static_cast<int>(r.variant % 6 + 1)));
      if (!pic) return fallback(e);
      const double w = pic->width(), h = pic->height();
      const Vec2 c = r.pos + r.sprite_offset;
      return place(pic, Rect(0, 0, w, h), Rect(c.x - w / 2.0, c.y - h / 2.0, w, h), r.mirrored);
    }
  }
  return fallback(e);
}

}  // namespace ewt

/*
 * Turns a PanelPicture description into an image and shrinks images to a button's box.
 * resolve_picture() picks the source by kind; kinds that come as sprite sets go through
 * first_idle(), which cuts out one frame. fit_picture() is a separate step on any image. Both cuts
 * and scaled copies stay in function-local maps for the whole run, so repeated panel rebuilds
 * reuse them.
 */
#include "ui/hud_selection_pictures.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <algorithm>

#include "platform/assets.h"
#include "sim/defs.h"
#include "world/art.h"

namespace ewt {

namespace {

// The first idle frame of a set (else its first frame of anything), cut to a
// picture of its own and kept, so the same frame is cut once per run.
std::shared_ptr<const Image> first_idle(const SpriteSet& set) {
  if (!set) return nullptr;
  const SpriteFrame* f = set->frame("idle", 0);
  // A set without an idle animation still gives a picture, taken from its first animation if that
  // has frames.
  if (f == nullptr && !set->animations().empty() && !set->animations().front().frames.empty()) {
    f = &set->animations().front().frames.front();
  }
  if (f == nullptr || !f->image) return nullptr;
  static std::map<std::pair<const Image*, std::string>, std::shared_ptr<const Image>> cut;
  // The rectangle is part of the key because many frames can share one sheet image.
  const std::string key = std::to_string(f->rect.x) + ":" + std::to_string(f->rect.y) + ":" + std::to_string(f->rect.w) +
                          ":" + std::to_string(f->rect.h);
  auto& slot = cut[{f->image.get(), key}];
  if (!slot) {
    slot = std::make_shared<const Image>(f->image->cut(static_cast<int>(std::lround(f->rect.x)),
                                                       static_cast<int>(std::lround(f->rect.y)),
                                                       static_cast<int>(std::lround(f->rect.w)),
                                                       static_cast<int>(std::lround(f->rect.h))));
  }
  return slot;
}

}  // namespace

std::shared_ptr<const Image> fit_picture(const std::shared_ptr<const Image>& img, int max_w, int max_h) {
  if (!img || img->empty() || max_w <= 0 || max_h <= 0) return img;
  if (img->width() <= max_w && img->height() <= max_h) return img;
  static std::map<std::tuple<const Image*, int, int>, std::pair<std::shared_ptr<const Image>, std::shared_ptr<const Image>>> made;
  auto& slot = made[{img.get(), max_w, max_h}];
  // The entry holds its source as well as the copy, so the source's address cannot pass to another
  // image while it serves as the key.
  if (slot.first != img || !slot.second) {
    // The tighter axis decides: 80x120 into 40x36 gives k = min(0.5, 0.3) = 0.3, so 24x36.
    const double k = std::min(static_cast<double>(max_w) / img->width(), static_cast<double>(max_h) / img->height());
    // At least one pixel per side: 400x4 into 40x36 has k = 0.1, and its height of 0.4 would round
    // to 0.
    const int w = std::max(1, static_cast<int>(std::lround(img->width() * k)));
    const int h = std::max(1, static_cast<int>(std::lround(img->height() * k)));
    slot = {img, std::make_shared<const Image>(img->resized(w, h, true))};
  }
  return slot.second;
}

std::shared_ptr<const Image> resolve_picture(const PanelPicture& p) {
  using K = PanelPicture::Kind;
  switch (p.kind) {
    case K::None: return nullptr;
    case K::Icon: return Art::icon(p.n);
    case K::Avatar: return Art::avatar(p.n);
    case K::File: return Art::assets() != nullptr ? Art::assets()->load_image(p.path) : nullptr;
    case K::Building: {
      const BuildingDef* def = Defs::building_def(p.what);
      // An unknown building name ends here, before def->sprite is read.
      if (def == nullptr) return nullptr;
      const BuildingPicture bp = Art::faction_building(p.what, def->sprite, p.color, p.faction);
      return Art::recolored(bp.picture, p.owner);
    }
    case K::GoblinAvatar: return Art::goblin_avatar(p.what);
    case K::GoblinIdle: return first_idle(Art::unit_frames(p.what, "blue", "goblin"));
    // The owner's recolouring is applied to the whole set before the idle frame is cut.
    case K::UnitIdle: return first_idle(Art::recolored(Art::unit_frames(p.what, p.color, p.faction), p.owner));
    case K::WildHorse: return first_idle(Art::wild_horse_frames(p.n));
    case K::HornIcon: return Art::horn_icon();
    case K::MendIcon: return Art::mend_icon();
  }
  return nullptr;
}

}  // namespace ewt

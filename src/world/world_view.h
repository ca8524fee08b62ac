#pragma once
// WorldView: draws a running match through its camera. From the bottom up:
// the terrain layers, the decoration that lies under everything, every
// entity with its sprite in y order (registration order breaking ties) with
// the standing decoration among them, the selection rings and health bars,
// the clouds, and the night tint.
//
// The view only reads the simulation's public state, by id, every frame.
// What is only for the eye lives here, keyed by entity id: the playing
// animation and its time, the facing, the see-through fading of trees and
// buildings that hide units, the last position (to tell walking from
// standing). Presentation randomness comes from the unseeded generator only;
// the match's generator is never touched, so a view can never change the
// battle. The cloud records are copied at construction and drift here.
//
// Hidden entities (the fog's is_hidden) are not drawn. A unit whose
// animation set is missing is drawn as a small clan-coloured figure so the
// battle stays readable without art.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/geometry.h"
#include "platform/animated_sprite.h"
#include "platform/color.h"
#include "platform/draw_list.h"
#include "sim/entity.h"
#include "sim/match.h"
#include "world/art.h"

namespace ewt {

class Assets;
class Building;
class Canvas;
class CameraRig;
class Fog;
class ResourceNode;
class TerrainLayers;
class Unit;

class WorldView {
 public:
  static constexpr double FADE_EVERY = 0.12;      // s between see-through passes
  static constexpr double FADED_ALPHA = 0.42;
  static constexpr double CLOUD_ALPHA = 0.55;
  static constexpr double CLOUD_WRAP = 300.0;     // px beyond the map before a cloud wraps

  // Builds the terrain layers from the match's map and binds Art to this
  // facade (rebinding, and so emptying Art's caches, when it was bound to
  // another one).
  WorldView(Match& match, Assets& assets);
  ~WorldView();
  WorldView(const WorldView&) = delete;
  WorldView& operator=(const WorldView&) = delete;

  // The fog whose hidden entities are not drawn; none shows everything.
  Fog* fog = nullptr;
  // Night tint: white is full daylight; darker colours dim the world.
  Color night = Color::rgba(255, 255, 255);

  // Once per drawn frame: animation time, flashes, walking or standing,
  // see-through fading, cloud drift.
  void frame(double dt, const CameraRig& cam);
  // Draws the world through the camera (its shake offset included).
  void draw(Canvas& canvas, const CameraRig& cam);

  bool is_hidden(const Entity& e) const;
  // Entities drawn in the last draw().
  int drawn_entities() const { return drawn_; }
  // The animation a unit shows now ("" when it has no look yet).
  std::string animation_of(EntityId id) const;
  bool faded(EntityId id) const;
  const std::vector<CloudRecord>& clouds() const { return clouds_; }

  // The animation name for a unit's state, walking or not (for tests too).
  static std::string pick_animation(const Unit& u, bool walking, const SpriteFrames* set);

 private:
  struct Look {
    AnimatedSprite body;
    std::string set_key;  // what the set was made from; a change rebuilds it
    Vec2 last_pos{};
    bool walking = false;
    bool facing_left = false;
    bool faded = false;
    bool seen = false;    // touched this frame (looks of gone ids are dropped)
    double alpha = 1.0;
  };

  Look& look_of(const Entity& e);
  void update_unit(const Unit& u, Look& look, double dt);
  void update_node(const ResourceNode& r, Look& look, double dt);
  void see_through_pass(const CameraRig& cam);
  Rect picture_rect(const Entity& e) const;

  void add_unit(const Unit& u, Look& look);
  void add_building(const Building& b, Look& look);
  void add_node(const ResourceNode& r, Look& look);
  // The ring at the feet (under the body) or the health bar (over it).
  void add_marks(const Entity& e, bool ring_pass);
  BuildingPicture building_picture(const Building& b, Color& tint, Rect& src) const;

  Match& match_;
  std::unique_ptr<TerrainLayers> terrain_;
  std::unordered_map<EntityId, Look> looks_;
  std::vector<CloudRecord> clouds_;
  std::vector<SpriteSet> decor_sets_;  // one per match decor record
  DrawList list_;
  std::vector<Picture> keep_alive_;  // single pictures drawn this frame
  double seconds_ = 0.0;
  double fade_t_ = 0.0;
  int drawn_ = 0;
};

}  // namespace ewt

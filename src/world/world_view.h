#pragma once
// WorldView: draws a running match through its camera. From the bottom up:
// the terrain layers, the decoration that lies under everything, every
// entity with its sprite in y order (registration order breaking ties) with
// the standing decoration among them (stumps too), the marks on units and
// buildings (unit_overlays.h, building_overlays.h: rings, bars, ranks, loads,
// flags, heads, badges, alert bubbles; a field's crops), then the one-shot
// effects, the missiles in flight, the clouds and the night tint. Ruins lie
// on the ground under every object; missiles cast a small shadow on the
// ground point under their arc.
//
// Animations: the body plays what the simulation chose (`Unit::anim`,
// `ResourceNode::anim`) and faces the way it says (`facing_left`). Every
// swing (`Unit::swings`) starts "attack" from its first frame; an "attack"
// is never cut while it plays, then "idle" shows for the rest of the
// cooldown.
//
// Effects: the view puts its own presenter in front of the match's (and
// gives the old one back when it goes), so every effect() of the battle
// starts an animation in the view's effect list; everything else passes on
// unchanged. A scene that installs its presenter later hands it over with
// set_inner_presenter().
//
// Light: the canvas can only darken, so the white hit flash (x1.6), the red
// blink of an order's target (1.8, 0.5, 0.45) and the selection look of
// buildings, trees and gold stones (x1.3) draw brightened copies of the
// frame, made once per frame and factor.
//
// The view only reads the simulation's public state, by id, every frame.
// What is only for the eye lives here, keyed by entity id: the playing
// animation and its time, the see-through fading of trees and buildings
// that hide units, a regrown tree's growing in over frame time.
// Presentation randomness comes from the unseeded generator only; the
// match's generator is never touched, so a view can never change the
// battle. The cloud records are copied at construction and drift here.
//
// Hidden entities (the fog's is_hidden) are not drawn; the view's frame
// steps the attached fog. A unit whose
// animation set is missing is drawn as a small clan-coloured figure so the
// battle stays readable without art.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/geometry.h"
#include "platform/animated_sprite.h"
#include "platform/color.h"
#include "platform/draw_list.h"
#include "sim/entity.h"
#include "sim/match.h"
#include "world/art.h"
#include "world/bright_frames.h"
#include "world/effect_list.h"
#include "world/turned_pictures.h"
#include "world/view_presenter.h"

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

  // The presenter behind the view's own (null: the silent one).
  void set_inner_presenter(Presenter* p) { presenter_.set_inner(p); }
  Presenter& presenter() { return presenter_; }
  EffectList& effects() { return effects_; }
  const EffectList& effects() const { return effects_; }

  // The fog whose hidden entities are not drawn; none shows everything.
  Fog* fog = nullptr;
  // The marks over units and buildings beyond the selection ring and the
  // health bar (flags, ranks, work, loads, badges, alerts ...); off only to
  // measure what they cost.
  bool overlays = true;
  // Night tint: white is full daylight; darker colours dim the world.
  Color night = Color::rgba(255, 255, 255);

  // Once per drawn frame: animation time, flashes, walking or standing,
  // see-through fading, cloud drift.
  void frame(double dt, const CameraRig& cam);
  // Draws the world through the camera (its shake offset included).
  void draw(Canvas& canvas, const CameraRig& cam);

  bool is_hidden(const Entity& e) const;
  // Entities, missiles and stumps drawn in the last draw().
  int drawn_entities() const { return drawn_; }
  int drawn_missiles() const { return drawn_missiles_; }
  int drawn_stumps() const { return drawn_stumps_; }
  // The animation a mounted unit's horse or pig plays ("" without one).
  std::string mount_animation_of(EntityId id) const;
  // The animation a unit shows now ("" when it has no look yet).
  std::string animation_of(EntityId id) const;
  bool faded(EntityId id) const;
  // The screen-independent y of the top of a unit's body as drawn now (the
  // first opaque row of its frame); its position's y without a picture.
  double body_top(EntityId id) const;
  // Whether a unit or herd animal is drawn facing left (false with no look).
  bool faces_left(EntityId id) const;
  const std::vector<CloudRecord>& clouds() const { return clouds_; }

  // The animation a unit's body plays for what the simulation chose
  // (`Unit::anim`), falling back to what the set has.
  static std::string pick_animation(const Unit& u, const SpriteFrames* set);
  // The scale of a regrown tree `seconds` after it appeared: 0.2 growing to
  // 1 in 2.5 s, overshooting a little on the way.
  static double grow_in_scale(double seconds);
  // The scale a resource node is drawn at now (1 unless growing in).
  double node_scale(EntityId id) const;

  // Colour factors an entity is drawn with now (1 each: as drawn).
  struct Shine {
    double r = 1.0, g = 1.0, b = 1.0;
  };
  static Shine shine_of(const Entity& e);
  // Missile pictures and the scale they are drawn at; null path for a spark.
  struct MissileLook {
    const char* kind;
    const char* path;
    double scale;
  };
  static const MissileLook* missile_look(std::string_view kind);

 private:
  struct Look {
    AnimatedSprite body;
    std::string set_key;  // what the set was made from; a change rebuilds it
    AnimatedSprite mount;  // a ridden horse or pig: back layer, the front shows the same frame
    std::string mount_key;
    Vec2 last_pos{};
    bool walking = false;
    bool facing_left = false;
    bool faded = false;
    bool seen = false;    // touched this frame (looks of gone ids are dropped)
    double alpha = 1.0;
    int64_t swings = 0;   // the unit's swings when "attack" last started
    double grow = -1.0;   // seconds into a tree's growing in; below 0 when grown
  };

  Look& look_of(const Entity& e);
  void update_unit(const Unit& u, Look& look, double dt);
  void update_node(const ResourceNode& r, Look& look, double dt);
  void see_through_pass(const CameraRig& cam);
  Rect picture_rect(const Entity& e) const;

  static SpriteDraw body_draw(const Unit& u, const Look& look);
  void add_unit(const Unit& u, Look& look);
  void add_building(const Building& b, Look& look);
  void add_node(const ResourceNode& r, Look& look);
  // The ring at the feet (under the body) or the health bar (over it).
  void add_marks(const Entity& e, bool ring_pass);
  BuildingPicture building_picture(const Building& b, Color& tint, Rect& src) const;
  void add_fires(const Building& b, double alpha);
  void add_crops(const Building& b, double alpha);
  void add_stump(const ResourceNode& r);
  void add_mount(const Unit& u, const Look& look, bool front, Shine shine, double alpha);
  // One frame (or picture part) into dst, brightened first when a factor is above 1.
  void add_lit(double sort_y, const SpriteFrame& f, Rect dst, Color tint, bool flip, Shine shine);
  void draw_ruins(Canvas& canvas, const Rect& view);
  void draw_missiles(Canvas& canvas, const Rect& view, bool shadows);
  bool shown_at(Vec2 p) const;
  // Whether the faction's fields show whole-field pictures by stage.
  bool whole_field_art(const std::string& faction) const;
  Picture picture(const std::string& path, bool optional = false) const;

  Match& match_;
  EffectList effects_;
  ViewPresenter presenter_{effects_};
  BrightFrames bright_;
  TurnedPictures turned_;
  std::unique_ptr<TerrainLayers> terrain_;
  std::unordered_map<EntityId, Look> looks_;
  mutable std::unordered_map<std::string, bool> field_art_;  // faction -> has whole-field pictures
  std::vector<CloudRecord> clouds_;
  std::vector<SpriteSet> decor_sets_;  // one per match decor record
  DrawList list_;
  std::vector<Picture> keep_alive_;  // single pictures drawn this frame
  double seconds_ = 0.0;
  double fade_t_ = 0.0;
  int drawn_ = 0;
  int drawn_missiles_ = 0;
  int drawn_stumps_ = 0;
};

}  // namespace ewt

#pragma once
// Controls: the local player's mouse, keyboard and touch input turned into
// selections, camera moves and orders, plus the overlays it draws in the
// world (routes, selection corners, the aim, target rings, the rally flag,
// order marks, the placement ghost and the selection box).
//
// The match creates one through MatchHooks::make_controls in every mode but
// the title; the scene that shows the match then attach()es the camera, the
// fog and the device. Every order is a Command for Defs::LOCAL handed to
// Match::issue_command; nothing here changes the battle directly, and the
// match's generator is never touched.
//
// Entities are held by id (`selected`, `hover`, `groups`) and resolved
// through Match::get_entity every time, so a freed entity simply reads as
// gone. Match calls forget() when an entity leaves.
//
// Input arrives through input(): pointer, touch and key events that no
// interface widget took (the platform's queue decides that; a release goes
// to whoever took the press). Buttons and fingers are tracked even while
// input is off (a story's cut-scene, the result): a gesture that began or
// was under way then ends without any action, and set_enabled(false) and a
// focus loss drop every gesture in progress. Timers of gestures (long press,
// double tap, the group double press) run on the unscaled millisecond clock
// given to attach(); the hover refresh runs on frame time.
//
// Calls for the HUD: the selection (`selected`, my_units, selected_building,
// set_selection and the selection_changed signal), the groups (save_group,
// select_group, group_units, group_changed), placement (start_place,
// start_move, turn_ghost, cancel_place, try_place), the quick picks
// (select_army, select_builder, select_idle_pawn) and the battle orders
// (hold, retreat, attack_nearest, update_aim, end_aim; `ordered` tells which
// of hold and retreat ran). What Controls asks of the HUD in turn (the pause
// menu, the minimap size, the unit tree, the touch layout) goes through the
// callbacks in `hud`.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/signal.h"
#include "platform/color.h"
#include "platform/input_event.h"
#include "world/art.h"
#include "sim/defs.h"
#include "sim/entity.h"
#include "sim/match_hooks.h"

namespace ewt {

class Building;
class CameraRig;
class Canvas;
class Device;
class Fog;
class Match;
class Unit;

// What Controls asks of the HUD; an empty callback does nothing (false).
struct ControlsHud {
  std::function<void()> toggle_pause;     // Esc with nothing else to cancel
  std::function<void()> toggle_map_mode;  // M: small and big minimap in turn
  std::function<void()> open_unit_tree;   // T
  std::function<bool()> touch_ui;         // the touch layout is shown
};

class Controls : public ControlsBase {
 public:
  static constexpr double TAP_SLOP = 14.0;          // px a click may wander
  static constexpr double TOUCH_SLOP_SHARE = 0.035;  // of the view height, for a touch
  static constexpr int LONG_PRESS_MS = 350;
  static constexpr double NEAR_PICK = Defs::TILE * 6.0;
  static constexpr double DOUBLE_TAP_S = 0.4;
  static constexpr double GROUP_GLIDE_S = 0.5;     // a second press within this glides
  static constexpr double HOVER_EVERY = 0.08;      // s of frame time
  static constexpr double MARK_SECONDS = 0.5;
  static constexpr int WALL_MAX = 40;              // cells a wall line lays at most
  static constexpr int ROUTES_MAX = 60;            // routes drawn only up to this many selected
  static constexpr int GROUPS = 3;

  // An order mark: a ring that grows and fades where an order was given.
  struct Mark {
    Vec2 p;
    double t = MARK_SECONDS;  // seconds left
    Color c;
  };

  Controls();
  ~Controls() override;

  // --- signals ---
  Signal<> selection_changed;  // the selection or the placement state changed
  Signal<> group_changed;      // a control group was saved
  Signal<const std::string&> ordered;  // "hold" or "retreat"

  // --- wiring ---
  void setup(Match& match) override;
  // The scene's camera, fog (may be null: nothing hidden), device (may be
  // null: no cursor, no vibration) and unscaled millisecond clock (empty:
  // a clock that stands at 0).
  void attach(CameraRig* cam, Fog* fog, Device* device, std::function<uint64_t()> clock_ms);
  ControlsHud hud;

  // --- state ---
  Match* game = nullptr;
  std::vector<EntityId> selected;  // selection order; may hold ids of gone entities
  std::string place_kind;          // "" outside placement
  std::optional<Cell> ghost_cell;  // top-left cell of the ghost; unset before it was placed
  bool box_mode = false;           // the next one-finger touch boxes at once
  bool rally_mode = false;         // the next tap sets the rally point
  EntityId hover = -1;             // under the mouse pointer, refreshed every HOVER_EVERY
  bool aiming = false;
  Vec2 aim_to;
  std::map<int, std::vector<EntityId>> groups;  // 1..3 -> unit ids (not saved with the game)
  bool ghost_flip = false;
  EntityId moving_id = -1;
  std::optional<Cell> wall_start;

  bool enabled() const override { return enabled_; }
  // Turning input off drops every gesture in progress (and the hover).
  void set_enabled(bool on);
  // Input is taken now: enabled and the match not over.
  bool active() const;
  bool placing() const { return !place_kind.empty(); }

  // --- per frame ---
  // Hover, order marks, the long press.
  void frame(double dt);
  // The overlays, in world space through the attached camera.
  void draw(Canvas& canvas);

  // --- input ---
  // One event no widget took; true when it was used.
  bool input(const InputEvent& e);
  // Forgets every gesture in progress (fingers, drags, the box); the next
  // events start afresh.
  void reset_gestures();
  // The touch slop now: 14 px, or 3.5 % of the view's height when larger.
  double touch_slop() const;

  // --- picking and selection ---
  void tap(Vec2 screen, bool mouse = false);
  Entity* entity_at(Vec2 world) const;
  static Rect unit_rect(const Unit& u);
  void set_selection(const std::vector<Entity*>& list);
  void set_selection_ids(const std::vector<EntityId>& ids);
  // The selected entities that still exist and are not dead.
  std::vector<Entity*> selection() const;
  std::vector<Unit*> my_units() const;
  Building* selected_building() const;
  void forget(int64_t entity_id) override;
  void box_select(Vec2 screen_a, Vec2 screen_b);
  void select_same_type(const std::string& kind, std::optional<Vec2> around = std::nullopt);
  void save_group(int n);
  void select_group(int n);
  std::vector<Unit*> group_units(int n) const;
  void select_army();
  void select_builder();
  void select_idle_pawn();

  // --- battle orders ---
  void hold();
  void retreat();
  void attack_nearest();
  Vec2 army_centre() const;
  void update_aim(Vec2 drag);
  void end_aim();

  // --- context orders ---
  void command_at(Vec2 world);
  void set_rally(Vec2 world);
  static Vec2 rally_anchor(const Entity& e);
  const std::vector<Mark>& marks() const { return _marks; }

  // --- placement ---
  void start_place(const std::string& kind);
  void start_move(const Building& b);
  void turn_ghost();
  void cancel_place();
  bool try_place(Cell c);
  static std::vector<Cell> wall_cells(Cell a, Cell b);
  void _update_ghost(Vec2 screen);
  // The footprint of the kind being placed, in cells ((1, 1) for none).
  Cell place_size() const;
  // Does the screen point lie on the ghost (the footprint and the picture above it)?
  bool on_ghost(Vec2 screen) const;

  // --- for tests and tools ---
  bool boxing() const { return _boxing; }
  Rect box_rect_world() const;
  int fingers_down() const { return static_cast<int>(_touches.size()); }
  bool middle_dragging() const { return _mid_drag; }
  bool left_dragging() const { return _mouse_drag; }
  CameraRig* camera() const { return cam_; }

 private:
  // Input routes.
  void _finger_down(const InputEvent& e);
  void _finger_up(const InputEvent& e);
  void _finger_drag(const InputEvent& e);
  void _mouse_button(const InputEvent& e);
  void _mouse_motion(const InputEvent& e);
  bool _key(const InputEvent& e);
  void _long_press_test();
  void _place_tap(Vec2 screen, bool mouse);
  Vec2 _to_world(Vec2 screen) const;
  Vec2 _to_screen(Vec2 world) const;
  double _now_s() const;
  uint64_t _now_ms() const;
  void _measure_pinch();

  // Orders.
  void _issue(const Value& cmd);
  void _mark(Vec2 p, const char* hex);
  void _acknowledge(bool fight = false);
  void _put_to_work();
  void _toast(const std::string& text);
  void _play(const std::string& sound);
  bool _own_unit(const Entity* e) const;
  bool _visible(const Entity& e) const;
  void _glide_to(Vec2 p, double seconds);
  void _refresh_cursor();

  // Overlays.
  void _draw_routes(Canvas& c);
  void _draw_corners(Canvas& c);
  void _draw_aim(Canvas& c);
  void _draw_target_rings(Canvas& c);
  void _draw_rally(Canvas& c);
  void _draw_marks(Canvas& c);
  void _draw_ghost(Canvas& c);
  void _draw_box(Canvas& c);

  bool enabled_ = true;
  CameraRig* cam_ = nullptr;
  Fog* fog_ = nullptr;
  Device* device_ = nullptr;
  std::function<uint64_t()> clock_ms_;

  // Fingers in the order they went down (the first two make a pinch).
  std::vector<std::pair<int, Vec2>> _touches;
  std::pair<int, int> _pinch_pair{-1, -1};  // the two fingers _pinch_d was measured between
  Vec2 _press;
  bool _moved = false;
  Vec2 _box_from, _box_to;
  bool _boxing = false;
  double _pinch_d = 0.0;
  uint64_t _press_ms = 0;
  bool _held = false;
  bool _touch_void = false;  // the touch gesture began or ran while input was off
  bool _mouse_drag = false;
  bool _mouse_void = false;  // the left press began or ran while input was off
  bool _mid_drag = false;
  bool _mid_void = false;
  Vec2 _pointer;                // where the mouse pointer was last seen
  bool _pointer_known = false;
  EntityId _last_tap_id = -1;
  double _last_tap_t = -100.0;
  std::vector<Mark> _marks;
  double _hover_t = 0.0;
  std::map<int, double> _group_tap;
  double _seconds = 0.0;  // frame time shown so far (pulses and dots)
  Picture _banner;
  bool _banner_tried = false;
};

}  // namespace ewt

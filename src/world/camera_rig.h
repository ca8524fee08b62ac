#pragma once
// The view onto the battlefield: pan by keyboard and drag, zoom about a
// screen point, smooth glides for scripted scenes, shake for impacts,
// screen <-> world conversions, and the hearing range for sounds.
//
// Presentation only: nothing in the rules reads it, so each machine of a
// network match has its own. The shake draws from the unseeded presentation
// generator.
//
// The position is the world point at the centre of the view; the view shows
// screen_size / zoom world pixels. `position` and `zoom` are public so the
// save slot, a network rebuild and the title's drift can write them; every
// conversion reads the zoom through safe_zoom(), so a bad value written
// there can never make a conversion non-finite.
//
// Clamping keeps the view inside `bounds`: each axis of the position is held
// in lo..max(lo, hi) with lo = bounds' top-left + half the view and hi =
// bounds' bottom-right - half the view; a view larger than the bounds sits at
// lo. Clamping does nothing before the camera has entered its scene.
#include <memory>
#include <optional>

#include "core/geometry.h"
#include "core/presentation_rng.h"
#include "platform/input_event.h"

namespace ewt {

class Canvas;
struct CameraState;

// A running (or finished) glide. Callers keep the shared pointer and poll
// finished() to wait for its end; a glide replaced by a newer one counts as
// finished where it stopped.
struct CameraGlide {
  Vec2 from;
  Vec2 to;
  double from_zoom = 1.0;
  double to_zoom = -1.0;  // <= 0: the zoom is left alone
  double seconds = 0.0;
  double elapsed = 0.0;
  bool running = true;

  bool finished() const { return !running; }
  // The eased share of the way done: 0.5 - 0.5 cos(pi t), t = elapsed / seconds.
  double eased() const;
};

class CameraRig {
 public:
  static constexpr double ZOOM_MIN = 0.45;
  static constexpr double ZOOM_MAX = 1.4;
  static constexpr double ZOOM_DEFAULT = 0.8;
  static constexpr double ZOOM_NOTCH = 1.1;          // one wheel step
  static constexpr double RESTORE_ZOOM_MIN = 0.05;  // a saved zoom outside this is refused
  static constexpr double RESTORE_ZOOM_MAX = 10.0;
  static constexpr double HEAR_MARGIN = 300.0;       // px around the view that can be heard
  static constexpr double PAN_SPEED = 900.0;         // screen px per second
  static constexpr double SHAKE_FALL = 30.0;         // shake strength lost per second

  CameraRig();

  // --- state, read and written directly ---
  Vec2 position;
  double zoom = ZOOM_DEFAULT;
  Rect bounds;
  Vec2 screen_size{1280.0, 720.0};
  double shake_amount = 0.0;
  bool keyboard_pan = true;  // off for the title's background camera
  bool text_focus = false;   // a text field has the keyboard: no keyboard pan

  // Takes the bounds and the snapped position that set-up left in the match.
  void take_state(const CameraState& state);

  // The camera becomes part of the scene: clamping starts, the view is clamped.
  void enter_scene();
  bool in_scene() const { return in_scene_; }

  // The zoom the conversions use: `zoom` when finite and above 0, else the default.
  double safe_zoom() const;
  // Points the canvas's world camera at what this camera shows.
  void apply_to(Canvas& canvas) const;
  Vec2 view_size() const;
  Rect view_rect() const;
  void clamp_view();

  // Moves there at once, clamps, and ends any glide.
  void snap_to(Vec2 p);
  // Drag panning: the world follows the pointer. Refused while gliding.
  void pan_screen(Vec2 delta_px);
  // Multiplies the zoom (clamped to ZOOM_MIN..ZOOM_MAX) keeping the world
  // point under screen_pos in place, then clamps.
  void zoom_at(double factor, Vec2 screen_pos);

  Vec2 screen_to_world(Vec2 p) const;
  Vec2 world_to_screen(Vec2 p) const;

  // Without `at`, or when `at` can be heard: the strength becomes the larger
  // of the current one and `amount`.
  void shake(double amount, std::optional<Vec2> at = std::nullopt);
  // Inside the view grown by HEAR_MARGIN on every side (edges included).
  bool can_hear(Vec2 p) const;

  // Ends any running glide where it stands and starts a new one to p over
  // `seconds` (sine ease in and out); the zoom glides too when to_zoom > 0.
  // seconds <= 0 (or not finite) moves there at once and returns a finished
  // glide. A non-finite target is refused (finished, nothing moves).
  std::shared_ptr<CameraGlide> glide_to(Vec2 p, double seconds, double to_zoom = -1.0);
  bool is_gliding() const;

  // A position and zoom from a save or another match: the position is taken
  // only when finite, the zoom only when finite and within
  // RESTORE_ZOOM_MIN..RESTORE_ZOOM_MAX (it is not held to the player's
  // limits); otherwise the current value stays. Then clamps.
  void restore(Vec2 pos, double restored_zoom);

  // Keeps track of the held pan keys: the arrows by key code, W/A/S/D by
  // their place on the keyboard. Never takes the event.
  void key_input(const InputEvent& e);
  // Forgets every held key (focus lost, scene left).
  void release_keys();
  // The unit-less keyboard direction now (zero when panning is off or a
  // text field has focus).
  Vec2 pan_direction() const;

  // Once per drawn frame: glide, keyboard pan, clamp, shake.
  void frame(double dt);
  // This frame's picture displacement from the shake (not part of the position).
  Vec2 draw_offset() const { return draw_offset_; }

  // Presentation generator for the shake (tests seed it).
  PresentationRng& shake_rng() { return shake_rng_; }

 private:
  void advance_glide(double dt);
  void apply_glide();

  bool in_scene_ = false;
  std::shared_ptr<CameraGlide> glide_;
  Vec2 draw_offset_;
  PresentationRng shake_rng_;
  // Held keys: arrows (left, right, up, down) and W, A, S, D by place.
  bool arrow_[4] = {false, false, false, false};
  bool wasd_[4] = {false, false, false, false};  // A (left), D (right), W (up), S (down)
};

}  // namespace ewt

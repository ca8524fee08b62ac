#pragma once
// Everything the HUD frame takes from outside the match, injected so both
// layouts and every button run headless: the device's kind, the clocks,
// the HUD scale, the sounds, and the ways of leaving or restarting a game.
//
// Until the settings service and its starters exist, the scene that shows
// the match fills the starters with working stand-ins (Restart replays the
// skirmish, Quit returns to the title). An empty starter hides nothing: its
// button still closes what it should and logs that it cannot go further.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/geometry.h"

namespace ewt {

class Device;
class InputQueue;

struct HudEnv {
  // --- the device ---
  bool touchscreen = false;   // the device has a touchscreen
  bool mobile = false;        // a phone or tablet build
  bool touch_env = false;     // EWT_TOUCH_UI is set
  double screen_short_px = 0.0;  // the screen's shorter side in pixels
  double screen_dpi = 0.0;       // its density (dots per inch)
  Device* device = nullptr;      // cursor shapes; may be null
  InputQueue* input = nullptr;   // the queue the HUD's widgets listen to; may be null

  // --- time ---
  // The unscaled millisecond clock (group-button holds). Empty: stands at 0.
  std::function<uint64_t()> clock_ms;

  // --- settings ---
  // The HUD scale for a view (the settings service's rule); empty: the
  // rule below from ui_size and the device.
  std::function<double(Vec2)> scale_for;
  // The HUD size setting: 0.0 automatic, else 1.0, 1.25 or 1.5.
  std::function<double()> ui_size;
  // The one-time tips already given, and marking one as given (saved).
  std::function<bool(const std::string&)> tip_seen;
  std::function<void(const std::string&)> mark_tip;

  // The kind of game the session last started ("skirmish", "tutorial",
  // "mission1", "net"); the unit tree's faction follows it. Empty: read
  // from the match (a skirmish without a story or network).
  std::function<std::string()> session_mode;

  // --- sounds (default: the Sfx service) ---
  std::function<void(const std::string&)> play;

  // --- starters ---
  std::function<void()> restart;
  std::function<void()> go_title;
  std::function<void()> start_skirmish_easy;
  std::function<void()> start_mission1;

  // --- network (empty outside network games) ---
  std::function<int()> worst_ping;

  // --- the world ---
  // Moves the camera to a world point (the big map's tap).
  std::function<void(Vec2)> look_at;

  static constexpr double HUD_FIT_W = 1110.0;
  // The scale the HUD is drawn at for a view of this size: the setting,
  // or when automatic 1.0 (1.5 on handhelds under 4.5 inches, else 1.2),
  // held between 1.0 and the larger of 1.0 and view width / HUD_FIT_W.
  double hud_scale(Vec2 view) const;
};

}  // namespace ewt

/*
 * Works out the HUD's drawing scale from an injected rule, the size setting or the device,
 * replacing unusable numbers with defaults.
 */
#include "ui/hud_env.h"

#include <algorithm>
#include <cmath>

namespace ewt {

double HudEnv::hud_scale(Vec2 view) const {
  if (scale_for) {
    const double k = scale_for(view);
    // An injected rule has the last word: its result skips the width limit below.
    return std::isfinite(k) && k > 0 ? k : 1.0;
  }
  double s = ui_size ? ui_size() : 0.0;
  if (!std::isfinite(s) || s <= 0.0) {
    s = 1.0;
    if (mobile) {
      const double dpi = std::max(1.0, std::isfinite(screen_dpi) ? screen_dpi : 1.0);
      const double inches = (std::isfinite(screen_short_px) ? screen_short_px : 0.0) / dpi;
      // For example, 1080 px at 480 dpi is 2.25 inches and gives 1.5.
      s = inches < 4.5 ? 1.5 : 1.2;
    }
  }
  const double fit = std::isfinite(view.x) ? view.x / HUD_FIT_W : 1.0;
  // The inner max keeps the upper bound from falling below 1.0, which std::clamp requires. A view
  // 1332 wide fits 1.2, so a setting of 1.5 is cut to 1.2.
  return std::clamp(s, 1.0, std::max(1.0, fit));
}

}  // namespace ewt

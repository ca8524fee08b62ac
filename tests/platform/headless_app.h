#pragma once
// The App the platform tests drive: no window on screen, frames stepped by
// hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/app.h"

namespace ewt {

// A headless App; a failure to start it fails the calling test with the
// reason (and gives a null pointer).
inline std::unique_ptr<App> headless_app(AppOptions options = {}) {
  options.window.headless = true;
  std::string reason;
  auto app = App::create(std::move(options), reason);
  EXPECT_NE(app, nullptr) << reason;
  return app;
}

}  // namespace ewt

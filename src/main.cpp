// Start-up: open the window (or run headless without a display), show the
// main scene and run until the window closes. Command-line switches are read
// by the main scene once it exists in full.
#include <cstdio>
#include <memory>
#include <string>

#include "main_scene.h"
#include "platform/app.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  ewt::AppOptions options;
  std::string reason;
  std::unique_ptr<ewt::App> app = ewt::App::create(options, reason);
  if (!app && !options.window.headless && ewt::Window::display_available()) {
    std::fprintf(stderr, "ewt: %s; going on without a window\n", reason.c_str());
    options.window.headless = true;
    app = ewt::App::create(options, reason);
  }
  if (!app) {
    std::fprintf(stderr, "ewt: %s\n", reason.c_str());
    return 1;
  }
  app->change_scene(std::make_unique<ewt::MainScene>());
  return app->run();
}

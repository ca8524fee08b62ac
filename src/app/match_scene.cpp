#include "app/match_scene.h"

#include <algorithm>
#include <cmath>

#include "ai/computer_hooks.h"
#include "platform/app.h"
#include "platform/canvas.h"
#include "sim/save/save_game.h"
#include "sound/sfx.h"
#include "ui/controls.h"
#include "world/fog.h"
#include "world/world_view.h"

namespace ewt {

namespace {
constexpr double kToastSeconds = 3.5;
constexpr size_t kToastsShown = 4;
}  // namespace

// Sounds to Sfx, shakes and hearing to the camera, toasts to the scene;
// also the live camera a save keeps.
class MatchScene::Out final : public Presenter, public ViewBase {
 public:
  explicit Out(MatchScene& scene) : scene_(scene) {}

  void toast(const std::string& text) override {
    auto& list = scene_.toasts_;
    list.push_back(Toast{text, kToastSeconds});
    while (list.size() > kToastsShown) list.pop_front();
  }
  void banner(const std::string& title, const std::string& subtitle, double seconds) override {
    (void)seconds;
    toast(subtitle.empty() ? title : title + ": " + subtitle);
  }
  void show_result(bool won) override { toast(won ? "Victory!" : "Defeat"); }
  void play(const std::string& sound, std::optional<Vec2> pos) override {
    if (Sfx* s = Sfx::instance()) s->play(sound, pos);
  }
  void play_music(const std::string& name, double fade_seconds) override {
    if (Sfx* s = Sfx::instance()) s->play_music(name, fade_seconds);
  }
  void voice(const std::string& line, std::optional<Vec2> pos, int gap_ms) override {
    if (Sfx* s = Sfx::instance()) s->voice(line, gap_ms, 900, pos);
  }
  bool try_voice(const std::string& line, int gap_ms, int hold_ms) override {
    Sfx* s = Sfx::instance();
    return s != nullptr && s->voice(line, gap_ms, hold_ms);
  }
  void effect(const std::string&, Vec2) override {}
  void shake(double amount, Vec2 pos) override { scene_.cam.shake(amount, pos); }
  bool can_hear(Vec2 pos) const override { return scene_.cam.can_hear(pos); }
  void forget(int64_t) override {}
  Vec2 view_position() const override { return scene_.cam.position; }
  double view_zoom() const override { return scene_.cam.zoom; }

 private:
  MatchScene& scene_;
};

MatchScene::MatchScene(Options options) : options_(std::move(options)), out_(std::make_unique<Out>(*this)) {
  build([this](Match& m, const MatchHooks& parts) {
    MatchHooks hooks = computer_hooks();
    SaveGame::install(hooks);
    hooks.make_fog = parts.make_fog;
    hooks.make_controls = parts.make_controls;
    m.setup("skirmish", options_.seed, options_.level, Value(), std::max(1, options_.opponents), options_.choices,
            hooks);
  });
}

MatchScene::MatchScene(const SessionWiring::MatchSetUp& set_up) : out_(std::make_unique<Out>(*this)) {
  build(set_up);
}

void MatchScene::build(const SessionWiring::MatchSetUp& set_up) {
  match.set_presenter(out_.get());
  MatchHooks parts;
  parts.make_fog = [] { return std::make_unique<Fog>(); };
  parts.make_controls = [] { return std::make_unique<Controls>(); };
  if (set_up) set_up(match, parts);
  cam.take_state(match.cam);
  cam.zoom = match.view_zoom;
  match.view = out_.get();
  fog_ = dynamic_cast<Fog*>(match.fog.get());
  controls_ = dynamic_cast<Controls*>(match.controls.get());
}

MatchScene::~MatchScene() {
  // The view hands the match its old presenter back; then the match drops ours.
  view_.reset();
  match.set_presenter(nullptr);
  match.view = nullptr;
  if (Sfx* s = Sfx::instance(); s != nullptr && has_app()) s->set_hearing(nullptr);
}

void MatchScene::enter() {
  if (has_app()) {
    cam.screen_size = app().canvas().size();
    view_ = std::make_unique<WorldView>(match, app().assets());
    if (Sfx* s = Sfx::instance()) s->set_hearing([this](Vec2 p) { return cam.can_hear(p); });
  }
  cam.enter_scene();
  if (view_) view_->fog = fog_;
  if (controls_ != nullptr) {
    App* a = has_app() ? &app() : nullptr;
    controls_->attach(&cam, fog_, a != nullptr ? &a->device() : nullptr,
                      [a] { return a != nullptr ? a->ticks_ms() : uint64_t{0}; });
  }
  if (fog_ != nullptr) fog_->update();
}

void MatchScene::tick(double dt) {
  if (!std::isfinite(dt) || dt <= 0.0) return;
  match._tick(dt);
}

void MatchScene::frame(double dt) {
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  cam.frame(dt);
  if (fog_ != nullptr) fog_->frame(dt);
  if (view_) view_->frame(dt, cam);
  if (controls_ != nullptr) controls_->frame(dt);
  match.frame(dt);
  for (Toast& t : toasts_) t.left -= dt;
  while (!toasts_.empty() && toasts_.front().left <= 0.0) toasts_.pop_front();
}

void MatchScene::draw(Canvas& canvas) {
  cam.screen_size = canvas.size();
  if (view_) view_->draw(canvas, cam);
  if (controls_ != nullptr) controls_->draw(canvas);
  // Plain toast lines, top centre.
  const Vec2 size = canvas.size();
  double y = 18.0;
  for (const Toast& t : toasts_) {
    const uint8_t a = static_cast<uint8_t>(std::clamp(t.left, 0.0, 1.0) * 255.0);
    canvas.draw_text(t.text, {size.x / 2.0 + 1.5, y + 1.5}, 20, Color::rgba(0, 0, 0, a), TextAlign::Center);
    canvas.draw_text(t.text, {size.x / 2.0, y}, 20, Color::rgba(255, 244, 214, a), TextAlign::Center);
    y += 28.0;
  }
  // Whatever the battle removed this frame is freed now.
  match.end_frame();
}

bool MatchScene::input(const InputEvent& e) {
  if (e.type == InputType::Key) cam.key_input(e);
  if (e.type == InputType::FocusLost) cam.release_keys();
  return controls_ != nullptr && controls_->input(e);
}

}  // namespace ewt

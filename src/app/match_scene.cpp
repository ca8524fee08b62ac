/*
 * Joins a match to the player's side of it: camera, world view, fog, controls, HUD and story
 * stage. The constructor sets the match up with this scene's parts, enter() binds them to the app
 * and the session, and then tick() advances the battle while frame() and draw() present it. The
 * match owns the fog, controls, HUD and story; the scene keeps plain pointers to them, null when
 * the match has none of the expected type. Much of the ordering here, above all in the destructor,
 * keeps those borrowed links valid.
 */
#include "app/match_scene.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include <cstdlib>
#include <set>

#include "ai/computer_hooks.h"
#include "app/main_scene.h"
#include "platform/app.h"
#include "platform/canvas.h"
#include "sim/save/save_game.h"
#include "sound/sfx.h"
#include "story/scene_stage.h"
#include "story/story.h"
#include "ui/controls.h"
#include "ui/hud.h"
#include "ui/hud_controls_link.h"
#include "ui/hud_parts.h"
#include "ui/ui.h"
#include "world/fog.h"
#include "world/world_view.h"

namespace ewt {

namespace {
// A plain toast is opaque for the first 2.5 seconds and fades over the last one, see draw().
constexpr double kToastSeconds = 3.5;
constexpr size_t kToastsShown = 4;
}  // namespace

// Sounds to Sfx, shakes and hearing to the camera, toasts to the scene;
// also the live camera a save keeps.
class MatchScene::Out final : public Presenter, public ViewBase {
 public:
  explicit Out(MatchScene& scene) : scene_(scene) {}

  // Until the HUD is built, lines wait in the scene's own list. A fifth one pushes out the oldest.
  void toast(const std::string& text) override {
    if (scene_.hud_ != nullptr && scene_.hud_->built()) {
      scene_.hud_->toast(text);
      return;
    }
    auto& list = scene_.toasts_;
    list.push_back(Toast{text, kToastSeconds});
    while (list.size() > kToastsShown) list.pop_front();
  }
  // The fallback is an ordinary toast such as "title: subtitle", which lasts the toast time and
  // ignores `seconds`.
  void banner(const std::string& title, const std::string& subtitle, double seconds) override {
    if (scene_.hud_ != nullptr && scene_.hud_->built()) {
      scene_.hud_->banner(title, subtitle, seconds);
      return;
    }
    toast(subtitle.empty() ? title : title + ": " + subtitle);
  }
  void show_result(bool won) override {
    if (scene_.hud_ != nullptr && scene_.hud_->built()) {
      scene_.hud_->show_result(won);
      return;
    }
    toast(won ? "Victory!" : "Defeat");
  }
  void play(const std::string& sound, std::optional<Vec2> pos) override {
    if (Sfx* s = Sfx::instance()) s->play(sound, pos);
  }
  void play_music(const std::string& name, double fade_seconds) override {
    if (Sfx* s = Sfx::instance()) s->play_music(name, fade_seconds);
  }
  // The caller gives no hold time here, so a fixed 900 ms is passed; try_voice() takes it as an
  // argument.
  void voice(const std::string& line, std::optional<Vec2> pos, int gap_ms) override {
    if (Sfx* s = Sfx::instance()) s->voice(line, gap_ms, 900, pos);
  }
  // False also when no Sfx is running, so the caller can tell that the line was not spoken.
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
    // Starts from the computer clans' hooks and lets the save code add its own. The scene's fog,
    // controls and HUD are laid on last, so they win over any set before.
    MatchHooks hooks = computer_hooks();
    SaveGame::install(hooks);
    hooks.make_fog = parts.make_fog;
    hooks.make_controls = parts.make_controls;
    hooks.make_hud = parts.make_hud;
    // At least one opponent is set up: 0 or a negative number becomes 1.
    m.setup("skirmish", options_.seed, options_.level, Value(), std::max(1, options_.opponents), options_.choices,
            hooks);
  });
}

MatchScene::MatchScene(const SessionWiring::MatchSetUp& set_up) : out_(std::make_unique<Out>(*this)) {
  build(set_up);
}

// The presenter goes in before set_up runs, so what the match says during its setup already
// reaches the scene. The part factories are only offered; set_up decides whether the match gets
// them.
void MatchScene::build(const SessionWiring::MatchSetUp& set_up) {
  match.set_presenter(out_.get());
  MatchHooks parts;
  parts.make_fog = [] { return std::make_unique<Fog>(); };
  parts.make_controls = [] { return std::make_unique<Controls>(); };
  parts.make_hud = [] { return std::make_unique<Hud>(); };
  if (set_up) set_up(match, parts);
  // The camera takes over the position and zoom the match holds, and only then is the match
  // pointed at the live camera.
  cam.take_state(match.cam);
  cam.zoom = match.view_zoom;
  match.view = out_.get();
  // The casts give null for a missing part or one of another type, which is why later code tests
  // these pointers.
  fog_ = dynamic_cast<Fog*>(match.fog.get());
  controls_ = dynamic_cast<Controls*>(match.controls.get());
  hud_ = dynamic_cast<Hud*>(match.hud.get());
  if (hud_ != nullptr) {
    if (controls_ != nullptr) {
      hud_link_ = std::make_unique<HudControlsLink>(*controls_);
      hud_->set_controls(hud_link_.get());
    }
    install_hud_parts(*hud_);
  }
}

MatchScene::~MatchScene() {
  // The story goes first: it holds the stage, which lends it this scene's parts.
  match.story.reset();
  story_ = nullptr;
  // The link is a member declared after the match, so it is destroyed before the match and its
  // HUD. The HUD must let go of it first.
  if (hud_ != nullptr) hud_->set_controls(nullptr);
  // The view hands the match its old presenter back; then the match drops ours.
  view_.reset();
  match.set_presenter(nullptr);
  // The presenter is also destroyed before the match and must not stay reachable as its view.
  match.view = nullptr;
  // The hearing function captures this scene, so it may not outlive it.
  if (Sfx* s = Sfx::instance(); s != nullptr && has_app()) s->set_hearing(nullptr);
}

// Works without an app too: there is then no world view, no input device and a clock that stays at
// 0. The HUD enters before the story, because the story's first objectives or panels go to the
// HUD.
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
  // Brings the fog up to date before the HUD and the story start.
  if (fog_ != nullptr) fog_->update();
  hud_enter();
  story_enter();
}

// The tips given in this run (the settings file keeps them once it exists).
static std::set<std::string>& tips_given() {
  static std::set<std::string> tips;
  return tips;
}

// Fills the HUD's environment in layers: defaults first, then what the app offers, then the
// session's versions, which replace the run-only tips. All of it must be in place before the HUD's
// own enter() at the end.
void MatchScene::hud_enter() {
  if (hud_ == nullptr) return;
  HudEnv& env = hud_->env;
  env.touchscreen = SDL_GetNumTouchDevices() > 0;
  env.touch_env = std::getenv("EWT_TOUCH_UI") != nullptr;
  env.tip_seen = [](const std::string& k) { return tips_given().contains(k); };
  env.mark_tip = [](const std::string& k) { tips_given().insert(k); };
  env.look_at = [this](Vec2 p) { cam.position = p; };
  env.worst_ping = worst_ping;
  if (has_app()) {
    App* a = &app();
    if (Ui::assets() != &a->assets()) Ui::init(&a->assets());  // as the world view binds Art
    env.device = &a->device();
    env.input = &a->input();
    env.clock_ms = [a] { return a->ticks_ms(); };
    if (session == nullptr) {
      // A scene made without a session: Restart replays this skirmish and
      // every way out returns to a plain title.
      Options again = options_;
      // The options are captured by value, so the new match does not read them from the scene it
      // replaces.
      env.restart = [a, again] { a->change_scene(std::make_unique<MatchScene>(again)); };
      env.go_title = [a] { a->change_scene(std::make_unique<MainScene>()); };
      env.start_skirmish_easy = [a, again] {
        Options easy = again;
        easy.level = "easy";
        a->change_scene(std::make_unique<MatchScene>(easy));
      };
      env.start_mission1 = env.go_title;
    }
    hud_->set_view_size(a->canvas().size());
  }
  if (Session* s = session) {
    env.mobile = s->options().mobile;
    env.scale_for = [s](Vec2 view) { return s->hud_scale(view); };
    env.ui_size = [s] { return s->ui_size; };
    env.session_mode = [s] { return s->mode; };
    env.tip_seen = [s](const std::string& k) { return s->tips_seen.is_dict() && s->tips_seen.has(k); };
    env.mark_tip = [s](const std::string& k) {
      // A tips value that is not a dictionary is replaced by an empty one before the key is set.
      // Each marked tip is saved at once.
      if (!s->tips_seen.is_dict()) s->tips_seen = Value(Dict());
      s->tips_seen.set(k, Value(true));
      s->save();
    };
    env.restart = [s] { s->restart(); };
    env.go_title = [s] { s->go_title(); };
    env.start_skirmish_easy = [s] { s->start_skirmish("easy"); };
    env.start_mission1 = [s] { s->start_mission1(); };
    Hud* h = hud_;
    // The lambda holds a plain HUD pointer. The connection is a member declared after the match,
    // so it is destroyed before the HUD is.
    ui_size_conn_ = s->ui_size_changed.connect([h] { h->ui_size_changed(); });
  }
  if (controls_ != nullptr) {
    Hud* h = hud_;
    controls_->hud.toggle_pause = [h] { h->toggle_pause(); };
    // Mode 0 becomes 1, and any other mode goes back to 0.
    controls_->hud.toggle_map_mode = [h] { h->set_map_mode(h->map_mode == 0 ? 1 : 0); };
    controls_->hud.open_unit_tree = [h] { h->open_unit_tree(); };
    controls_->hud.touch_ui = [h] { return h->touch_ui; };
  }
  hud_->enter();
  // What the battle said before the HUD stood (the map's name) goes to it.
  if (!toasts_.empty()) hud_->toast(toasts_.back().text);
  // Only the newest waiting line is handed over; older ones are dropped.
  toasts_.clear();
}

// --- story ---

void MatchScene::story_enter() {
  // The story comes from the match and is null in one without a story; then no stage is made.
  story_ = dynamic_cast<Story*>(match.story.get());
  if (story_ == nullptr) return;
  InputQueue* input = has_app() ? &app().input() : nullptr;
  story_stage_ = std::make_unique<SceneStage>(match, cam, view_.get(), controls_, input);
  // Without a HUD these callbacks stay unset. With one, they turn the story's own types into the
  // HUD's.
  if (Hud* h = hud_) {
    SceneStage& st = *story_stage_;
    st.on_objectives = [h](const std::string& title, const std::vector<StoryObjective>& items) {
      std::vector<ObjectiveItem> list;
      for (const StoryObjective& o : items) list.push_back(ObjectiveItem{o.id, o.text, o.done});
      h->set_objectives(title, list);
    };
    st.on_cinematic = [h](bool on) { h->set_cinematic(on); };
    st.on_panel = [h](const std::string& title, const std::vector<StoryPanelLine>& lines,
                      const std::vector<StoryButton>& buttons) {
      std::vector<std::pair<std::string, Hud::Action>> acts;
      for (const StoryButton& b : buttons) acts.emplace_back(b.caption, b.action);
      // The text lines become label widgets here, and the HUD takes ownership of them.
      std::vector<std::unique_ptr<gui::Widget>> extra;
      for (const StoryPanelLine& l : lines) extra.push_back(Ui::label(l.text, l.size, l.color));
      h->_menu_panel(title, acts, std::move(extra));
    };
  }
  // Last, since the story may use the stage's callbacks as soon as it enters.
  story_->enter(story_stage_.get());
}

void MatchScene::tick(double dt) {
  // A zero or broken step skips the battle tick altogether, whereas frame() counts it as 0 and
  // still updates.
  if (!std::isfinite(dt) || dt <= 0.0) return;
  match._tick(dt);
}

void MatchScene::frame(double dt) {
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  // The camera moves first, so the world view works with this frame's position.
  cam.frame(dt);
  if (fog_ != nullptr) fog_->frame(dt);
  if (view_) view_->frame(dt, cam);
  if (controls_ != nullptr) controls_->frame(dt);
  match.frame(dt);
  if (story_ != nullptr) story_->frame(dt);
  if (hud_ != nullptr) hud_->frame(dt);
  // Each toast starts with the same time and loses the same amount, so the front one runs out
  // first and checking the front is enough.
  for (Toast& t : toasts_) t.left -= dt;
  while (!toasts_.empty() && toasts_.front().left <= 0.0) toasts_.pop_front();
}

// Order is depth: the story's world layer lies under the controls' overlays and the HUD, its
// screen layer above them. The camera takes the canvas size each time, so it follows a resized
// window.
void MatchScene::draw(Canvas& canvas) {
  cam.screen_size = canvas.size();
  if (view_) view_->draw(canvas, cam);
  if (story_ != nullptr) story_->draw_world(canvas, cam);
  if (controls_ != nullptr) controls_->draw(canvas);
  if (hud_ != nullptr) hud_->draw(canvas);
  if (story_ != nullptr) story_->draw_screen(canvas);
  // Plain toast lines, top centre (none once the HUD shows them).
  const Vec2 size = canvas.size();
  // Lines stand 28 apart: 18, 46, 74 and 102 for four toasts.
  double y = 18.0;
  for (const Toast& t : toasts_) {
    // With 3.5 seconds left the clamp gives 255, with 0.5 left it gives 127.
    const uint8_t a = static_cast<uint8_t>(std::clamp(t.left, 0.0, 1.0) * 255.0);
    canvas.draw_text(t.text, {size.x / 2.0 + 1.5, y + 1.5}, 20, Color::rgba(0, 0, 0, a), TextAlign::Center);
    canvas.draw_text(t.text, {size.x / 2.0, y}, 20, Color::rgba(255, 244, 214, a), TextAlign::Center);
    y += 28.0;
  }
  // Whatever the battle removed this frame, and widgets closed, are freed now.
  if (hud_ != nullptr) hud_->end_frame();
  match.end_frame();
}

bool MatchScene::input(const InputEvent& e) {
  // The camera only tracks the key; the same event still goes on to the controls, whose answer
  // alone decides the result.
  if (e.type == InputType::Key) cam.key_input(e);
  // A key let go while the window has no focus may never be reported, and the camera would keep
  // panning.
  if (e.type == InputType::FocusLost) cam.release_keys();
  return controls_ != nullptr && controls_->input(e);
}

}  // namespace ewt

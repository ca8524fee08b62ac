/*
 * Drives the HUD one frame at a time against a live match and records what comes out of it.
 * Injected events wait in the queue until step() dispatches them, and those that reach the rig's
 * own handler are counted in world_events before the HUD's frame runs. Commands come back as
 * strings in FakeControls::calls, while the environment callbacks fill sounds and starters. Match
 * messages reach the HUD through a raw pointer that is set after setup and cleared before
 * teardown. Defs::LOCAL and the button sound hook are global, so the rig built last owns them.
 */
#pragma once
// A HUD over a real headless skirmish, with a fake input layer that records
// what the HUD asked of it, a hand-driven clock and recorded sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ai/computer_hooks.h"
#include "platform/assets.h"
#include "platform/canvas.h"
#include "platform/draw_target.h"
#include "platform/input_queue.h"
#include "sim/match.h"
#include "ui/hud.h"
#include "ui/ui.h"
#include "world/art.h"
#include "world/builtin_assets.h"

namespace ewt::test {

class FakeControls : public HudControls {
 public:
  Signal<> sel, grp;
  bool army = false;
  bool aim = false;
  bool box = false;
  // Group number to size; a number that is not in the map reads as 0.
  std::map<int, int> sizes;
  std::vector<std::string> calls;
  Signal<>& selection_changed() override { return sel; }
  Signal<>& group_changed() override { return grp; }
  bool enabled() const override { return true; }
  bool army_selected() const override { return army; }
  void clear_selection() override { calls.push_back("clear"); }
  int group_size(int n) const override { return sizes.contains(n) ? sizes.at(n) : 0; }
  void select_group(int n) override { calls.push_back("select_group " + std::to_string(n)); }
  // The size is stored before the signal goes out, so a listener that calls group_size() during
  // emit() already reads 6.
  void save_group(int n) override {
    calls.push_back("save_group " + std::to_string(n));
    sizes[n] = 6;
    grp.emit();
  }
  void select_idle_pawn() override { calls.push_back("idle"); }
  void select_army() override { calls.push_back("army"); }
  void select_builder() override { calls.push_back("builder"); }
  bool box_mode() const override { return box; }
  void set_box_mode(bool on) override { box = on; }
  void hold() override { calls.push_back("hold"); }
  void retreat() override { calls.push_back("retreat"); }
  void attack_nearest() override { calls.push_back("attack_nearest"); }
  // The position is dropped: tests can tell that an aim is running, not where it points.
  void update_aim(Vec2) override {
    aim = true;
    calls.push_back("update_aim");
  }
  void end_aim() override {
    aim = false;
    calls.push_back("end_aim");
  }
  bool aiming() const override { return aim; }
  // Clears the same flag as end_aim() but records another name, so a test can tell a dropped aim
  // from a finished one.
  void cancel_aim() override {
    aim = false;
    calls.push_back("cancel_aim");
  }
  int count(const std::string& c) const { return static_cast<int>(std::count(calls.begin(), calls.end(), c)); }
};

// Hands the match's messages to the HUD, as the scene's presenter does.
class ToHud : public Presenter {
 public:
  // Keeps a reference to the pointer itself, so each message sees its current value and is dropped
  // while it is null.
  explicit ToHud(Hud*& hud) : hud_(hud) {}
  void play(const std::string&, std::optional<Vec2>) override {}
  void play_music(const std::string&, double) override {}
  void voice(const std::string&, std::optional<Vec2>, int) override {}
  void effect(const std::string&, Vec2) override {}
  void shake(double, Vec2) override {}
  bool can_hear(Vec2) const override { return false; }
  void forget(int64_t) override {}
  void toast(const std::string& t) override {
    if (hud_) hud_->toast(t);
  }
  void banner(const std::string& t, const std::string& s, double secs) override {
    if (hud_) hud_->banner(t, s, secs);
  }
  void show_result(bool won) override {
    if (hud_) hud_->show_result(won);
  }

 private:
  Hud*& hud_;
};

struct HudRig {
  Assets assets;
  InputQueue input;
  DrawTarget target;
  Match m;
  std::unique_ptr<Hud> hud;
  Hud* hud_raw = nullptr;
  ToHud to_hud{hud_raw};
  FakeControls fake;
  // step() leaves this alone; a test adds to it to make a press last longer.
  uint64_t now_ms = 1000;
  std::vector<std::string> sounds;
  std::vector<std::string> starters;
  int world_events = 0;

  // view: the window's size; env_fn adjusts the environment before building.
  explicit HudRig(Vec2 view = {1280, 720}, std::function<void(HudEnv&)> env_fn = {}, bool build = true)
      : target(static_cast<int>(view.x), static_cast<int>(view.y)) {
    Defs::LOCAL = 0;
    assets.set_root("/nonexistent-ewt-assets");
    register_builtin_assets(assets);
    Ui::init(&assets);
    Art::init(assets);
    m.setup("skirmish", 7, "easy", Value(), 1, SetupChoices(), computer_hooks());
    HudEnv env;
    env.input = &input;
    env.clock_ms = [this] { return now_ms; };
    env.play = [this](const std::string& s) { sounds.push_back(s); };
    env.restart = [this] { starters.push_back("restart"); };
    env.go_title = [this] { starters.push_back("go_title"); };
    env.start_skirmish_easy = [this] { starters.push_back("skirmish"); };
    env.start_mission1 = [this] { starters.push_back("mission1"); };
    // Runs after the defaults are filled in, so it can replace any of them, and before the HUD is
    // constructed.
    if (env_fn) env_fn(env);
    hud = std::make_unique<Hud>(env);
    hud->setup(m);
    hud->set_controls(&fake);
    hud_raw = hud.get();
    m.set_presenter(&to_hud);
    gui::Button::sound_hook() = [this](const std::string& s) { sounds.push_back(s); };
    if (build) enter();
  }
  // The HUD goes first, by hand: fake, sounds and starters are declared after it and would
  // otherwise be destroyed before it. The hook is cleared because it captures this rig.
  ~HudRig() {
    m.set_presenter(nullptr);
    hud_raw = nullptr;
    hud.reset();
    gui::Button::sound_hook() = nullptr;
  }
  void enter() {
    hud->enter();
    hud->set_view_size(target.canvas().size());
    step(0.016);
  }
  void step(double dt = 0.016) {
    input.dispatch([this](const InputEvent&) {
      ++world_events;
      return true;
    });
    hud->frame(dt);
    hud->end_frame();
  }
  Vec2 centre(gui::Widget* w) const { return w->global_rect().center(); }
  void click(gui::Widget* w) {
    // A fatal assertion returns from this helper only; the test body goes on after it.
    ASSERT_NE(w, nullptr);
    Vec2 c = centre(w);
    // Press and release share one step with now_ms unchanged, so the held time is 0 ms.
    input.inject(InputEvent::mouse_button(MouseButton::Left, true, c));
    input.inject(InputEvent::mouse_button(MouseButton::Left, false, c));
    step();
  }
  void tap(gui::Widget* w) {
    ASSERT_NE(w, nullptr);
    Vec2 c = centre(w);
    input.inject(InputEvent::touch_down(0, c));
    input.inject(InputEvent::touch_up(0, c));
    step();
  }
  // The button of an open modal panel with this caption.
  // The button of the topmost open modal panel with this caption.
  gui::Button* modal_button(const std::string& caption) {
    // Walks the children from last to first because a later child lies on top. Only the first live
    // modal is searched, so a caption found solely in a panel beneath it gives null.
    const auto& kids = hud->layer.base().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      if ((*it)->name != "modal" || (*it)->freeing()) continue;
      std::function<gui::Button*(gui::Widget&)> walk = [&](gui::Widget& w) -> gui::Button* {
        if (w.is_button() && w.caption() == caption) return static_cast<gui::Button*>(&w);
        for (auto& c : w.children())
          if (gui::Button* b = walk(*c)) return b;
        return nullptr;
      };
      return walk(**it);
    }
    return nullptr;
  }
  void press(const std::string& caption) {
    gui::Button* b = modal_button(caption);
    ASSERT_NE(b, nullptr) << caption;
    click(b);
  }
  int said(const std::string& s) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), s)); }
  // Draws the state left by the last step; it runs no frame of its own.
  Image shot() {
    Canvas& c = target.canvas();
    c.clear(Color::rgba(0x6a, 0xb0, 0x48));
    hud->draw(c);
    Image img;
    c.read_pixels({0, 0, c.size().x, c.size().y}, img);
    return img;
  }
};

}  // namespace ewt::test

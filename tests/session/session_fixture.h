/*
 * Gives each test a Session that needs no window, network or real user files, and lets the test
 * look at the effects. SetUp() points the user folder and the console at the fixture, options()
 * wires in factories that note what the Session asked of them, and make() hands the Session to the
 * App. A requested scene change happens in frame(), and saves are waited for with
 * Session::flush(), so call these before checking. TearDown() undoes the global settings, which
 * later tests share.
 */
#pragma once
// A Session on a headless App with a fresh per-user folder, and the stand-ins
// start-up would hand it: scenes that hold a match, a title scene, story
// nodes, a network client, fog and lockstep that record what they were given.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/computer_hooks.h"
#include "core/console.h"
#include "core/user_files.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/audio_mixer.h"
#include "platform/headless_app.h"
#include "session/session.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "sim/save/save_game.h"
#include "sim/save/save_writer.h"
#include "sound/sfx.h"

namespace ewt {
namespace testing_session {

struct MatchScene : Scene {
  std::unique_ptr<Match> match;
  // Set to true when the scene is destroyed. The flag is borrowed and must outlive the scene; null
  // means nobody is told.
  bool* gone = nullptr;
  ~MatchScene() override {
    if (gone != nullptr) *gone = true;
  }
};

struct TitleScene : Scene {};

struct FakeNet : NetLink {
  int leaves = 0;
  int64_t slot = -1;
  void leave() override { leaves += 1; }
  int64_t my_slot() const override { return slot; }
};

// Answers with fixed values, so a save made during a story has a known step and state to compare.
struct FakeStory : StoryBase {
  explicit FakeStory(const StoryStart& s) : start(s) {}
  StoryStart start;
  std::string step_key() const override { return "move"; }
  bool can_save() const override { return true; }
  Value save_state() const override { return Value::dict_of({{"step", 3}}); }
};

// Seen cells as bytes: what it was set up with, and what it hands a save.
struct FakeFog : FogBase {
  Value given;
  // Handed out until setup() gets saved bytes; a saved value of another type leaves 1, 2, 3 in
  // place.
  Value mine = Value(Bytes{1, 2, 3});
  void setup(Match&, const Value& saved) override {
    given = saved;
    if (saved.is_bytes()) mine = saved;
  }
  Value saved_fog() const override { return mine; }
};

// Stands still while a human clan other than this machine's has sent
// nothing; `present` names the clans whose players are still there.
struct FakeLockstep : LockstepBase {
  // Borrowed, and read at each step, so a test can change who is present in mid-match. Null counts
  // as nobody there.
  std::set<int>* present = nullptr;
  std::vector<int> waits_for;
  // A slot's index is its clan number, and Defs::LOCAL is read here, so it must be right
  // beforehand. With LOCAL 0 and slots human, human, computer, waits_for becomes {1}; with no
  // other human it stays empty and step() returns true.
  void setup(Match& m, const std::vector<NetSlot>& slots, int64_t) override {
    for (size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].human && static_cast<int>(i) != Defs::LOCAL) waits_for.push_back(static_cast<int>(i));
    }
    (void)m;
  }
  bool step(double) override {
    for (int c : waits_for) {
      if (present == nullptr || present->count(c) == 0) return false;
    }
    return true;
  }
};

// A file that cannot be opened reads as "", just like an empty one; on_disk() tells them apart.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Defs::LOCAL = 0;
    char tmpl[] = "/tmp/ewt_session_test_XXXXXX";
    const char* made = mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    // Must come before a Session is made, or the test would work on the player's real settings.
    UserFiles::set_folder_for_tests(dir_);
    SaveWriter::shared().set_files(nullptr);
    Console::set_sink([this](const std::string& line) { lines_.push_back(line); });
    assets_.set_root("/nonexistent/ewt-session-test");
    app_ = headless_app();
  }
  void TearDown() override {
    // Pending saves have to land while the folder is still the temporary one. The App goes next,
    // with the folder and the console sink still in place for whatever its objects do as they are
    // destroyed.
    Session::flush();
    app_.reset();
    Console::set_sink(nullptr);
    UserFiles::set_folder_for_tests("");
    Defs::LOCAL = 0;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  Session::Options options() {
    Session::Options o;
    o.rng_seed = 7;
    o.net = &net_;
    o.wiring.match_hooks = [this] {
      MatchHooks h = computer_hooks();
      SaveGame::install(h);
      h.make_fog = [this] {
        auto f = std::make_unique<FakeFog>();
        // Ownership goes to the caller of the hook; this pointer is for looking only and dangles
        // once the fog is destroyed.
        fogs_.push_back(f.get());
        return f;
      };
      h.make_lockstep = [this] {
        auto l = std::make_unique<FakeLockstep>();
        l->present = &present_;
        return l;
      };
      return h;
    };
    o.wiring.match_scene = [this](const SessionWiring::MatchSetUp& set_up) {
      auto s = std::make_unique<MatchScene>();
      s->match = std::make_unique<Match>();
      set_up(*s->match, MatchHooks());
      s->gone = &scene_gone_;
      // Scenes made here share one flag: making a scene clears it, destroying one sets it, even if
      // a newer scene exists by then.
      scene_gone_ = false;
      return s;
    };
    o.wiring.title_scene = [] { return std::make_unique<TitleScene>(); };
    o.wiring.make_story = [this](const StoryStart& st) -> std::unique_ptr<StoryBase> {
      // Other modes get no story and are not recorded. Keep these names in step with story_modes
      // below.
      if (st.mode != "tutorial" && st.mode != "mission1") return nullptr;
      stories_.push_back(st);
      return std::make_unique<FakeStory>(st);
    };
    o.wiring.story_modes = {"mission1", "tutorial"};
    return o;
  }

  // The App owns the Session, so the reference is good only until TearDown() resets app_.
  Session& make(Session::Options o) { return app_->add_service(std::make_unique<Session>(std::move(o))); }
  Session& make() { return make(options()); }

  std::unique_ptr<Sfx> make_sfx() {
    return std::make_unique<Sfx>(std::make_unique<AudioMixer>(AudioMixer::Offline, 8000), assets_,
                                 std::vector<std::string>{});
  }

  // Runs one frame, so a scene change asked for takes place.
  void frame() { app_->step_frame(0.0); }
  Match* shown() {
    auto* s = dynamic_cast<MatchScene*>(app_->scene());
    return s != nullptr ? s->match.get() : nullptr;
  }
  bool title_shown() const { return dynamic_cast<TitleScene*>(app_->scene()) != nullptr; }

  std::string file(const std::string& name) const { return slurp(dir_ + "/" + name); }
  bool on_disk(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }
  void put(const std::string& name, const std::string& text) {
    std::string reason;
    ASSERT_TRUE(UserFiles::write_text(name, text, reason)) << reason;
  }
  bool logged(const std::string& part) const {
    for (const std::string& l : lines_) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::string dir_;
  Assets assets_;
  std::unique_ptr<App> app_;
  FakeNet net_;
  std::vector<std::string> lines_;
  std::vector<StoryStart> stories_;
  std::vector<FakeFog*> fogs_;
  // Starts empty, so a match with another human clan stands still until the test adds that clan's
  // number.
  std::set<int> present_;
  bool scene_gone_ = false;
};

}  // namespace testing_session
}  // namespace ewt

/*
 * Builds complete online clients in one process and moves them all by hand on one simulated clock.
 * A test adds machines, presses their menus, then calls wait(), which repeats step() until a
 * condition holds. Each step advances the shared time and polls the room relay before the
 * machines, so clients and relay agree on the time. Machines hold raw pointers and references into
 * the fixture, which is why teardown destroys them before anything else.
 */
#pragma once
// A headless stage for the online pages and the chat box: the widget kit
// with the game's built-in art, a settings folder of its own, a stand-in for
// the title screen's menu operations, and network clients on loopback (a
// LAN relay on a free port, or our room relay).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/user_files.h"
#include "net/chat_box.h"
#include "net/net.h"
#include "net/online_menu.h"
#include "net/online_relay.h"
#include "net/voice.h"
#include "net_test_util.h"
#include "platform/app.h"
#include "platform/audio_mixer.h"
#include "platform/gui_layer.h"
#include "platform/headless_app.h"
#include "platform/mic_source.h"
#include "session/session.h"
#include "session/updates.h"
#include "ui/ui.h"
#include "world/builtin_assets.h"

namespace ewt::onlinetest {

// The title screen's menu operations over a layer of its own.
struct FakeTitle final : OnlineMenuHost {
  FakeTitle() {
    auto& column = ui_layer.base().make<gui::Box>(true, 12.0);
    column.set_pin(1.0, 0.5, -60.0, 0.0);
    column.grow_h = gui::Grow::Begin;
    column.grow_v = gui::Grow::Both;
    // The layer's widget tree owns both boxes; column_ and logo_ only borrow them and stay valid
    // while ui_layer lives.
    column_ = &column;
    auto& logo = ui_layer.base().make<gui::Box>(true, 6.0);
    logo.add(Ui::label("Ostwyn", 104, Ui::CREAM, 10));
    logo.set_pin(0.0, 0.5, 70.0, 0.0);
    logo.grow_v = gui::Grow::Both;
    logo_ = &logo;
    // The layout needs a view size to give widgets real rectangles, which a test reads to aim
    // mouse events at a button.
    ui_layer.set_view_size({1280, 720});
  }
  void _clear_menu() override {
    // queue_free() only marks the children, so old buttons can still be in the column beside new
    // ones. Code that searches the column has to skip those that are freeing().
    for (const auto& c : column_->children()) c->queue_free();
  }
  gui::Button& _add(const std::string& text, std::function<void()> action, int row) override {
    auto b = Ui::menu_button(text, row);
    b->size_h = gui::SHRINK_CENTER;
    b->on_pressed = std::move(action);
    return column_->add(std::move(b));
  }
  void _toast(const std::string& text) override { toasts.push_back(text); }
  void _main_menu() override {
    _clear_menu();
    ++main_menus;
  }
  gui::Box& menu() override { return *column_; }
  gui::Widget& ui() override { return ui_layer.base(); }
  gui::Widget* logo() override { return logo_; }
  // Layout comes last, so rectangles read between steps match the widgets as this frame left them.
  void frame(double dt) {
    ui_layer.frame(dt);
    ui_layer.end_frame();
    ui_layer.layout();
  }

  gui::GuiLayer ui_layer;
  std::vector<std::string> toasts;
  int main_menus = 0;

 private:
  gui::Box* column_ = nullptr;
  gui::Box* logo_ = nullptr;
};

// What voice chat needs of the network, for a Voice that never sends.
struct QuietVoiceNet final : VoiceNet {
  bool in_room() const override { return false; }
  int my_slot() const override { return -1; }
  bool has_peer(int) const override { return false; }
  void send(const Value&) override {}
};

struct NoMic final : MicSource {
  // Starting always fails with a reason, and the other methods agree with that: not running, no
  // devices, no samples. Voice can then be tested on a computer without a microphone.
  bool start(std::string& r) override {
    r = "no device";
    return false;
  }
  void stop() override {}
  bool running() const override { return false; }
  int rate() const override { return 0; }
  std::vector<std::string> devices() const override { return {}; }
  int waiting() const override { return 0; }
  int pull(float*, int) override { return 0; }
};

// One machine: its settings, network client, voice chat and menu.
struct Machine {
  // The order of these members matters, because they are destroyed in reverse. The menu holds raw
  // pointers to title, voice, net and session, and voice reads its mode from session, so each must
  // be declared after what it uses.
  std::unique_ptr<Session> session;
  std::unique_ptr<Net> net;
  std::unique_ptr<Voice> voice;
  std::unique_ptr<FakeTitle> title;
  std::unique_ptr<OnlineMenu> menu;
  // Set-ups received through net's started signal, in order; the size tells how many times a match
  // was started.
  std::vector<Value> started;
  Connection started_c;
};

class OnlineStage : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/ewt_online_menu_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Must come before any Session is made, so that settings are kept in the temporary folder.
    UserFiles::set_folder_for_tests(dir_);
    Console::set_sink([](const std::string&) {});
    app_ = headless_app();
    register_builtin_assets(app_->assets());
    Ui::init(&app_->assets());
    mixer_ = std::make_unique<AudioMixer>(AudioMixer::Offline, 8000);
  }
  void TearDown() override {
    // Machines go first: their voices refer to voice_net_ and mixer_, and their clocks read now.
    machines.clear();
    relay.stop();
    // Flushed while the test folder is still the one in use, before it is reset and deleted.
    Session::flush();
    // Ui holds a pointer to the assets inside app_, so it is cleared before app_ goes.
    Ui::init(nullptr);
    app_.reset();
    Console::set_sink(nullptr);
    UserFiles::set_folder_for_tests("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A machine; lan_port: where its LAN relay listens or where it joins.
  Machine& add(const std::string& name, int lan_port = 0, bool with_voice = false) {
    auto m = std::make_unique<Machine>();
    Session::Options so;
    // Fixed seeds here and for the menu's generator keep random choices the same from run to run.
    so.rng_seed = 11;
    m->session = std::make_unique<Session>(std::move(so));
    m->session->player_name = name;
    Net::Options no;
    no.clock_ms = [this] { return now; };
    no.lan_port = lan_port;
    no.relay_address = "127.0.0.1";
    no.beacon_address = "";
    m->net = std::make_unique<Net>(no);
    if (with_voice) {
      VoiceSettings vs;
      Session* s = m->session.get();
      vs.mode = [s] { return s->voice_mode; };
      vs.volume = [] { return 1.0; };
      m->voice = std::make_unique<Voice>(voice_net_, *mixer_, 0, vs, std::make_unique<NoMic>(),
                                         [this] { return static_cast<int64_t>(now); });
      m->voice->available = true;
    }
    m->title = std::make_unique<FakeTitle>();
    OnlineMenu::Env e;
    e.host = m->title.get();
    e.net = m->net.get();
    // Null unless with_voice was given, so most lobbies run without voice chat.
    e.voice = m->voice.get();
    e.session = m->session.get();
    m->menu = std::make_unique<OnlineMenu>(e);
    m->menu->rng().seed(5);
    // The Machine lives on the heap, so this pointer and the reference returned below stay valid
    // when the vector grows.
    Machine* raw = m.get();
    m->started_c = m->net->started.connect([raw](const Value& v) { raw->started.push_back(v); });
    machines.push_back(std::move(m));
    return *machines.back();
  }

  void step(uint64_t ms = 16) {
    // Time moves first, so everything polled in this step sees the same now. Each net is polled
    // before its menu and title, which lets a message that arrives show on the page in the same
    // step. The default 16 ms is passed on as 0.016 s.
    now += ms;
    relay.poll(now);
    for (auto& m : machines) {
      m->net->poll(static_cast<double>(ms) / 1000.0, now);
      m->menu->frame(static_cast<double>(ms) / 1000.0);
      m->title->frame(static_cast<double>(ms) / 1000.0);
    }
  }
  bool wait(const std::function<bool()>& done) { return nettest::wait_until([this] { step(); }, done, 5000); }

  // A LAN host and a guest in its lobby.
  std::pair<Machine*, Machine*> lan_pair(const std::string& host_name = "Ada", const std::string& guest_name = "Brother") {
    Machine& host = add(host_name);
    host.menu->page();
    host.menu->host_wifi();
    EXPECT_EQ(host.menu->_page(), "connecting");
    EXPECT_TRUE(wait([&] { return host.menu->_page() == "lobby"; }));
    // The host was added with port 0 and listens on a free port, so the real number has to be read
    // back before the guest can join.
    const int port = host.net->relay()->port();
    Machine& guest = add(guest_name, port);
    guest.menu->page();
    guest.menu->join_found("127.0.0.1");
    // Both sides must list two peers, as the guest's own page does not prove that the host has
    // heard of it. EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_TRUE(wait([&] {
      return guest.menu->_page() == "lobby" && host.net->peers.size() == 2 && guest.net->peers.size() == 2;
    }));
    return {&host, &guest};
  }

  void start_room_relay() {
    std::string why;
    ASSERT_TRUE(relay.start(OnlineRelay::Options(), why)) << why;
  }
  // Call it after start_room_relay(), since the port is known only once the relay listens.
  std::string room_server() const { return "127.0.0.1:" + std::to_string(relay.port()); }

  std::string dir_;
  std::unique_ptr<App> app_;
  std::unique_ptr<AudioMixer> mixer_;
  QuietVoiceNet voice_net_;
  OnlineRelay relay;
  std::vector<std::unique_ptr<Machine>> machines;
  uint64_t now = 10000;
};

}  // namespace ewt::onlinetest

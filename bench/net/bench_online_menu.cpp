// The lobby with eight players and the chat box, as a frame sees them.
//
//   BM_Lobby_Rebuild/0   a lobby change that only changes texts (drawn in place)
//   BM_Lobby_Rebuild/1   a change of players (the whole page drawn anew)
//   BM_Chat_Layout/N     one frame of the compact chat box with six lines:
//                        ages, fading, and the layout of the layer; 1: with
//                        the quick phrases open
//
// Compare with a 16.7 ms frame; both should stay well under 1 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "core/user_files.h"
#include "net/chat_box.h"
#include "net/net.h"
#include "net/online_menu.h"
#include "platform/assets.h"
#include "platform/gui_layer.h"
#include "session/session.h"
#include "ui/ui.h"
#include "world/builtin_assets.h"

namespace {

using namespace ewt;

struct Host final : OnlineMenuHost {
  gui::GuiLayer layer;
  gui::Box* column = nullptr;
  Host() {
    column = &layer.base().make<gui::Box>(true, 12.0);
    layer.set_view_size({1280, 720});
  }
  void _clear_menu() override {
    for (const auto& c : column->children()) c->queue_free();
  }
  gui::Button& _add(const std::string& text, std::function<void()> action, int row) override {
    auto b = Ui::menu_button(text, row);
    b->on_pressed = std::move(action);
    return column->add(std::move(b));
  }
  void _toast(const std::string&) override {}
  void _main_menu() override {}
  gui::Box& menu() override { return *column; }
  gui::Widget& ui() override { return layer.base(); }
  gui::Widget* logo() override { return nullptr; }
};

struct Stage {
  Assets assets;
  std::unique_ptr<Session> session;
  Net net;
  Host host;
  std::unique_ptr<OnlineMenu> menu;
  Stage() {
    char tmpl[] = "/tmp/ewt_bench_online_XXXXXX";
    if (mkdtemp(tmpl) != nullptr) UserFiles::set_folder_for_tests(tmpl);
    register_builtin_assets(assets);
    Ui::init(&assets);
    Session::Options o;
    o.rng_seed = 1;
    session = std::make_unique<Session>(std::move(o));
    net.my_slot = 0;
    for (int s = 0; s < 8; ++s) {
      NetPeer p;
      p.name = "Player number " + std::to_string(s);
      p.ready = s % 2 == 0;
      net.peers[s] = p;
      net.ping[s] = 20 + s;
    }
    for (int i = 0; i < 10; ++i) net.chat_log.push_back({i % 8, "Player", "a line of chat number " + std::to_string(i)});
    OnlineMenu::Env e;
    e.host = &host;
    e.net = &net;
    e.session = session.get();
    menu = std::make_unique<OnlineMenu>(e);
  }
};

Stage& stage() {
  static Stage s;
  return s;
}

void BM_Lobby_Rebuild(benchmark::State& state) {
  Stage& s = stage();
  const bool anew = state.range(0) == 1;
  s.menu->lobby();
  int64_t i = 0;
  for (auto _ : state) {
    if (anew) {
      // A player leaves or comes back: the rows change shape.
      if (i % 2 == 0) {
        s.net.peers.erase(7);
      } else {
        s.net.peers[7] = NetPeer();
      }
    } else {
      s.net.ping[1] = 20 + i % 50;
    }
    s.menu->lobby();
    s.host.layer.end_frame();
    s.host.layer.layout();
    ++i;
  }
}
BENCHMARK(BM_Lobby_Rebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Chat_Layout(benchmark::State& state) {
  Stage& s = stage();
  gui::GuiLayer layer;
  ChatBox::Env e;
  e.net = &s.net;
  ChatBox& box = layer.base().add(std::make_unique<ChatBox>(e, true));
  box.set_pin(0.0, 1.0, 40, -24);
  layer.set_view_size({1280, 720});
  if (state.range(0) == 1) box.toggle_quick();
  for (auto _ : state) {
    box.frame(1.0 / 60.0);
    layer.frame(1.0 / 60.0);
    layer.layout();
  }
}
BENCHMARK(BM_Chat_Layout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The compact chat box in the battle HUD of a network match: built into the
// HUD's chat slot, inside the screen above the bottom edge, its lines shown;
// the picture stays in the build folder as artefacts/online/battle_chat.png.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/match_scene.h"
#include "net/chat_box.h"
#include "net/chat_box_part.h"
#include "net/net.h"
#include "platform/canvas.h"
#include "platform/headless_app.h"
#include "platform/image.h"
#include "ui/hud.h"
#include "ui/ui.h"
#include "world/art.h"
#include "world/builtin_assets.h"

namespace ewt {
namespace {

TEST(BattleChat, TheCompactBoxSitsInTheHudOfANetworkMatch) {
  Defs::LOCAL = 0;
  auto app = headless_app();
  ASSERT_NE(app, nullptr);
  register_builtin_assets(app->assets());
  Art::init(app->assets());
  Ui::init(&app->assets());
  Net::Options no;
  no.beacon_address = "";
  Net net(no);
  net.my_slot = 0;
  net.chat_log.push_back({1, "Brother", "Ready when you are"});
  net.chat_log.push_back({0, "Ada", "Goblins to the north, watch the ford"});
  net.chat_log.push_back({1, "Brother", "Attack!"});

  MatchScene::Options opts;
  opts.seed = 11;
  opts.choices.bandits = "off";
  auto owned = std::make_unique<MatchScene>(opts);
  MatchScene& scene = *owned;
  // A match with network slots is what makes the HUD build its chat slot.
  scene.match.net_slots = {NetSlot{0, "Ada", "human", true}, NetSlot{1, "Brother", "goblin", true}};
  ASSERT_NE(scene.hud(), nullptr);
  bool typing = false;
  ChatBox::Env env;
  env.net = &net;
  env.text_focus = [&typing](bool on) { typing = on; };
  auto part = std::make_unique<ChatBoxPart>(env);
  ChatBoxPart* chat = part.get();
  scene.hud()->add_part("chat", std::move(part));
  app->change_scene(std::move(owned));
  for (int i = 0; i < 10; ++i) app->step_frame(1.0 / 60.0);

  ChatBox* box = chat->box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(scene.hud()->chat_box.get(), box);
  EXPECT_TRUE(box->compact);
  ASSERT_EQ(box->line_count(), 3u);
  EXPECT_DOUBLE_EQ(box->line_alpha(0), 1.0);
  const Rect r = box->global_rect();
  const Vec2 view = app->canvas().size();
  EXPECT_GT(r.w, 0.0);
  EXPECT_GE(r.x, 0.0);
  EXPECT_LE(r.x + r.w, view.x + 0.5);
  EXPECT_LE(r.y + r.h, view.y + 0.5);

  // Enter opens the entry and the camera stops panning with the keys.
  app->input().inject(InputEvent::key_event(SDLK_RETURN, SDL_SCANCODE_RETURN, true));
  app->step_frame(1.0 / 60.0);
  EXPECT_TRUE(box->entry_open());
  EXPECT_TRUE(typing);

  app->step_frame(0.0);
  Image shot;
  Canvas& c = app->canvas();
  ASSERT_TRUE(c.read_pixels({0, 0, c.size().x, c.size().y}, shot));
  std::filesystem::create_directories("artefacts/online");
  std::string reason;
  EXPECT_TRUE(shot.save_png("artefacts/online/battle_chat.png", reason)) << reason;
  app->change_scene(nullptr);
  app->step_frame(0.0);
}

}  // namespace
}  // namespace ewt

// The selection panel and the powers column drawn headless, one picture per
// layout, into artefacts/hud/ of the build folder for a look by eye. The
// checks make sure the panel is on screen, its buttons are laid out inside
// it without overlapping, and that what was drawn is really there.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/gui_layer.h"
#include "platform/headless_app.h"
#include "sim/bare_match.h"
#include "ui/hud_selection_panel.h"
#include "ui/powers_column.h"
#include "ui/ui.h"
#include "world/art.h"
#include "world/builtin_assets.h"

namespace ewt {
namespace {

using test::BareMatch;

struct NoControls : PanelControls {
  void try_place_at_ghost() override {}
  void turn_ghost() override {}
  void cancel_place() override {}
  void start_place(const std::string&) override {}
  void start_move(EntityId) override {}
  void hold() override {}
  void retreat() override {}
  void set_rally_mode() override {}
  void clear_selection() override {}
};

struct Shot {
  const char* file;
  bool touch;
  std::function<SelectionView(BareMatch&)> make;
  std::string tab = "village";
};

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w - 0.5 && b.x < a.x + a.w - 0.5 && a.y < b.y + b.h - 0.5 && b.y < a.y + a.h - 0.5;
}

TEST(HudPanelShots, EachLayoutDrawsInsideTheScreen) {
  auto app = headless_app();
  ASSERT_NE(app, nullptr);
  register_builtin_assets(app->assets());
  Ui::init(&app->assets());
  Art::init(app->assets());
  std::filesystem::create_directories("artefacts/hud");

  auto ids = [](std::initializer_list<Entity*> es) {
    SelectionView v;
    for (Entity* e : es) v.selected.push_back(e->id);
    return v;
  };
  const std::vector<Shot> shots = {
      {"peasant", false, [&](BareMatch& t) { return ids({t.unit(0, "pawn", {5, 5})}); }},
      {"build_menu_army", false, [&](BareMatch& t) { return ids({t.unit(0, "pawn", {5, 5})}); }, "army"},
      {"mixed_group", false,
       [&](BareMatch& t) {
         return ids({t.unit(0, "warrior", {5, 5}), t.unit(0, "warrior", {6, 5}), t.unit(0, "archer", {7, 5}),
                     t.unit(0, "pawn", {8, 5})});
       }},
      {"castle_no_king", false, [&](BareMatch& t) { return ids({t.building(0, "castle", {10, 10})}); }},
      {"castle_with_king", false,
       [&](BareMatch& t) {
         t.unit(0, "king", {30, 30});
         return ids({t.building(0, "castle", {10, 10})});
       }},
      {"stable", false,
       [&](BareMatch& t) {
         Building* s = t.building(0, "stable", {10, 10});
         s->horses = 2;
         return ids({s});
       }},
      {"field", false,
       [&](BareMatch& t) {
         Building* f = t.building(0, "farm", {10, 10});
         f->growth = 0.42;
         f->water_level = 63.0;
         return ids({f});
       }},
      {"armory", false,
       [&](BareMatch& t) {
         t.m.players[0].upgrades.insert("blades");
         Building* a = t.building(0, "armory", {10, 10});
         a->queue.push_back(QueueEntry{"", "bows", 12.0, 30.0});
         return ids({a});
       }},
      {"peasant_touch", true, [&](BareMatch& t) { return ids({t.unit(0, "pawn", {5, 5})}); }},
      {"mixed_group_touch", true,
       [&](BareMatch& t) { return ids({t.unit(0, "warrior", {5, 5}), t.unit(0, "pawn", {8, 5})}); }},
      {"placing_touch", true,
       [&](BareMatch& t) {
         SelectionView v = ids({t.unit(0, "pawn", {5, 5})});
         v.place_kind = "stable";
         return v;
       }},
      {"house_touch", true, [&](BareMatch& t) { return ids({t.building(0, "house", {10, 10})}); }},
  };
  NoControls controls;
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.file);
    BareMatch t;
    t.set_res(0, 180, 70, 120, 40);
    t.m.players[0].honour = 50;
    t.m.players[0].cooldowns["horn"] = 12.2;
    const SelectionView v = s.make(t);

    gui::GuiLayer layer;
    layer.set_view_size(Vec2(1280, 720));
    gui::Widget& root = layer.base().make<gui::Widget>();
    root.scale = s.touch ? 1.5 : 1.0;
    root.fill_parent();
    bool army = false;
    for (EntityId id : v.selected) army = army || is_own_soldier(t.m.get_entity(id));
    SelectionPanel panel(t.m, controls);
    panel.touch = s.touch;
    panel.build_tab = s.tab;
    panel.build(root);
    PowersColumn powers(t.m);
    if (!s.touch) powers.build(root);
    panel.refresh(v);
    layer.layout();
    panel.place(1280.0 / root.scale, army ? 300.0 : 96.0);
    layer.layout();
    if (gui::Box* col = powers.powers_box.get()) {
      col->offset[1] = col->offset[3] = -(panel.sel_panel->rect.h + 14.0 + SelectionPanel::BOTTOM_GAP);
    }
    powers.update(army, true);
    layer.layout();
    ASSERT_TRUE(panel.shown());

    Canvas& canvas = app->canvas();
    canvas.clear(Color::rgba(0x6a, 0xb0, 0x48));
    layer.draw(canvas);
    Image shot;
    ASSERT_TRUE(canvas.read_pixels({0, 0, canvas.size().x, canvas.size().y}, shot));
    std::string reason;
    EXPECT_TRUE(shot.save_png(std::string("artefacts/hud/") + s.file + ".png", reason)) << reason;

    const Rect screen{0, 0, 1280, 720};
    const Rect pr = panel.sel_panel->global_rect();
    EXPECT_GE(pr.x, screen.x);
    EXPECT_LE(pr.x + pr.w, screen.w + 0.5);
    EXPECT_LE(pr.y + pr.h, screen.h + 0.5);
    // Buttons scrolled out of the row's window are cut away; the rest must
    // stand apart from each other and from the end row.
    const Rect row = panel.actions_scroll->global_rect();
    std::vector<Rect> seen;
    for (size_t i = 0; i < panel.buttons.size(); ++i) {
      gui::Button* b = panel.buttons[i].get();
      ASSERT_NE(b, nullptr);
      const Rect r = b->global_rect();
      const bool in_row = b->parent() == panel.actions.get() || b->parent()->parent() == panel.actions.get();
      if (in_row && r.x + r.w > row.x + row.w + 0.5) continue;
      EXPECT_GT(r.w, 10.0) << b->text;
      EXPECT_GE(r.y, pr.y - 0.5) << b->text;
      EXPECT_LE(r.y + r.h, pr.y + pr.h + 0.5) << b->text;
      for (const Rect& o : seen) EXPECT_FALSE(overlaps(r, o)) << b->text << " " << r.x << "," << r.y << " " << r.w << "x" << r.h << " vs " << o.x << "," << o.y << " " << o.w << "x" << o.h;
      seen.push_back(r);
    }
    // The wood board is really drawn under the name line.
    const Rect name = panel.sel_name->global_rect();
    const Color under = shot.get(static_cast<int>(name.x + 2), static_cast<int>(name.y + name.h + 2));
    EXPECT_FALSE(under.r == 0x6a && under.g == 0xb0 && under.b == 0x48);
  }
}

}  // namespace
}  // namespace ewt

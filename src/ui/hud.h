#pragma once
// Hud: the in-match interface, a screen-space layer (priority 10) above the
// world: the resource bar with the idle counter, the ping label, the three
// group buttons, the objectives panel, the minimap in its frame (small in
// the corner or big in the middle), the Menu and unit-tree buttons, the
// quick bar, the touch layout's battle wheel, toasts and banners, the
// cut-scene and map modes, and the modal panels (the pause menus offline
// and online, confirmations, the result, the tutorial's end).
//
// Scale: `root` holds every widget but the modal panels; it is scaled by the
// HUD scale s and sized to view / s, so it always covers the view. Modal
// panels hang from the layer's base, unscaled, above `root`; their shade
// takes the pointer and touches (never keys).
//
// Parts built elsewhere (the selection panel, its action buttons and build
// menu, the powers column, the army chip) plug in as HudParts: each gets a
// slot in the building order and fills the fields below that the frame's
// layout reads (sel_panel, powers_box, army_chip, power_buttons, actions).
//
// Widgets are held by WidgetRef and freed at the end of the frame; entities
// are never held. The HUD changes the match only through Commands, and
// offline through `paused` and the Surrender button's end_match.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/signal.h"
#include "platform/gui_button.h"
#include "platform/gui_label.h"
#include "platform/gui_layer.h"
#include "platform/gui_panel.h"
#include "sim/match_hooks.h"
#include "ui/hud_controls.h"
#include "ui/hud_env.h"
#include "ui/hud_part.h"
#include "ui/unit_tree.h"

namespace ewt {

class Canvas;
class Match;
class HudAttackButton;
class HintArrow;
class HudMinimapFrame;

struct ObjectiveItem {
  std::string id;
  std::string text;
  bool done = false;
};

class Hud : public HudBase {
 public:
  static constexpr int LAYER = 10;
  static constexpr double TOAST_SECONDS = 2.5;
  static constexpr double REFRESH_EVERY = 0.2;
  static constexpr int IDLE_EVERY_FRAMES = 20;
  static constexpr int GROUP_HOLD_MS = 450;
  static constexpr double TIP_DELAY = 4.0;
  static constexpr double AIM_DEAD_ZONE = 24.0;
  static constexpr Vec2 MAP_SIZES[2] = {{150, 94}, {640, 400}};
  static constexpr const char* SAVED_TEXT = "Game saved: Continue on the title screen picks it up";

  explicit Hud(HudEnv env = {});
  ~Hud() override;

  // --- wiring ---
  // Match calls this during set-up; the widgets are built on enter().
  void setup(Match& match) override;
  void set_controls(HudControls* controls);
  // Parts to build into their slots ("selection", "powers", "army_chip",
  // and "chat" in network games), given before enter().
  void add_part(const std::string& slot, std::unique_ptr<HudPart> part);
  // Builds every widget (the scene calls it once the match is set up).
  void enter();
  bool built() const { return built_; }

  // --- per drawn frame (the scene calls these) ---
  void frame(double dt);
  void draw(Canvas& canvas);
  void end_frame();
  // The view's size in pixels (refits the scale when it changed).
  void set_view_size(Vec2 size);
  // The HUD size setting changed.
  void ui_size_changed();

  // --- what the match, the stories and the runner call ---
  void toast(const std::string& text);
  void banner(const std::string& title, const std::string& subtitle, double seconds = 3.0);
  void set_objectives(const std::string& title, const std::vector<ObjectiveItem>& items);
  void set_cinematic(bool on);
  void set_map_mode(int m);
  void point_at_button(const std::string& name);
  void toggle_pause();
  void show_result(bool won);
  void show_tutorial_done();
  using Action = std::function<void()>;
  gui::Widget& _menu_panel(const std::string& title, const std::vector<std::pair<std::string, Action>>& buttons,
                           std::vector<std::unique_ptr<gui::Widget>> extra = {});
  void confirm(const std::string& question, const std::string& yes, Action action);
  void open_unit_tree();
  // The Attack button lost its press or hid: no order, no aim left behind.
  void drop_aim();

  // --- fields other parts read or write ---
  Match* game = nullptr;
  HudControls* controls = nullptr;
  HudEnv env;
  bool touch_ui = false;
  bool force_powers = false;
  int map_mode = 0;
  bool objectives_open = true;
  double scale = 1.0;
  gui::GuiLayer layer;
  gui::WidgetRef<> root;
  gui::WidgetRef<HudMinimapFrame> minimap;
  std::map<std::string, gui::WidgetRef<gui::Label>> res_labels;  // "idle" is the idle entry's caption
  std::map<int, gui::WidgetRef<gui::Button>> group_buttons;
  gui::WidgetRef<> actions;  // the selection panel's row of action buttons
  gui::WidgetRef<HudAttackButton> attack_button;
  std::map<std::string, gui::WidgetRef<gui::Button>> power_buttons;
  gui::WidgetRef<> result_panel;
  std::vector<ObjectiveItem> _objectives_items;
  // Set by the parts: the selection panel, the powers column, the army chip
  // and, in network games, the compact chat box.
  gui::WidgetRef<> sel_panel, powers_box, army_chip, chat_box;
  // Which button a named target points at now (null: none), and its name.
  gui::WidgetRef<> hint_target;
  std::unique_ptr<HintArrow> hint;  // the hint arrow, made by the first point_at_button
  std::string hint_name;
  // The build menu's open tab ("village" or "army"), as the selection panel
  // keeps it; "village" before the panel stands.
  std::string build_tab() const { return build_tab_source ? build_tab_source() : std::string("village"); }
  std::function<std::string()> build_tab_source;

  // --- looking in (tests, the runner, the screenshot tool) ---
  gui::Widget* pause_panel() const { return pause_panel_.get(); }
  gui::Widget* confirm_panel() const { return confirm_panel_.get(); }
  // The open unit tree screen, or null.
  TrainingTree* unit_tree() const { return tree_ && !tree_->closed() ? tree_.get() : nullptr; }
  const std::string& toast_text() const { return toast_text_; }
  double toast_left() const { return _toast_t; }
  const std::string& banner_title() const { return banner_title_; }
  double banner_left() const { return _banner_t; }
  bool cinematic() const { return _cinematic; }
  bool aim_down() const { return _aim_down; }
  // The first visible button (tree order) whose caption begins with text,
  // never the Army quick button.
  gui::Button* find_button(const std::string& caption_start);
  gui::Widget* named(const std::string& widget_name);
  // The idle peasants counted at the last count.
  int idle_count() const { return idle_count_; }

  // Called by the Attack button.
  void _attack_press(Vec2 screen);
  void _attack_motion(Vec2 screen);
  void _attack_release();

 private:
  void build();
  void build_resource_bar(gui::Widget& r);
  void build_groups(gui::Widget& r);
  void build_objectives(gui::Widget& r);
  void build_corner(gui::Widget& r);
  void build_quick_bar(gui::Widget& r);
  void build_wheel(gui::Widget& r);
  void build_messages(gui::Widget& r);
  void build_slot(gui::Widget& r, const std::string& slot);
  void apply_scale();
  void refresh_groups();
  void refresh_objectives();
  void count_idle();
  void refresh_parts(bool forced);
  void layout_bottom();
  void play(const std::string& sound);
  void close_pause();
  void make_unit_tree();
  void close_unit_tree();
  void do_save(bool then_leave);
  void run_starter(const std::function<void()>& starter, const char* what);
  gui::Widget& modal_layer();

  bool built_ = false;
  Vec2 view_{1280, 720};
  std::vector<std::pair<std::string, std::unique_ptr<HudPart>>> parts_;
  std::map<std::string, gui::WidgetRef<>> slots_;
  Connection selection_conn_, group_conn_, map_small_conn_, map_release_conn_;

  gui::WidgetRef<> pause_panel_, confirm_panel_;
  std::unique_ptr<TrainingTree> tree_;  // kept until its closing gesture is over
  gui::WidgetRef<gui::Panel> objectives_;
  gui::WidgetRef<> map_shade_, corner_menu_, corner_tree_, quick_bar_, wheel_, army_quick_, group_toggle_;
  std::vector<gui::WidgetRef<>> corner_bits;
  gui::WidgetRef<gui::Button> idle_entry_, hold_button_, retreat_button_;
  gui::WidgetRef<gui::Label> ping_label_, toast_label_, banner_title_label_, banner_sub_label_;
  gui::WidgetRef<> banner_box_;
  gui::WidgetRef<gui::Button> build_quick_;
  std::string _objectives_title;
  std::string toast_text_, banner_title_;
  double _toast_t = 0.0;
  double _banner_t = 0.0;
  double _refresh_t = 0.0;
  double tip_t_ = -1.0;  // seconds to the touch tip; below 0: none due
  bool _cinematic = false;
  uint64_t frames_ = 0;
  int idle_count_ = 0;
  std::map<int, uint64_t> group_down_ms_;
  Vec2 _aim_from;
  bool _aim_down = false;
};

}  // namespace ewt

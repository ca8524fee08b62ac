/*
 * Builds the HUD's widget tree once, then updates it in place and passes button presses on to the
 * controls or the match. setup() and add_part() must come before enter(), because the build reads
 * the match and the parts to decide what to create. Widgets belong to the tree and are held here
 * by weak references, so code looks them up and tests for null before use. Handlers read the
 * controls at the moment of the press, so these may be replaced or missing. Map mode, cinematic
 * mode, objectives and aiming are small states that change the same widgets.
 */
#include "ui/hud.h"

#include <algorithm>
#include <cmath>

#include "core/console.h"
#include "platform/assets.h"
#include "platform/canvas.h"
#include "platform/gui_box.h"
#include "platform/gui_image_rect.h"
#include "sim/match.h"
#include "sound/sfx.h"
#include "ui/hud_attack_button.h"
#include "ui/hint_arrow.h"
#include "ui/hud_minimap_frame.h"
#include "ui/hud_round_button.h"
#include "ui/hud_text.h"
#include "ui/ui.h"
#include "world/art.h"
#include "world/fog.h"

namespace ewt {

namespace {

// A plain container over the whole root that ignores the pointer itself.
gui::Widget& full_slot(gui::Widget& parent, const std::string& name) {
  auto& w = parent.make<gui::Widget>();
  w.name = name;
  w.fill_parent();
  return w;
}

std::unique_ptr<gui::Button> flat_button(std::string text, int px, Color color) {
  auto b = std::make_unique<gui::Button>(std::move(text));
  b->face = &Ui::font();
  b->px = px;
  b->font_color = {color, Color::hex("ffffff"), Ui::PRESSED_TEXT, Color::hex("9a8e7c")};
  b->text_align = gui::Align::Begin;
  b->press_sound = "click";
  b->focusable = false;
  return b;
}

std::unique_ptr<gui::Button> group_button(int n) {
  auto b = std::make_unique<gui::Button>(std::to_string(n));
  b->face = &Ui::font();
  b->px = 24;
  b->font_color = {Ui::CREAM, Color::hex("ffffff"), Ui::PRESSED_TEXT, Ui::CREAM};
  b->outline = 4;
  b->outline_color = Ui::INK;
  auto up = Ui::box("assets/ui/buttons/SmallBlueSquareButton_Regular.png", 36.0, 6.0, 0.5);
  auto down = Ui::box("assets/ui/buttons/SmallBlueSquareButton_Pressed.png", 36.0, 6.0, 0.5);
  down->content[gui::TOP] = 9;
  b->style[gui::Button::NORMAL] = up;
  b->style[gui::Button::HOVER] = up;
  b->style[gui::Button::PRESSED] = down;
  b->min_size = {58, 50};
  b->press_sound = "click";
  b->focusable = false;
  b->name = "group" + std::to_string(n);
  b->tooltip = "Group " + std::to_string(n) + ": tap to select, hold to save the selected units (keys: " +
               std::to_string(n) + ", Ctrl+" + std::to_string(n) + ")";
  return b;
}

}  // namespace

Hud::Hud(HudEnv e) : env(std::move(e)) {}

// The connected handlers capture this, so they are cut before the members they read are destroyed.
Hud::~Hud() {
  selection_conn_.disconnect();
  group_conn_.disconnect();
  layer.detach();
}

// Keeps a plain pointer, so the match must outlive its use here.
void Hud::setup(Match& match) { game = &match; }

void Hud::set_controls(HudControls* c) {
  controls = c;
  // The old controls must stop calling in before new ones are connected. Passing null just leaves
  // the HUD without any.
  selection_conn_.disconnect();
  group_conn_.disconnect();
  if (!c) return;
  selection_conn_ = c->selection_changed().connect([this] {
    if (!built_) return;
    refresh_parts(true);
    // The Group button mirrors the box mode. Setting it without a signal keeps the change from
    // coming back through on_toggled as another set_box_mode().
    if (auto* g = static_cast<gui::Button*>(group_toggle_.get()); g && controls)
      g->set_pressed_no_signal(controls->box_mode());
  });
  group_conn_ = c->group_changed().connect([this] {
    if (built_) refresh_groups();
  });
}

// Parts are built when their slot is, in the order they were added, and several may share a slot.
// A null part is dropped.
void Hud::add_part(const std::string& slot, std::unique_ptr<HudPart> part) {
  if (part) parts_.emplace_back(slot, std::move(part));
}

void Hud::play(const std::string& sound) {
  if (env.play) {
    env.play(sound);
  } else if (Sfx* s = Sfx::instance()) {
    s->play(sound);
  }
}

void Hud::enter() {
  // A second call would build a second tree, so it does nothing.
  if (built_) return;
  if (env.input) layer.attach(*env.input, LAYER);
  layer.tooltip_face = &Ui::font();
  layer.tooltip_panel = Ui::paper(8);
  layer.tooltip_text = Ui::INK;
  layer.tooltip_px = 20;
  layer.on_cursor = [this](CursorShape s) {
    if (env.device) env.device->set_cursor(s);
  };
  build();
  built_ = true;
  refresh_groups();
  refresh_parts(true);
}

void Hud::set_view_size(Vec2 size) {
  // Keeps the last good size when a zero, negative or non-finite one arrives.
  if (!size.is_finite() || size.x <= 0 || size.y <= 0) return;
  if (size == view_) return;
  view_ = size;
  layer.set_view_size(size);
  apply_scale();
}

void Hud::ui_size_changed() { apply_scale(); }

void Hud::apply_scale() {
  // May run before the tree exists; then only the view size reaches the layer, and build() calls
  // this again once the root is made.
  scale = env.hud_scale(view_);
  if (gui::Widget* r = root.get()) r->scale = scale;
  layer.set_view_size(view_);
  layer.layout();
}

// The order of the calls is the order in which the widgets join the root. The touch choice comes
// first because the slots, objectives and wheel depend on it.
void Hud::build() {
  layer.set_view_size(view_);
  touch_ui = env.touchscreen || env.mobile || env.touch_env;
  auto& r = layer.base().make<gui::Widget>();
  r.name = "root";
  r.fill_parent();
  root = r.ref();
  apply_scale();

  build_resource_bar(r);                    // 1, 2
  if (game && (game->lockstep || !game->net_slots.empty())) build_slot(r, "chat");  // 3
  build_groups(r);                          // 4
  build_objectives(r);                      // 5
  build_corner(r);                          // 6, 7, 8
  build_quick_bar(r);                       // 9
  build_slot(r, "selection");               // 10
  if (!touch_ui) build_slot(r, "powers");   // 11
  build_slot(r, "army_chip");               // 12
  if (touch_ui && corner_tree_) {           // 13
    corner_tree_->visible = false;
    // Hiding is not enough: set_cinematic(false) shows everything listed in corner_bits, so the
    // button must leave the list as well.
    std::erase_if(corner_bits, [this](const gui::WidgetRef<>& w) { return w.get() == corner_tree_.get(); });
  }
  build_wheel(r);                           // 14
  build_messages(r);                        // 15
  // Gives the minimap its size and place, which build_corner() leaves open.
  set_map_mode(0);
  if (game && game->sandbox)                // 17
    banner("Battle Sandbox", "Your army waits by the Castle; the enemy is a short march away.", 4.0);
  // Arms the tip for a touchscreen outside story matches. With no tip_seen function the tip counts
  // as not yet seen.
  if (env.touchscreen && game && !game->story && !(env.tip_seen && env.tip_seen("group")))  // 18
    tip_t_ = TIP_DELAY;
}

void Hud::build_resource_bar(gui::Widget& r) {
  auto& bar = r.make<gui::Panel>(Ui::wood(10, 0));
  bar.name = "resource_bar";
  Ui::pin(bar, 0, 0, 8, 6);
  auto& row = bar.make<gui::Box>(false, 12.0);
  struct Entry {
    const char* key;
    Picture pic;
  };
  const Entry entries[] = {{"wood", Art::icon(2)},  {"gold", Art::icon(3)},    {"food", Art::icon(4)},
                           {"water", Art::water_icon()}, {"pop", Art::icon(6)}, {"honour", Art::icon(5)}};
  for (const Entry& e : entries) {
    auto& cell = row.make<gui::Box>(false, 4.0);
    cell.name = std::string("res_") + e.key;
    cell.make<gui::ImageRect>(e.pic, Vec2{36, 36});
    auto& l = cell.add(Ui::label("0", 24, Ui::CREAM, 4));
    l.min_size = {std::string(e.key) == "pop" ? 56.0 : 44.0, 0};
    // The labels are kept under the resource key so that later updates can find them.
    res_labels[e.key] = l.ref<gui::Label>();
  }
  // The idle entry: a press selects the next idle peasant.
  auto idle = std::make_unique<gui::Button>();
  idle->name = "idle";
  idle->tooltip = "Go to the next idle peasant";
  idle->cursor = CursorShape::PointingHand;
  idle->press_sound = "click";
  idle->focusable = false;
  idle->on_pressed = [this] {
    if (controls) controls->select_idle_pawn();
  };
  // The contents are added before the button joins the row. Moving the unique_ptr does not move
  // the button, so these references stay good.
  auto& cell = idle->make<gui::Box>(false, 4.0);
  // Without this the picture could take the press meant for the button around it.
  cell.make<gui::ImageRect>(Art::avatar(5), Vec2{36, 36}).mouse_filter = gui::MouseFilter::Ignore;
  auto& l = cell.add(Ui::label("0", 24, Ui::CREAM, 4));
  l.min_size = {64, 0};
  res_labels["idle"] = l.ref<gui::Label>();
  idle_entry_ = row.add(std::move(idle)).ref<gui::Button>();

  auto& ping = r.add(Ui::label("", 20, HudText::PING_GOOD, 3));  // 2
  ping.name = "ping";
  // Just right of the group buttons: three of 58 plus a gap of 6 each, from x = 8, then 12 more,
  // which gives 212.
  Ui::pin(ping, 0, 0, 8 + 3 * 64 + 12, 84);
  ping_label_ = ping.ref<gui::Label>();
}

void Hud::build_groups(gui::Widget& r) {
  auto& row = r.make<gui::Box>(false, 6.0);
  row.name = "groups";
  Ui::pin(row, 0, 0, 8, 72);
  for (int n = 1; n <= 3; ++n) {
    auto& b = row.add(group_button(n));
    // One button serves tap and hold. The time of the press is noted here and compared when
    // on_pressed runs.
    b.on_down = [this, n] { group_down_ms_[n] = env.clock_ms ? env.clock_ms() : 0; };
    b.on_pressed = [this, n] {
      const uint64_t now = env.clock_ms ? env.clock_ms() : 0;
      // With no recorded press the hold counts as zero, which also happens when there is no clock.
      const uint64_t since = group_down_ms_.contains(n) ? group_down_ms_[n] : now;
      // The times are unsigned, so a clock that stepped back would wrap to a huge hold and save
      // over the group. Down at 1000 and pressed at 1600 gives 600.
      const uint64_t held = now >= since ? now - since : 0;
      if (!controls) return;
      if (HudText::group_hold_saves(held)) controls->save_group(n);
      else controls->select_group(n);
      refresh_groups();
    };
    group_buttons[n] = b.ref<gui::Button>();
  }
}

void Hud::build_objectives(gui::Widget& r) {
  auto& p = r.make<gui::Panel>(Ui::paper(14));
  p.name = "objectives";
  // Moves 104 to the right on touch screens, to x = 112.
  Ui::pin(p, 0, 0, 8 + (touch_ui ? 104 : 0), 132);
  p.visible = false;
  objectives_ = p.ref<gui::Panel>();
}

void Hud::build_corner(gui::Widget& r) {
  auto& shade = r.make<gui::ColorRect>(Color{0, 0, 0, 89});  // 35 %
  shade.name = "map_shade";
  shade.fill_parent();
  shade.visible = false;
  // A press anywhere beside the big map closes it.
  shade.on_press = [this] { set_map_mode(0); };
  map_shade_ = shade.ref();

  auto& frame = r.make<HudMinimapFrame>(game);
  // Null when the match has no fog or one of another type.
  if (game) frame.fog = dynamic_cast<const Fog*>(game->fog.get());
  frame.look_at = [this](Vec2 p) {
    if (env.look_at) env.look_at(p);
  };
  if (game) {
    // The part of the world on screen, for the minimap. A 1280x720 view at zoom 2 covers 640x360,
    // so a camera at (1000, 500) gives a rectangle from (680, 320).
    frame.view_rect = [this]() -> Rect {
      if (!game) return {};
      // The lower limit keeps a zero zoom from dividing by zero. The match's own zoom and position
      // serve when it has no view.
      Vec2 size = view_ / std::max(0.05, game->view ? game->view->view_zoom() : game->view_zoom);
      Vec2 c = game->view ? game->view->view_position() : game->cam.pos;
      return {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y};
    };
  }
  map_small_conn_ = frame.tapped_small.connect([this] { set_map_mode(1); });
  map_release_conn_ = frame.released.connect([this] {
    // The release of a tap on the small map must not change anything, so the mode is checked
    // first.
    if (map_mode == 1) set_map_mode(0);
  });
  minimap = frame.ref<HudMinimapFrame>();
  corner_bits.push_back(frame.ref());

  auto& menu = r.add(Ui::icon_button(Art::icon(10), "Menu"));
  menu.name = "menu";
  menu.tooltip = "Pause, save, quit or surrender (Esc)";
  menu.on_pressed = [this] { toggle_pause(); };
  corner_menu_ = menu.ref();
  corner_bits.push_back(menu.ref());
  auto& tree = r.add(Ui::icon_button(nullptr, "T"));
  tree.name = "unit_tree";
  tree.px = 30;
  tree.tooltip = "Unit tree: how units evolve (T)";
  tree.on_pressed = [this] {  // the button has played its click
    // This button opens and closes the tree, while Units in the quick bar only opens it.
    if (unit_tree()) close_unit_tree();
    else make_unit_tree();
  };
  corner_tree_ = tree.ref();
  corner_bits.push_back(tree.ref());
}

void Hud::build_quick_bar(gui::Widget& r) {
  auto& bar = r.make<gui::Box>(true, 6.0);
  bar.name = "quick_bar";
  Ui::pin(bar, 0, 1, 8, -8);
  auto& army = bar.add(Ui::icon_button(Art::icon(5), "Army"));
  army.name = "army";
  army.on_pressed = [this] {
    if (controls) controls->select_army();
  };
  army_quick_ = army.ref();
  auto& build = bar.add(Ui::icon_button(Art::icon(1), "Build"));
  build.name = "build";
  build.tooltip = "Select a free peasant and open the build menu";
  build.on_pressed = [this] {
    if (controls) controls->select_builder();
  };
  build_quick_ = build.ref<gui::Button>();
  auto& units = bar.add(Ui::icon_button(Art::icon(11), "Units"));
  units.name = "units";
  units.tooltip = "How units evolve";
  units.on_pressed = [this] {
    if (!unit_tree()) make_unit_tree();
  };
  // The picture is optional; without assets the button is made with none.
  Picture cursor = Ui::assets() ? Ui::assets()->load_image("assets/ui/cursors/Cursor_02.png") : nullptr;
  auto& group = bar.add(Ui::icon_button(cursor, "Group"));
  group.name = "group_btn";
  group.toggle_mode = true;
  group.on_toggled = [this](bool on) {
    if (controls) controls->set_box_mode(on);
  };
  group_toggle_ = group.ref();
  quick_bar_ = bar.ref();
}

void Hud::build_slot(gui::Widget& r, const std::string& slot) {
  gui::Widget& s = full_slot(r, "slot_" + slot);
  // Recorded even when no part fills it, so the slot exists in its place among the others.
  slots_[slot] = s.ref();
  for (auto& [name, part] : parts_)
    if (name == slot) part->build(*this, s);
}

void Hud::build_wheel(gui::Widget& r) {
  auto& wheel = r.make<gui::Widget>();
  wheel.name = "wheel";
  wheel.min_size = {290, 290};
  Ui::pin(wheel, 1, 1, -8, -8);
  // The wheel is built on every device but shows on touch ones alone.
  wheel.visible = touch_ui;
  wheel_ = wheel.ref();
  // The Attack button's centre sits in the lower right of the wheel's area.
  const Vec2 centre{290 - 78, 290 - 78};
  auto& atk = wheel.make<HudAttackButton>(*this, Art::icon(5));
  atk.name = "attack";
  // A pin takes the top left corner, so half of the 140 pixel size is taken off the centre.
  atk.set_pin(0, 0, centre.x - 70, centre.y - 70);
  attack_button = atk.ref<HudAttackButton>();
  struct Spot {
    const char* key;
    Picture pic;
    const char* caption;
    const char* tip;
  };
  const Spot spots[] = {
      {"hold", Art::icon(9), "Hold", "Hold: stop and stand your ground (H)"},
      {"retreat", Art::icon(8), "Retreat", "Retreat to the nearest Castle or House (B)"},
      {"horn", Art::horn_icon(), "", "War Horn: soldiers +35% damage and speed for 12 s"},
      {"mend", Art::mend_icon(), "", "Heal All: every unit heals by half"},
  };
  const int angles[] = {180, 210, 240, 270};
  for (int i = 0; i < 4; ++i) {
    const double a = angles[i] * 3.14159265358979323846 / 180.0;
    // The four buttons lie on a quarter circle from left to top, as y grows downwards. With the
    // centre at (212, 212), 180 degrees gives (62, 212) and 270 gives (212, 62).
    Vec2 at = centre + Vec2{std::cos(a), std::sin(a)} * 150.0;
    auto& b = wheel.make<HudRoundButton>(86, false, spots[i].pic, spots[i].caption);
    b.name = spots[i].key;
    b.set_pin(0, 0, at.x - 43, at.y - 43);
    b.tooltip = spots[i].tip;
    const std::string key = spots[i].key;
    // Hold and Retreat are told from the powers by this lookup. A power shows its cost in place of
    // a caption, and in its tooltip.
    if (const PowerDef* pw = Defs::power(key)) {
      b.tooltip = std::string(spots[i].tip) + " (" + std::to_string(pw->cost) +
                  " Honour). Each use makes the next wait longer: 30, 45, 55, then 60 s";
      b.text = std::to_string(pw->cost);
    }
    if (key == "hold") {
      b.on_pressed = [this] {
        if (controls) controls->hold();
      };
      hold_button_ = b.ref<gui::Button>();
    } else if (key == "retreat") {
      b.on_pressed = [this] {
        if (controls) controls->retreat();
      };
      retreat_button_ = b.ref<gui::Button>();
    } else {
      // The key is copied into the handler because the local string ends with this pass of the
      // loop. The press goes out as a command for the local player and applies no effect itself.
      b.on_pressed = [this, key] {
        if (!game) return;
        Value cmd = Value(Dict());
        cmd.set("type", Value("power"));
        cmd.set("player", Value(static_cast<int64_t>(Defs::LOCAL)));
        cmd.set("name", Value(key));
        game->issue_command(cmd);
      };
      // Without touch the wheel is hidden, and a button in it would be no use as a hint target.
      if (touch_ui) power_buttons[key] = b.ref<gui::Button>();
    }
  }
}

void Hud::build_messages(gui::Widget& r) {
  auto& t = r.add(Ui::label("", 28, Ui::CREAM, 5));
  t.name = "toast";
  t.h_align = gui::Align::Center;
  Ui::pin(t, 0.5, 0, 0, 132);
  t.visible = false;
  toast_label_ = t.ref<gui::Label>();

  auto& box = r.make<gui::Panel>(Ui::scroll(28));
  box.name = "banner";
  // The banner lies over the field, so it must not take presses meant for what is under it.
  box.mouse_filter = gui::MouseFilter::Ignore;
  Ui::pin(box, 0.5, 0.4, 0, 0);
  box.visible = false;
  auto& col = box.make<gui::Box>(true, 6.0);
  auto& title = col.add(Ui::label("", 44, Ui::INK));
  title.h_align = gui::Align::Center;
  auto& sub = col.add(Ui::label("", 22, Ui::INK));
  sub.h_align = gui::Align::Center;
  // Wraps a long subtitle so the panel cannot grow past the screen's width with it.
  sub.wrap_width = 600;
  banner_box_ = box.ref();
  banner_title_label_ = title.ref<gui::Label>();
  banner_sub_label_ = sub.ref<gui::Label>();
}

// ---------------------------------------------------------------- messages

void Hud::toast(const std::string& text) {
  if (!built_) return;
  toast_text_ = text;
  // A new toast replaces the text and restarts the time, so toasts do not queue up.
  _toast_t = TOAST_SECONDS;
  if (auto* l = toast_label_.get()) {
    l->text = text;
    l->visible = true;
    l->alpha = 1.0;
  }
}

void Hud::banner(const std::string& title, const std::string& subtitle, double seconds) {
  if (!built_) return;
  banner_title_ = title;
  // A zero, negative or non-finite time falls back to 3 seconds.
  _banner_t = std::isfinite(seconds) && seconds > 0 ? seconds : 3.0;
  if (auto* t = banner_title_label_.get()) t->text = title;
  if (auto* s = banner_sub_label_.get()) {
    s->text = subtitle;
    // An empty subtitle is hidden so that it leaves no blank row under the title.
    s->visible = !subtitle.empty();
  }
  if (auto* b = banner_box_.get()) {
    b->visible = true;
    b->alpha = 1.0;
    // Widgets added or raised since the last banner would otherwise cover it.
    b->move_to_front();
  }
  play("banner");
}

// ---------------------------------------------------------------- objectives

void Hud::set_objectives(const std::string& title, const std::vector<ObjectiveItem>& items) {
  _objectives_title = title;
  _objectives_items = items;
  if (built_) refresh_objectives();
}

void Hud::refresh_objectives() {
  gui::Panel* p = objectives_.get();
  if (!p) return;
  // The panel is rebuilt from the stored title and items each time, so folding and new items share
  // one path.
  p->clear_children();
  p->visible = !_objectives_items.empty();
  p->style = objectives_open ? Ui::paper(14) : Ui::ribbon(0);
  if (!objectives_open) p->style->content = {40, 6, 40, 14};
  auto& col = p->make<gui::Box>(true, 4.0);
  auto head = flat_button((objectives_open ? "\u25be " : "\u25b8 ") + _objectives_title, 22,
                          objectives_open ? Color::hex("8a2a1e") : Ui::CREAM);
  if (!objectives_open) {
    head->outline = 3;
    head->outline_color = Ui::INK;
  }
  head->name = "objectives_title";
  head->on_pressed = [this] {
    objectives_open = !objectives_open;
    refresh_objectives();
  };
  col.add(std::move(head));
  if (objectives_open) {
    const size_t n = _objectives_items.size();
    // Shows the last two items: five start at index 3, one starts at 0. The test comes before the
    // subtraction because the size is unsigned and would wrap.
    for (size_t i = n > 2 ? n - 2 : 0; i < n; ++i) {
      const ObjectiveItem& it = _objectives_items[i];
      auto& l = col.add(Ui::label((it.done ? "\u2714 " : "\u2022 ") + it.text, 20, it.done ? Color::hex("2f7a2a") : Ui::INK));
      l.wrap_width = 300;
    }
  }
}

// ---------------------------------------------------------------- modes

void Hud::set_cinematic(bool on) {
  _cinematic = on;
  // These two are faded instead of hidden, because visible already has a meaning of its own: an
  // empty objectives panel must stay hidden when the scene ends.
  for (gui::WidgetRef<> w : {quick_bar_, objectives_.get() ? objectives_->ref() : gui::WidgetRef<>()})
    if (gui::Widget* x = w.get()) x->alpha = on ? 0.0 : 1.0;
  if (gui::Widget* s = sel_panel.get()) {
    s->alpha = on ? 0.0 : 1.0;
    // Not undone on the way back; this function restores the alpha alone.
    if (on) s->visible = false;
  }
  if (gui::Widget* w = wheel_.get()) w->visible = !on && touch_ui;
  // The wheel has just been hidden, so an aim begun on it is cancelled here and not left waiting
  // for a release.
  if (on) drop_aim();
  for (auto& c : corner_bits)
    if (gui::Widget* w = c.get()) w->visible = !on;
  for (auto& [name, part] : parts_) part->set_cinematic(*this, on);
}

void Hud::set_map_mode(int m) {
  // Any value but 1 means the small map, which keeps the index into MAP_SIZES in range.
  m = m == 1 ? 1 : 0;
  map_mode = m;
  HudMinimapFrame* f = minimap.get();
  if (!f) return;
  f->set_map_min_size(MAP_SIZES[m]);
  // Decides whether a tap asks for the big map or works on it.
  f->opens_big = m == 0;
  if (gui::Widget* s = map_shade_.get()) s->visible = m == 1;
  if (m == 0) Ui::pin(*f, 1, 0, -8, 6);
  else {
    // Centred on a point a little above the middle, growing both ways.
    Ui::pin(*f, 0.5, 0.45, 0, 0);
    f->grow_v = gui::Grow::Both;
  }
  // The shade is raised first and the map after it. The other way round, the shade would cover the
  // map and take its presses.
  if (gui::Widget* s = map_shade_.get()) s->move_to_front();
  f->move_to_front();
  layer.layout();
}

void Hud::open_unit_tree() {
  // Acts as a switch: a tree that is open gets closed and no new one is made.
  if (TrainingTree* t = unit_tree()) {
    t->close();
    return;
  }
  // Played here because this path has no button behind it; the tree button in the corner plays its
  // own click.
  play("click");
  make_unit_tree();
}

void Hud::close_unit_tree() {
  if (TrainingTree* t = unit_tree()) t->close(false);
}

void Hud::make_unit_tree() {
  if (unit_tree()) return;
  // Over a running skirmish the local clan's own faction, else human.
  std::string mode;
  // A session_mode function has the final word. Otherwise a plain skirmish counts only without
  // story, lockstep or net slots, and the rest pass an empty mode.
  if (env.session_mode) {
    mode = env.session_mode();
  } else if (game && game->mode == "skirmish" && !game->story && !game->lockstep && game->net_slots.empty()) {
    mode = "skirmish";
  }
  tree_ = std::make_unique<TrainingTree>(TrainingTree::faction_for(game, mode));
  tree_->play_sound = [this](const std::string& s) { play(s); };
  // The new tree needs the current view size before its first layout.
  tree_->screen = view_;
  if (env.input) tree_->attach(*env.input);
}

// Walks the tree depth first and returns the first visible button whose caption begins with the
// text. An empty text finds nothing.
gui::Button* Hud::find_button(const std::string& start) {
  gui::Button* found = nullptr;
  std::function<void(gui::Widget&)> walk = [&](gui::Widget& w) {
    // Skips the whole branch under a hidden or dying widget, since a hint must not point at
    // something unseen.
    if (found || !w.visible || w.freeing()) return;
    // The quick bar's button is also called "Army" and would be found in place of the tab that
    // "barracks_tab" looks for.
    if (w.is_button() && &w != army_quick_.get()) {
      const std::string c = w.caption();
      if (c.compare(0, start.size(), start) == 0 && !start.empty()) {
        found = static_cast<gui::Button*>(&w);
        return;
      }
    }
    for (auto& c : w.children()) walk(*c);
  };
  walk(layer.base());
  return found;
}

gui::Widget* Hud::named(const std::string& widget_name) { return layer.base().find(widget_name); }

// Turns a hint name into a widget, by a stored reference, a widget name or a caption. The search
// runs once per call, so a button made later is not picked up by itself.
void Hud::point_at_button(const std::string& name) {
  hint_name = name;
  hint_target.reset();
  auto by_name = [this](const char* n) -> gui::Widget* { return named(n); };
  // Some captions change with the faction, so the word to look for is taken from the local
  // player's faction.
  auto faction_word = [this](const char* kind) {
    const std::string faction = game ? game->faction_of(Defs::LOCAL) : "human";
    return Defs::name_for(kind, faction);
  };
  gui::Widget* t = nullptr;
  if (name == "build") t = by_name("build");
  else if (name == "army") t = by_name("army");
  else if (name == "group1") t = group_buttons[1].get();
  else if (name == "group_btn") t = by_name("group_btn");
  else if (name == "hold") t = touch_ui ? hold_button_.get() : static_cast<gui::Widget*>(find_button("Stop"));
  else if (name == "retreat") t = touch_ui ? retreat_button_.get() : static_cast<gui::Widget*>(find_button("Retreat"));
  else if (name == "attack") t = touch_ui ? attack_button.get() : nullptr;
  else if (name == "horn") t = power_buttons.contains("horn") ? power_buttons["horn"].get() : nullptr;
  else if (name == "map") t = minimap.get();
  else if (name == "rally") t = find_button("Rally");
  else if (name == "king") t = find_button(faction_word("king"));
  else if (name == "barracks_tab") t = find_button("Army");
  else if (name == "house_btn") t = find_button(faction_word("house"));
  else if (name == "barracks_btn") t = find_button(faction_word("barracks"));
  else if (name == "archery_btn") t = find_button(faction_word("archery"));
  else if (name == "well_btn") t = find_button(faction_word("well"));
  // Held weakly, so a panel rebuilt under the hint does not leave a dangling pointer.
  if (t) hint_target = t->ref();
  // Made on first use; it shows only while its target shows.
  if (!hint) hint = std::make_unique<HintArrow>();
  // An unknown name or a button not found gives an empty target, which hides the arrow.
  hint->set_target(t ? HintArrow::follow(hint_target) : HintArrow::Target());
}

void Hud::run_starter(const std::function<void()>& starter, const char* what) {
  if (starter) starter();
  else Console::warn("the HUD cannot %s here", what);
}

void Hud::drop_aim() {
  // Covers both a press still short of the dead zone and an aim the controls already follow.
  if (!_aim_down && !(controls && controls->aiming())) return;
  // With the flag cleared, the release that still comes does nothing, so a dropped aim does not
  // turn into an attack.
  _aim_down = false;
  if (controls) controls->cancel_aim();
}

void Hud::_attack_press(Vec2 screen) {
  _aim_from = screen;
  _aim_down = true;
}

void Hud::_attack_motion(Vec2 screen) {
  if (!_aim_down || !controls) return;
  Vec2 v = screen - _aim_from;
  // Small movements of a tap must not start an aim. The zone grows with the HUD scale but never
  // shrinks: 1.5 times as wide at scale 1.5, unchanged at 0.8.
  if (v.length() > AIM_DEAD_ZONE * std::max(1.0, scale)) controls->update_aim(v);
}

void Hud::_attack_release() {
  if (!_aim_down) return;
  _aim_down = false;
  if (!controls) return;
  play("click");
  // A drag that became an aim ends as an aimed attack; a plain tap attacks the nearest target.
  if (controls->aiming()) controls->end_aim();
  else controls->attack_nearest();
}

}  // namespace ewt

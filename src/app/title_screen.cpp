/*
 * Builds the title's widgets once and then swaps the contents of one menu column from page to
 * page. Each page function clears that column and adds its own buttons, whose actions call the
 * session or open another page. Work that must not run inside a button press, such as removing the
 * old page, is deferred through the app and guarded by a shared alive flag; without an app it runs
 * at once. frame() advances the toast, the online menu, the widgets and the unit tree, and draw()
 * paints the tree over the rest.
 */
#include "app/title_screen.h"

#include "sound/sfx.h"
#include "ui/unit_tree.h"

#include <algorithm>
#include <cmath>

#include "net/online_menu.h"
#include "platform/app.h"
#include "platform/canvas.h"
#include "platform/gui_grid.h"
#include "platform/gui_panel.h"
#include "platform/gui_slider.h"
#include "platform/gui_widget.h"
#include "session/session.h"
#include "session/updates.h"
#include "sim/save/save_game.h"
#include "sound/sfx.h"
#include "ui/ui.h"
#include "ui/unit_tree.h"

namespace ewt {

namespace {

constexpr Color kShade = Color::rgba(0x10, 0x30, 0x2c, 64);  // dark blue-green at 25 %

// Visits buttons depth first, in child order. Cleared widgets stay in the tree until the deferred
// clean-up, so those being freed are skipped with all they contain; otherwise the old page's
// buttons would be found beside the new ones.
void each_button(const gui::Widget& w, const std::function<void(gui::Button&)>& fn) {
  for (const auto& c : w.children()) {
    if (c->freeing()) continue;
    if (c->is_button()) fn(static_cast<gui::Button&>(*c));
    each_button(*c, fn);
  }
}

}  // namespace

// The title's menu operations as the online menu sees them.
class TitleScreen::OnlineHost final : public OnlineMenuHost {
 public:
  // Holds a plain reference, so the host must not outlive its title screen.
  explicit OnlineHost(TitleScreen& t) : t_(t) {}
  void _clear_menu() override { t_._clear_menu(); }
  gui::Button& _add(const std::string& text, std::function<void()> action, int row) override {
    return t_._add(text, std::move(action), row);
  }
  void _toast(const std::string& text) override { t_._toast(text); }
  void _main_menu() override { t_._main_menu(); }
  gui::Box& menu() override { return *t_.menu; }
  gui::Widget& ui() override { return t_.ui.base(); }
  gui::Widget* logo() override { return t_.logo; }

 private:
  TitleScreen& t_;
};

// The order matters: build_logo() makes the update button that refresh_update_button() fills in,
// and the menu column and toast must exist before _main_menu(), which without an app can show the
// newcomer tip immediately.
TitleScreen::TitleScreen(Env env) : env_(env) {
  gui::Widget& base = ui.base();
  auto& shade = base.make<gui::ColorRect>(kShade);
  shade.fill_parent();
  // Covers the whole screen, so it has to let the pointer through to what lies behind it.
  shade.mouse_filter = gui::MouseFilter::Ignore;

  build_logo();

  auto& column = base.make<gui::Box>(true, MENU_GAP);
  column.name = "menu";
  column.set_pin(1.0, 0.5, -60.0, 0.0);
  column.grow_h = gui::Grow::Begin;
  column.grow_v = gui::Grow::Both;
  menu = &column;

  auto toast = Ui::label("", 30, Ui::CREAM, 5);
  toast->h_align = gui::Align::Center;
  toast->set_pin(0.5, 1.0, 0.0, -40.0);
  toast->grow_h = gui::Grow::Both;
  toast->grow_v = gui::Grow::Begin;
  // Starts invisible; frame() leaves a toast at zero alpha alone until _toast() raises it.
  toast->alpha = 0.0;
  toast->mouse_filter = gui::MouseFilter::Ignore;
  toast_ = &base.add(std::move(toast));

  if (env_.app != nullptr) {
    ui.set_view_size(env_.app->canvas().size());
    ui.attach(env_.app->input(), 5);
  }
  if (env_.updates != nullptr) {
    updates_changed_ = env_.updates->changed.connect([this] { refresh_update_button(); });
  }
  refresh_update_button();
  _main_menu();
}

// The flag goes down first, so deferred calls still queued do nothing. The online menu goes next,
// while the column and widgets it reaches through its host still exist, and the signal is cut
// because its handler captures this.
TitleScreen::~TitleScreen() {
  *alive_ = false;
  online_.reset();
  updates_changed_.disconnect();
  ui.detach();
}

void TitleScreen::build_logo() {
  auto& column = ui.base().make<gui::Box>(true, 6.0);
  column.name = "logo";
  column.set_pin(0.0, 0.5, 70.0, 0.0);
  column.grow_v = gui::Grow::Both;
  column.mouse_filter = gui::MouseFilter::Ignore;
  logo = &column;
  auto first = Ui::label("Ostwyn", 80, Ui::CREAM, 9);
  first->mouse_filter = gui::MouseFilter::Ignore;
  column.add(std::move(first));
  auto second = Ui::label("Thanecrest", 92, Ui::CREAM, 9);
  second->mouse_filter = gui::MouseFilter::Ignore;
  column.add(std::move(second));
  auto& ribbon = column.make<gui::Panel>(Ui::ribbon(0));
  ribbon.size_h = gui::SHRINK_BEGIN;
  ribbon.mouse_filter = gui::MouseFilter::Ignore;
  ribbon.add(Ui::label(TAGLINE, 28, Ui::CREAM, 4));
  auto version = Ui::label("v" + Updates::mine(), 30, Ui::CREAM, 5);
  version->name = "version";
  version->mouse_filter = gui::MouseFilter::Ignore;
  column.add(std::move(version));
  auto button = Ui::menu_button("", 2);
  // The caption stays empty here; refresh_update_button() sets both text and visibility.
  button->name = "update";
  button->min_size = {320, 56};
  button->px = 24;
  button->size_h = gui::SHRINK_BEGIN;
  button->on_pressed = [this] {
    if (env_.updates != nullptr) env_.updates->open_download();
  };
  update_button_ = &column.add(std::move(button));
}

void TitleScreen::refresh_update_button() {
  if (update_button_ == nullptr) return;
  const Updates* u = env_.updates;
  const bool show = u != nullptr && u->update_ready();
  // Hidden without an update service or a ready update. With latest at "1.4" the caption is "Get
  // the new v1.4", or "Update needed: v1.4" when the update is required.
  update_button_->visible = show;
  if (!show) return;
  // The latest version names the button even when the minimum is what
  // forces the update.
  update_button_->text = (u->update_required() ? "Update needed: v" : "Get the new v") + u->latest;
}

// Runs fn after the current work has finished, or at once when there is no app. Callers may
// capture this, since fn is dropped if the screen has gone by then.
void TitleScreen::later(std::function<void()> fn) {
  if (env_.app == nullptr) {
    fn();
    return;
  }
  // A weak pointer, so a queued call does not keep the flag alive by itself.
  std::weak_ptr<bool> alive = alive_;
  env_.app->call_deferred([alive, fn = std::move(fn)] {
    if (auto a = alive.lock(); a && *a) fn();
  });
}

// ---------------------------------------------------------------- menu operations

void TitleScreen::_clear_menu() {
  // The children are only marked here. A page change usually starts in the press of one of these
  // very buttons, so with an app ui.end_frame() is deferred until that press has been handled. New
  // widgets can be added to the column meanwhile.
  for (const auto& c : menu->children()) c->queue_free();
  if (env_.app != nullptr) {
    std::weak_ptr<bool> alive = alive_;
    env_.app->call_deferred([this, alive] {
      if (auto a = alive.lock(); a && *a) ui.end_frame();
    });
  } else {
    ui.end_frame();
  }
}

gui::Button& TitleScreen::_add(const std::string& text, std::function<void()> action, int row) {
  auto b = Ui::menu_button(text, row);
  b->size_h = gui::SHRINK_CENTER;
  b->on_pressed = std::move(action);
  // The column takes ownership; the returned reference is good until the page is cleared.
  return menu->add(std::move(b));
}

void TitleScreen::_add_row(const std::vector<RowItem>& items) {
  auto& row = menu->make<gui::Box>(false, 8.0);
  row.size_h = gui::SHRINK_CENTER;
  // Three buttons of 150 with gaps of 8 take 466 px, and two of 220 take 448, so both kinds of row
  // come out about equally wide.
  const bool small = items.size() > 2;
  for (const RowItem& it : items) {
    auto b = Ui::menu_button(it.text, it.row);
    b->min_size = small ? Vec2(150, 68) : Vec2(220, 68);
    b->px = 28;
    b->on_pressed = it.action;
    row.add(std::move(b));
  }
}

void TitleScreen::_toast(const std::string& text) {
  toast_->text = text;
  toast_->alpha = 1.0;
  // Restarts the hold time, so a new text replaces one that is still showing or fading.
  toast_t_ = 0.0;
}

void TitleScreen::_main_menu() {
  _clear_menu();
  Session* s = env_.session;
  // Without a session the column stays empty. The other pages rely on this check: their buttons
  // are added only below it, and they use the session without testing it again.
  if (s == nullptr) return;
  const Value saved = SaveGame::read();
  // An empty dictionary counts as no saved game, as does any value that is not a dictionary.
  if (saved.is_dict() && saved.size() > 0) {
    const std::string note = SaveGame::describe(saved);
    gui::Button& cont = _add("Continue", [s] { s->continue_game(); }, 2);
    cont.tooltip = note;
    auto line = Ui::label(note, 22, Ui::CREAM, 4);
    line->h_align = gui::Align::Center;
    line->mouse_filter = gui::MouseFilter::Ignore;
    menu->add(std::move(line));
  }
  if (s->has_story("tutorial")) {
    gui::Button& how = _add("How to Play", [s] { s->start_tutorial(); }, 2);
    how.tooltip = "A short guided game: the controls, the village and your first battle";
    // Repeated on each visit to the main menu until the tutorial is marked as done in the
    // progress.
    if (!s->progress.tutorial) later([this] { _toast(NEWCOMER_TIP); });
  }
  if (s->has_story("mission1")) _add("Campaign", [this] { campaign_menu(); });
  _add("Skirmish", [this] { skirmish_menu(); });
  if (env_.net != nullptr) _add("Online", [this] { online_menu(); }, 3);
  _add("Settings", [this] { settings_menu(); }, 2);
  _add("Unit Tree", [this] { open_unit_tree(); }, 2);
}

void TitleScreen::open_unit_tree() {
  // An open tree is left as it is. One that is closed but not yet gone, and so still held for
  // frame(), is replaced by a new one.
  if (tree_ && !tree_->closed()) return;
  tree_ = std::make_unique<TrainingTree>(TrainingTree::faction_for(nullptr, "title"));
  tree_->play_sound = [](const std::string& name) {
    if (Sfx* sfx = Sfx::instance()) sfx->play(name);
  };
  if (env_.app != nullptr) tree_->attach(env_.app->input());
}

void TitleScreen::campaign_menu() {
  _clear_menu();
  Session* s = env_.session;
  std::string first = "1. Rerav or Urirarozu";
  if (s->progress.mission1) first += " \u2714";
  _add(first, [s] { s->start_mission1(); });
  // The action is empty, so the button is disabled and its tooltip gives the reason.
  gui::Button& second = _add("2. The Prisoners", {}, 4);
  second.disabled = true;
  second.tooltip = "Coming in Phase 2";
  if (!s->progress.path.empty()) {
    // Any stored path other than "honour" is shown as Fury.
    auto path = Ui::label(std::string("Your path: ") + (s->progress.path == "honour" ? "Honour" : "Fury"), 28,
                          Ui::CREAM, 5);
    path->h_align = gui::Align::Center;
    menu->add(std::move(path));
  }
  _add("Back", [this] { _main_menu(); }, 1);
}

// ---------------------------------------------------------------- skirmish menu

gui::Box& TitleScreen::choice_row() {
  auto& row = menu->make<gui::Box>(false, 5.0);
  row.size_h = gui::SHRINK_BEGIN;  // the captions line up at the left
  return row;
}

// Adds one option of a set. The buttons do not know each other: a press stores the value through
// pick(), and the page is then built again so that just the stored option looks selected.
void TitleScreen::choice(gui::Box& row, const std::string& label, bool selected, std::function<void()> pick) {
  auto b = std::make_unique<gui::Button>(label);
  b->face = &Ui::font();
  b->px = 22;
  b->min_size = {56, 50};
  b->size_v = gui::SHRINK_CENTER;
  b->toggle_mode = true;
  // Sets the state without reporting a toggle, as this is the page being built and not a player's
  // choice.
  b->set_pressed_no_signal(selected);
  const auto up = Ui::big_button("Blue", false);
  const auto down = Ui::big_button("Blue", true);
  // The selected option wears the pressed look in its normal and hover states too, so it stands
  // out without the pointer.
  b->style[gui::Button::NORMAL] = selected ? down : up;
  b->style[gui::Button::HOVER] = selected ? down : up;
  b->style[gui::Button::PRESSED] = down;
  b->font_color = {Ui::CREAM, Color::hex("ffffff"), Ui::PRESSED_TEXT, Color::hex("c9bfae")};
  b->outline = 4;
  b->outline_color = Ui::INK;
  b->press_sound = "click";
  b->on_pressed = [this, pick = std::move(pick)] {
    pick();
    // Rebuilt once this press has been handled.
    later([this] { skirmish_menu(); });
  };
  row.add(std::move(b));
}

void TitleScreen::skirmish_menu() {
  _clear_menu();
  Session* s = env_.session;
  const auto caption = [](gui::Box& row, const char* text) {
    auto l = Ui::label(text, 26, Ui::CREAM, 5);
    l->min_size = {104, 0};
    l->size_v = gui::SHRINK_CENTER;
    row.add(std::move(l));
  };
  {
    gui::Box& row = choice_row();
    caption(row, "Enemies:");
    for (int n = 1; n <= 7; ++n) {
      // Saved with the rest, though the number itself is not stored.
      choice(row, std::to_string(n), s->ai_count == n, [s, n] {
        s->ai_count = n;
        s->save();
      });
    }
  }
  {
    gui::Box& row = choice_row();
    caption(row, "Map:");
    const std::pair<const char*, const char*> sizes[] = {{"auto", "Auto"}, {"small", "S"}, {"medium", "M"}, {"large", "L"}};
    for (const auto& [key, label] : sizes) {
      // Each action keeps its own copy of the key, since it runs long after this loop has ended.
      std::string k = key;
      choice(row, label, s->map_size == k, [s, k] {
        s->map_size = k;
        s->save();
      });
    }
    caption(row, "Bandits:");
    const std::pair<const char*, const char*> levels[] = {{"off", "Off"}, {"easy", "Easy"}, {"medium", "Med"}, {"hard", "Hard"}};
    for (const auto& [key, label] : levels) {
      std::string k = key;
      choice(row, label, s->bandits == k, [s, k] {
        s->bandits = k;
        s->save();
      });
    }
  }
  {
    gui::Box& row = choice_row();
    caption(row, "You:");
    for (const auto& [key, label] : {std::pair{"human", "Human"}, std::pair{"goblin", "Goblin"}}) {
      std::string k = key;
      choice(row, label, s->player_faction == k, [s, k] { s->player_faction = k; });
    }
  }
  {
    gui::Box& row = choice_row();
    caption(row, "Foes:");
    for (const auto& [key, label] : {std::pair{"human", "Human"}, std::pair{"goblin", "Goblin"}, std::pair{"mixed", "Mixed"}}) {
      std::string k = key;
      choice(row, label, s->enemy_faction == k, [s, k] { s->enemy_faction = k; });
    }
  }
  // The test matches are offered only when the screen's environment asks for them.
  if (env_.sandbox_row) {
    _add_row({{"Sandbox (test)", [s] { s->start_sandbox(); }, 4}, {"Stress (test)", [s] { s->start_stress(); }, 4}});
  }
  // These start the match straight away with the choices stored in the session.
  _add_row({{"Easy", [s] { s->start_skirmish("easy"); }, 2},
            {"Medium", [s] { s->start_skirmish("medium"); }, 2},
            {"Hard", [s] { s->start_skirmish("hard"); }, 2}});
  _add("Back", [this] { _main_menu(); }, 1);
}

// ---------------------------------------------------------------- settings menu

void TitleScreen::settings_menu() {
  _clear_menu();
  Session* s = env_.session;
  auto& paper = menu->make<gui::Panel>(Ui::paper(24));
  paper.size_h = gui::SHRINK_CENTER;
  // Three columns, filled in the order the cells are added. A row with only a caption and a button
  // gets an empty text as its third cell; without it the next row would slide up into the gap.
  auto& grid = paper.make<gui::Grid>(3, 18.0, 10.0);

  const auto text = [](const std::string& t) {
    auto l = Ui::label(t, 26, Ui::INK);
    l->size_v = gui::SHRINK_CENTER;
    return l;
  };
  const auto toggle = [](const std::string& t, bool on, std::function<void(bool)> flip) {
    auto b = std::make_unique<gui::Button>(t);
    b->face = &Ui::font();
    b->px = 24;
    b->min_size = {130, 50};
    b->toggle_mode = true;
    b->set_pressed_no_signal(on);
    b->style[gui::Button::NORMAL] = Ui::big_button("Blue", false);
    b->style[gui::Button::HOVER] = Ui::big_button("Blue", false);
    b->style[gui::Button::PRESSED] = Ui::big_button("Blue", true);
    b->font_color = {Ui::CREAM, Color::hex("ffffff"), Ui::PRESSED_TEXT, Color::hex("c9bfae")};
    b->outline = 4;
    b->outline_color = Ui::INK;
    b->press_sound = "click";
    b->on_toggled = std::move(flip);
    return b;
  };
  // press() both makes the change and returns the caption for the new state, so the button needs
  // no rebuilt page.
  const auto cycle = [](const std::string& caption, std::function<std::string()> press) {
    auto b = std::make_unique<gui::Button>(caption);
    b->face = &Ui::font();
    b->px = 24;
    b->min_size = {200, 50};
    b->style[gui::Button::NORMAL] = Ui::big_button("Blue", false);
    b->style[gui::Button::HOVER] = Ui::big_button("Blue", false);
    b->style[gui::Button::PRESSED] = Ui::big_button("Blue", true);
    b->font_color = {Ui::CREAM, Color::hex("ffffff"), Ui::PRESSED_TEXT, Color::hex("c9bfae")};
    b->outline = 4;
    b->outline_color = Ui::INK;
    b->press_sound = "click";
    // The action belongs to the button it points to, so the pointer is valid whenever the action
    // runs.
    gui::Button* self = b.get();
    b->on_pressed = [self, press = std::move(press)] { self->text = press(); };
    return b;
  };
  // Adds two cells, the slider and its percentage, so one cell must come before it to complete a
  // row. The references to grid and text are used only while the page is built.
  const auto slider = [&grid, &text](double max, double value, std::function<void(double)> set) {
    auto& sl = grid.make<gui::Slider>(0.0, max, 0.05);
    sl.min_size = {260, 26};
    sl.size_v = gui::SHRINK_CENTER;
    sl.set_value(value);
    // Read back from the slider, so the label shows the value it actually holds.
    auto& pct = grid.add(text(Session::percent(sl.value())));
    pct.min_size = {70, 0};
    gui::Label* label = &pct;
    // Connected after set_value(), so opening the page does not write the setting back.
    sl.on_changed = [label, set = std::move(set)](double v) {
      set(v);
      label->text = Session::percent(v);
    };
  };

  grid.add(toggle("Music", s->music_on(), [s](bool on) { s->set_music_on(on); }));
  slider(1.0, s->music_volume(), [s](double v) { s->set_music_volume(v); });
  grid.add(toggle("Sound", s->sfx_on(), [s](bool on) { s->set_sfx_on(on); }));
  slider(1.0, s->sfx_volume(), [s](double v) { s->set_sfx_volume(v); });
  grid.add(text("Buttons"));
  grid.add(cycle(s->ui_size_caption(), [s] {
    s->next_ui_size();
    return s->ui_size_caption();
  }));
  grid.add(text(""));
  grid.add(text("Voice chat"));
  grid.add(cycle(s->voice_mode_caption(), [s] {
    s->next_voice_mode();
    return s->voice_mode_caption();
  }));
  grid.add(text(""));
  grid.add(text("Voices"));
  slider(SettingsFile::VOICE_VOLUME_MAX, s->voice_volume, [s](double v) { s->set_voice_volume(v); });

  auto credits = Ui::label(CREDITS, 18, Ui::CREAM, 3);
  credits->h_align = gui::Align::Center;
  credits->size_h = gui::SHRINK_CENTER;
  menu->add(std::move(credits));
  _add("Back", [this] { _main_menu(); }, 1);
}

// ---------------------------------------------------------------- online

void TitleScreen::online_menu() {
  if (env_.net == nullptr || env_.session == nullptr) return;
  // Built on the first visit and kept, so later visits reuse the same menu and only show its page
  // again.
  if (!online_) {
    // The host is made first because the menu is given a bare pointer to it; this screen owns
    // both.
    online_host_ = std::make_unique<OnlineHost>(*this);
    OnlineMenu::Env e;
    e.host = online_host_.get();
    e.net = env_.net;
    e.voice = env_.voice;
    e.session = env_.session;
    e.updates = env_.updates;
    if (env_.app != nullptr) e.input = &env_.app->input();
    online_ = std::make_unique<OnlineMenu>(e);
  }
  online_->page();
}

// ---------------------------------------------------------------- per frame

std::vector<std::string> TitleScreen::menu_captions() const {
  std::vector<std::string> out;
  each_button(*menu, [&out](gui::Button& b) { out.push_back(b.text); });
  return out;
}

gui::Button* TitleScreen::find_button(const std::string& caption, bool last) const {
  gui::Button* found = nullptr;
  each_button(*menu, [&](gui::Button& b) {
    // Captions can repeat on a page: on the skirmish page "Easy" is first a bandit level and later
    // a start button, so last = true finds the start button. The result is null when nothing
    // matches.
    if ((found == nullptr || last) && b.text == caption) found = &b;
  });
  return found;
}

void TitleScreen::frame(double dt) {
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  if (toast_->alpha > 0.0) {
    toast_t_ += dt;
    // Full strength during the hold, then a straight fade: halfway through TOAST_FADE the alpha is
    // 0.5. At zero the block above is no longer entered.
    toast_->alpha = toast_t_ <= TOAST_HOLD ? 1.0 : std::max(0.0, 1.0 - (toast_t_ - TOAST_HOLD) / TOAST_FADE);
  }
  if (online_) online_->frame(dt);
  ui.frame(dt);
  if (tree_) {
    tree_->frame(dt);
    // The tree is kept after closing until it reports itself gone, and is destroyed only after its
    // own frame() has returned.
    if (tree_->gone()) tree_.reset();
  }
}

void TitleScreen::draw(Canvas& canvas) {
  ui.set_view_size(canvas.size());
  ui.draw(canvas);
  if (tree_) {
    // Handed over before each draw, so the tree follows a change of the canvas size.
    tree_->screen = canvas.size();
    tree_->draw(canvas);
  }
}

}  // namespace ewt

/*
 * Keeps the selection panel's widgets in step with the data from build_panel and passes presses on
 * to press_button. build must run first, since it creates the widgets and stores the references
 * the other methods test before use. Each refresh then either updates text and greys while the
 * selection key stands, or takes new content and calls rebuild. The vectors buttons and
 * content_.buttons run in parallel, so an index means the same button in both.
 */
#include "ui/hud_selection_panel.h"

#include <algorithm>

#include "sim/match.h"
#include "ui/hud_selection_pictures.h"
#include "ui/ui.h"
#include "world/art.h"

namespace ewt {

SelectionPanel::SelectionPanel(Match& m, PanelControls& controls) : game_(m), controls_(controls) {}

// Each reference is taken before its unique_ptr is moved into the parent, because the local
// pointer is empty afterwards. The panel starts hidden and is shown by the first refresh that has
// something to show.
gui::Panel& SelectionPanel::build(gui::Widget& parent) {
  auto panel = std::make_unique<gui::Panel>(Ui::wood(12.0, 2.0));
  panel->name = "sel_panel";
  panel->visible = false;
  Ui::pin(*panel, 0.5, 1.0, 0.0, -BOTTOM_GAP);
  auto& row = panel->make<gui::Box>(false, 8.0);

  auto& portrait = row.make<gui::ImageRect>(nullptr, Vec2(PORTRAIT, PORTRAIT));
  portrait.size_v = gui::SHRINK_CENTER;
  sel_portrait = portrait.template ref<gui::ImageRect>();

  auto& text = row.make<gui::Box>(true, 2.0);
  text.size_v = gui::SHRINK_CENTER;
  text.min_size = Vec2(TEXT_MIN_W, 0.0);
  auto name = Ui::label("", 22, Ui::CREAM, 6);
  sel_name = name->template ref<gui::Label>();
  text.add(std::move(name));
  auto info = Ui::label("", 16, Ui::CREAM, 4);
  info->wrap_width = INFO_W;
  sel_info = info->template ref<gui::Label>();
  text.add(std::move(info));

  auto& scroll = row.make<gui::ScrollArea>(true, false);
  scroll.size_h = gui::FILL | gui::EXPAND;
  scroll.min_size = Vec2(BUTTON_W, BUTTON_H);
  actions_scroll = scroll.template ref<gui::ScrollArea>();
  auto& acts = scroll.make<gui::Box>(false, 6.0);
  actions = acts.template ref<gui::Box>();

  auto& ends = row.make<gui::Box>(false, 6.0);
  ends.size_v = gui::SHRINK_CENTER;
  end_actions = ends.template ref<gui::Box>();

  auto close = Ui::icon_button(Art::icon(9), "", true);
  close->tooltip = "Close (Esc)";
  close->min_size = Vec2(40.0, 40.0);
  close->size_v = gui::SHRINK_BEGIN;
  close->on_pressed = [this] { press_close(); };
  close_button = close->template ref<gui::Button>();
  row.add(std::move(close));

  sel_panel = panel->template ref<gui::Panel>();
  return parent.add(std::move(panel));
}

bool SelectionPanel::shown() const { return sel_panel && sel_panel->visible; }

double SelectionPanel::content_width() const {
  if (!sel_panel) return 0.0;
  // With a panel minimum of 600, of which the scroll area takes 100, and a button row 400 wide,
  // the result is 600 + 400 - 100 = 900.
  double w = sel_panel->minimum_size().x;
  // The scrolling row asks only for what it was given; the panel wants all of it.
  if (actions_scroll && actions) w += actions->minimum_size().x - actions_scroll->minimum_size().x;
  return w;
}

void SelectionPanel::fit_row(double hud_width, double right_clear) {
  gui::Panel* p = sel_panel.get();
  gui::ScrollArea* sc = actions_scroll.get();
  if (p == nullptr || sc == nullptr || !actions) return;
  const double room = hud_width - SIDE_MARGIN - (touch ? right_clear : SIDE_MARGIN);
  const double others = p->minimum_size().x - sc->minimum_size().x;
  const double want = actions->minimum_size().x;
  // The row gets the width it wants, up to the room left beside the other parts: with 900 of room,
  // 300 for the others and 800 wanted, it gets 600 and scrolls the rest. The inner max keeps the
  // upper bound from falling below BUTTON_W, which std::clamp requires.
  sc->min_size.x = std::clamp(want, BUTTON_W, std::max(BUTTON_W, room - others));
}

void SelectionPanel::refresh(const SelectionView& v) {
  view_ = v;
  // The tab and the layout belong to the panel, so its own members override whatever the caller's
  // view holds.
  view_.build_tab = build_tab;
  view_.touch = touch;
  if (!sel_panel) return;
  // The cheap path first: while the key stands, only a building's text and
  // the greyed states are looked at again.
  const std::vector<Entity*> sel = live_selection(game_, view_);
  // Same condition as the army chip, tested here so that such a selection skips the key comparison
  // and reaches build_panel, which hides the panel.
  const bool chip = touch && !sel.empty() &&
                    std::all_of(sel.begin(), sel.end(), [](const Entity* e) { return is_own_soldier(e); });
  if (!sel.empty() && view_.enabled && !chip) {
    const std::string key = selection_key(game_, view_, sel);
    // The key alone is not enough: hiding leaves sel_key_ as it was but changes show, so
    // reselecting the same thing goes through a full rebuild.
    if (key == sel_key_ && content_.show == PanelContent::Show::Panel) {
      sel_panel->visible = true;
      if (sel.size() == 1 && sel.front()->is_building()) content_.info = info_text(game_, *sel.front());
      regrey(game_, content_.buttons);
      apply_greys();
      return;
    }
  }
  PanelContent c = build_panel(game_, view_);
  if (c.show != PanelContent::Show::Panel) {
    sel_panel->visible = false;
    content_.show = c.show;
    content_.chip_text = c.chip_text;
    return;
  }
  sel_panel->visible = true;
  // Stored before rebuild, because make_button copies the key into each button's handler.
  sel_key_ = c.key;
  content_ = std::move(c);
  rebuild();
}

void SelectionPanel::apply_greys() {
  // Stops at the shorter of the two lists, and a button whose widget is gone is skipped. The
  // information text is set here too, so both paths of refresh bring it up to date.
  for (size_t i = 0; i < buttons.size() && i < content_.buttons.size(); ++i) {
    if (gui::Button* b = buttons[i].get()) b->disabled = content_.buttons[i].greyed;
  }
  if (sel_info) {
    sel_info->text = first_lines(content_.info, INFO_LINES);  // what fits beside the portrait
    sel_info->visible = !content_.info.empty();
  }
}

std::unique_ptr<gui::Button> SelectionPanel::make_button(size_t i) {
  const PanelButton& pb = content_.buttons[i];
  std::unique_ptr<gui::Button> b = Ui::icon_button(fit_picture(resolve_picture(pb.picture), ICON_W, ICON_H), pb.caption, pb.red);
  if (pb.act == PanelAct::Tab) {
    // Two tabs stacked with the gap of 4 fill exactly one button's height: 2 * (BUTTON_H / 2 - 2)
    // + 4 = BUTTON_H.
    b->min_size = Vec2(BUTTON_W, BUTTON_H / 2.0 - 2.0);
    b->toggle_mode = true;
    b->set_pressed_no_signal(pb.pressed);
  } else {
    b->min_size = Vec2(BUTTON_W, BUTTON_H);
  }
  b->tooltip = pb.tooltip;
  b->disabled = pb.greyed;
  b->name = "panel_button";
  // The key is captured by value as it was when the button was made, so a late press on an old
  // button cannot act on whatever now sits at the same index.
  b->on_pressed = [this, i, key = sel_key_] {
    if (key != sel_key_ || i >= content_.buttons.size()) return;  // a rebuild came between
    // A copy, because a refresh may replace content_ while the action is still needed below.
    const PanelButton btn = content_.buttons[i];
    std::vector<Entity*> sel = live_selection(game_, view_);
    PressResult r = press_button(game_, controls_, btn, sel, build_tab);
    if (!r.toast.empty() && toast) toast(r.toast);
    // The kit's buttons play "click" themselves.
    if (!r.sound.empty() && r.sound != "click" && play) play(r.sound);
    if (r.rebuild) {
      force_rebuild();
      // A tab press shows the other list at once instead of waiting for the next refresh.
      if (btn.act == PanelAct::Tab) refresh(view_);
    }
  };
  return b;
}

void SelectionPanel::rebuild() {
  buttons.clear();
  if (actions) actions->clear_children();
  if (end_actions) end_actions->clear_children();
  if (sel_portrait) sel_portrait->image = resolve_picture(content_.portrait);
  if (sel_name) sel_name->text = content_.name;
  // Sized up front so that each widget lands at the index of its data, whichever of the three rows
  // it is added to.
  buttons.resize(content_.buttons.size());
  gui::Box* tabs = nullptr;
  for (size_t i = 0; i < content_.buttons.size(); ++i) {
    const PanelButton& pb = content_.buttons[i];
    std::unique_ptr<gui::Button> b = make_button(i);
    buttons[i] = b->template ref<gui::Button>();
    if (pb.act == PanelAct::Tab) {
      // The box for the tabs is made when the first tab turns up, so panels without a build menu
      // have no empty box in the row.
      if (tabs == nullptr && actions) {
        tabs = &actions->make<gui::Box>(true, 4.0);
        tabs->size_v = gui::SHRINK_CENTER;
      }
      if (tabs != nullptr) tabs->add(std::move(b));
    } else if (pb.end_row()) {
      if (end_actions) end_actions->add(std::move(b));
    } else if (actions) {
      actions->add(std::move(b));
    }
  }
  if (actions_scroll) actions_scroll->scroll_to(Vec2());
  apply_greys();
}

// Presses a button by its index as a player could: false if it is missing, greyed or not visible,
// and true once the press has been sent.
bool SelectionPanel::press(size_t i) {
  if (i >= buttons.size()) return false;
  gui::Button* b = buttons[i].get();
  if (b == nullptr || b->disabled || !b->visible_in_tree()) return false;
  b->press();
  return true;
}

// The leading :: picks the free function; the bare name would find this method and call itself.
void SelectionPanel::press_close() {
  ::ewt::press_close(controls_);
}

}  // namespace ewt

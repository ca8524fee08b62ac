// The HUD's modal panels: the pause menus offline and online, the
// confirmations, the result and the tutorial's end.
#include "core/console.h"
#include "platform/gui_box.h"
#include "sim/match.h"
#include "ui/hud.h"
#include "ui/hud_text.h"
#include "ui/ui.h"

namespace ewt {

gui::Widget& Hud::modal_layer() { return layer.base(); }

// Builds a shade over the whole layer, a centred box in it, and a column of title, extra widgets
// and buttons. The returned widget is the shade, so a caller that keeps its ref can remove the
// whole panel by freeing that one widget. The extra widgets are moved into the column and null
// ones are skipped.
gui::Widget& Hud::_menu_panel(const std::string& title, const std::vector<std::pair<std::string, Action>>& buttons,
                              std::vector<std::unique_ptr<gui::Widget>> extra) {
  auto& shade = modal_layer().make<gui::ColorRect>(Color{0, 0, 0, 115});  // 45 %
  shade.name = "modal";
  shade.fill_parent();
  auto& box = shade.make<gui::Panel>(Ui::scroll(34));
  box.name = "modal_box";
  Ui::pin(box, 0.5, 0.5, 0, 0);
  auto& col = box.make<gui::Box>(true, 10.0);
  col.align = gui::Align::Center;
  auto& t = col.add(Ui::label(title, 52));
  t.h_align = gui::Align::Center;
  t.name = "modal_title";
  for (auto& w : extra) {
    if (!w) continue;
    w->size_h = gui::SHRINK_CENTER;
    col.add(std::move(w));
  }
  for (const auto& [text, action] : buttons) {
    auto& b = col.add(Ui::menu_button(text));  // one width for the whole column
    // The button keeps its own copy of the action, so the caller's list may go out of scope.
    b.on_pressed = action;
  }
  // Places the new panel at once instead of waiting for the layout at the end of frame().
  layer.layout();
  return shade;
}

void Hud::confirm(const std::string& question, const std::string& yes, Action action) {
  gui::WidgetRef<> panel;
  // Looks up confirm_panel_ when pressed, because the panel does not exist yet when this lambda is
  // made.
  auto close = [this] {
    if (gui::Widget* c = confirm_panel_.get()) c->queue_free();
    confirm_panel_.reset();
  };
  gui::Widget& p = _menu_panel(question, {{yes, [close, action] {
                                             // Closing comes first, so an action that opens
                                             // another confirmation keeps it; the other way round,
                                             // close() would remove the new one.
                                             close();
                                             if (action) action();
                                           }},
                                          {"Back", close}});
  // A second question replaces the first, so at most one confirmation is tracked.
  if (gui::Widget* old = confirm_panel_.get()) old->queue_free();
  confirm_panel_ = p.ref();
}

void Hud::close_pause() {
  if (gui::Widget* p = pause_panel_.get()) p->queue_free();
  // toggle_pause() tests this ref to tell open from closed, so it is emptied here along with the
  // request to free the widget.
  pause_panel_.reset();
  // toggle_pause() sets paused for offline games only; clearing it here serves both menus.
  if (game) game->paused = false;
}

// Opens the menu, or closes it if pause_panel_ is still set. The Resume buttons call this same
// method and so take the closing path.
void Hud::toggle_pause() {
  if (!built_) return;
  if (pause_panel_) {
    close_pause();
    return;
  }
  // Either sign marks a network game: lockstep running or net slots filled. show_result() uses the
  // same test.
  const bool online = game && (game->lockstep || !game->net_slots.empty());
  std::vector<std::pair<std::string, Action>> buttons;
  if (online) {
    // Surrender goes out as a command for the local player, where the offline menu calls
    // end_match() directly: in lockstep, every machine has to apply the same commands.
    buttons = {
        {"Resume", [this] { toggle_pause(); }},
        {"Surrender",
         [this] {
           confirm("Give up this battle? It counts as a defeat.", "Surrender", [this] {
             if (pause_panel_) close_pause();
             if (!game) return;
             Value cmd = Value(Dict());
             cmd.set("type", Value("surrender"));
             cmd.set("player", Value(static_cast<int64_t>(Defs::LOCAL)));
             game->issue_command(cmd);
           });
         }},
        {"Leave match",
         [this] { confirm("Leave? The AI takes over your clan.", "Leave", [this] { run_starter(env.go_title, "leave"); }); }},
    };
    pause_panel_ = _menu_panel("Menu", buttons).ref();
    return;  // a network game never pauses
  }
  if (game) game->paused = true;
  // The actions capture only this and read env when pressed, so a starter replaced while the menu
  // is open is still honoured.
  buttons = {
      {"Resume", [this] { toggle_pause(); }},
      {"Save Game", [this] { do_save(false); }},
      {"Save & Main Menu", [this] { do_save(true); }},
      {"Restart", [this] { confirm("Restart this match?", "Restart", [this] { run_starter(env.restart, "restart"); }); }},
      {"Quit to Main Menu",
       [this] { confirm("Quit without saving?", "Quit", [this] { run_starter(env.go_title, "quit"); }); }},
      {"Surrender",
       [this] {
         confirm("Give up this battle? It counts as a defeat.", "Surrender", [this] {
           if (pause_panel_) close_pause();  // only if open: Esc may have closed it already
           if (game) game->end_match(false);
         });
       }},
  };
  pause_panel_ = _menu_panel("Paused", buttons).ref();
}

void Hud::do_save(bool then_leave) {
  if (!game) return;
  // save_game() returns an empty string on success and otherwise the text to show.
  const std::string refused = game->save_game();
  if (!refused.empty()) {
    // Nothing was written: say why and stay in the match.
    toast(refused);
    play("error");
    return;
  }
  // Reached only after a successful save, so a refused one never leaves the match, even with
  // then_leave set.
  if (then_leave) {
    run_starter(env.go_title, "leave");
    return;
  }
  toast(SAVED_TEXT);
}

void Hud::show_result(bool won) {
  if (!built_) return;
  // Drops an earlier result first, so calling this twice leaves one panel.
  if (gui::Widget* old = result_panel.get()) old->queue_free();
  result_panel.reset();
  std::vector<std::unique_ptr<gui::Widget>> extra;
  // The statistics need a local clan; without one, extra stays empty and the panel shows just its
  // title and buttons.
  if (game && game->is_clan(Defs::LOCAL))
    extra.push_back(Ui::label(HudText::stats(game->players[static_cast<size_t>(Defs::LOCAL)], game->time), 26));
  const bool online = game && (game->lockstep || !game->net_slots.empty());
  std::vector<std::pair<std::string, Action>> buttons;
  if (online) {
    // Watch only removes the panel and leaves the match as it is. Offline, its place is taken by a
    // restart.
    buttons = {{"Watch",
                [this] {
                  if (gui::Widget* p = result_panel.get()) p->queue_free();
                  result_panel.reset();
                }},
               {"Main Menu", [this] { run_starter(env.go_title, "leave"); }}};
  } else {
    buttons = {{"Play Again", [this] { run_starter(env.restart, "restart"); }},
               {"Main Menu", [this] { run_starter(env.go_title, "leave"); }}};
  }
  result_panel = _menu_panel(won ? "Victory!" : "Defeat", buttons, std::move(extra)).ref();
}

// Shares result_panel with show_result(), so whichever is called later replaces the other's panel.
void Hud::show_tutorial_done() {
  if (!built_) return;
  if (gui::Widget* old = result_panel.get()) old->queue_free();
  result_panel.reset();
  std::vector<std::unique_ptr<gui::Widget>> extra;
  extra.push_back(Ui::label("You know the basics. Good luck, my lord!", 26));
  result_panel = _menu_panel("Tutorial complete!",
                             {{"Play a Skirmish", [this] { run_starter(env.start_skirmish_easy, "start a skirmish"); }},
                              {"Start the Campaign", [this] { run_starter(env.start_mission1, "start the campaign"); }},
                              {"Main Menu", [this] { run_starter(env.go_title, "leave"); }}},
                             std::move(extra))
                     .ref();
}

}  // namespace ewt

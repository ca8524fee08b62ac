/*
 * Builds the online pages as lists of OnlineItem, draws them as widgets and reacts to Net's
 * signals. Each page function fills an OnlinePage and passes it to show(), which either redraws
 * the menu or, when the shape is unchanged, updates the existing widgets. Widgets hold a path into
 * model_ and look their item up when used, so a rebuilt model brings its new callbacks with it.
 * page_ names the current page, and the signal handlers test it before they change anything on
 * screen. The usual way through is page(), connecting(), lobby(), with started_ and start_pressed_
 * cleared for each new connection attempt.
 */
#include "net/online_menu.h"

#include <cstdio>

#include "core/format.h"
#include "net/chat_box.h"
#include "net/lobby.h"
#include "net/net.h"
#include "net/net_text.h"
#include "net/voice.h"
#include "platform/gui_grid.h"
#include "platform/gui_layer.h"
#include "platform/gui_text_field.h"
#include "session/session.h"
#include "session/updates.h"
#include "ui/ui.h"

namespace ewt {

namespace {

using Kind = OnlineItem::Kind;

OnlineItem note(std::string text, Kind kind = Kind::Note) {
  OnlineItem it;
  it.kind = kind;
  it.text = std::move(text);
  return it;
}

OnlineItem button(std::string text, std::function<void()> press, int row = 0, bool enabled = true) {
  OnlineItem it;
  it.kind = Kind::Button;
  it.text = std::move(text);
  it.press = std::move(press);
  it.row = row;
  it.enabled = enabled;
  return it;
}

OnlineItem field(std::string caption, std::string value, std::function<void(const std::string&)> edit) {
  OnlineItem it;
  it.kind = Kind::Field;
  it.text = std::move(caption);
  it.value = std::move(value);
  it.edit = std::move(edit);
  return it;
}

// Each option is a pair of value and label: {"human", "Human"} shows "Human" and hands "human" to
// `pick`. `value` must equal the first of a pair for a button to show as selected.
OnlineItem choice(std::string caption, std::string value, std::vector<std::pair<std::string, std::string>> options,
                  std::function<void(const std::string&)> pick, double width = 96.0) {
  OnlineItem it;
  it.kind = Kind::Choice;
  it.text = std::move(caption);
  it.value = std::move(value);
  it.options = std::move(options);
  it.edit = std::move(pick);
  it.width = width;
  return it;
}

// Gives each drawn widget a key in drawn_: path {4, 1} becomes "4.1". A choice adds the option's
// index after a colon, so its fourth button is "4.1:3".
std::string path_key(const std::vector<size_t>& path) {
  std::string k;
  for (size_t i : path) {
    if (!k.empty()) k += '.';
    k += std::to_string(i);
  }
  return k;
}

void style_choice(gui::Button& b, bool selected) {
  const auto up = Ui::big_button("Blue", false);
  const auto down = Ui::big_button("Blue", true);
  // Set without the signal, so restyling a choice doesn't count as the player pressing it.
  b.set_pressed_no_signal(selected);
  b.style[gui::Button::NORMAL] = selected ? down : up;
  b.style[gui::Button::HOVER] = selected ? down : up;
  b.style[gui::Button::PRESSED] = down;
}

// Flattens rows and player lists into plain lines in drawing order. Fields and choices give their
// caption, not their current value.
void collect_texts(const std::vector<OnlineItem>& items, std::vector<std::string>& out) {
  for (const OnlineItem& it : items) {
    if (it.kind == Kind::Row) {
      collect_texts(it.parts, out);
    } else if (it.kind == Kind::Players) {
      for (const auto& r : it.rows) out.push_back(r.second);
    } else {
      out.push_back(it.text);
    }
  }
}

bool shape_equal(const std::vector<OnlineItem>& a, const std::vector<OnlineItem>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const OnlineItem& x = a[i];
    const OnlineItem& y = b[i];
    if (x.kind != y.kind) return false;
    if (x.kind != Kind::Note && x.kind != Kind::Small && x.text != y.text) return false;
    if (x.options != y.options || x.columns != y.columns) return false;
    if (x.rows.size() != y.rows.size()) return false;
    // Same count isn't enough, because labels are found by slot: players {0, 1} becoming {0, 2}
    // needs a new label for slot 2.
    for (size_t r = 0; r < x.rows.size(); ++r) {
      if (x.rows[r].first != y.rows[r].first) return false;
    }
    if (!shape_equal(x.parts, y.parts)) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> OnlinePage::texts() const {
  std::vector<std::string> out;
  collect_texts(items, out);
  return out;
}

// The handlers capture `this`, so their connections are kept in connections_ and dropped when the
// menu goes.
OnlineMenu::OnlineMenu(Env env) : env_(std::move(env)) {
  Net& net = *env_.net;
  connections_.push_back(net.lobby_changed.connect([this] {
    if (page_ == "lobby") lobby();
  }));
  if (env_.voice != nullptr) {
    connections_.push_back(env_.voice->talking_changed.connect([this] {
      // A change of speaker alters row texts alone, so the labels are rewritten without rebuilding
      // the page.
      if (page_ == "lobby") refresh_rows();
    }));
  }
  connections_.push_back(net.started.connect([this](const Value& setup) {
    if (started_) return;  // one match per lobby
    std::string reason;
    // The set-up comes from the host over the network. One that fails the check ends the
    // connection and returns to the first page with the reason, and started_ stays false.
    if (!Session::check_net_setup(setup, reason)) {
      env_.net->leave();
      env_.host->_toast(Lobby::shown_reason(reason));
      page();
      return;
    }
    started_ = true;
  }));
  connections_.push_back(net.left.connect([this](int slot) {
    // Slot 0 is the host, and the lobby can't go on without it. Other players leaving are ignored
    // here, as is a host leaving once the match has started.
    if (started_ || slot != 0 || page_ != "lobby") return;
    env_.net->leave();
    env_.host->_toast("The host left");
    page();
  }));
  connections_.push_back(net.failed.connect([this](const std::string& reason) {
    if (started_) return;
    env_.host->_toast(Lobby::shown_reason(reason));
    // On other pages the toast is enough: a failed host_wifi(), for example, still has the first
    // page up.
    if (page_ == "lobby" || page_ == "connecting") page();
  }));
  connections_.push_back(net.joined.connect([this](int) {
    // Tied to the connecting page, so connecting() has to be shown before the join completes.
    if (page_ == "connecting") lobby();
  }));
}

OnlineMenu::~OnlineMenu() {
  // Disconnect first, so no signal reaches a half-destroyed menu. The chat box belongs to the
  // host's layer, not to this object, and has to be freed explicitly.
  connections_.clear();
  if (ChatBox* c = chat_.get()) {
    c->release_hold();
    c->queue_free();
  }
}

ChatBox* OnlineMenu::_chat() const { return chat_.get(); }

std::string OnlineMenu::player_name() const { return env_.session->player_name; }

void OnlineMenu::save() { env_.session->save(); }

// ---------------------------------------------------------------- pages

void OnlineMenu::page() {
  Net& net = *env_.net;
  // This page is also reached by Back from the Wi-Fi list, where the finder is still running.
  net.stop_finding();
  OnlinePage p;
  p.name = "online";
  p.items.push_back(field("Your name", env_.session->player_name, [this](const std::string& t) {
    env_.session->player_name = t;
    save();
  }));
  p.items.back().max_length = 24;
  if (!Net::web()) {
    p.items.push_back(button("Host on Wi-Fi", [this] { host_wifi(); }));
    p.items.push_back(button("Join on Wi-Fi", [this] { join_wifi(); }));
  }
  // When an update is required, the button for online rooms gives way to a note and a download
  // button; the Wi-Fi buttons stay.
  if (env_.updates != nullptr && env_.updates->update_required()) {
    p.items.push_back(note(strf("Online rooms need version %s or newer.", env_.updates->min_online.c_str())));
    p.items.push_back(button("Download the update", [this] {
      // The hook in Env takes precedence, and Updates opens the download when no hook is set.
      if (env_.open_download) {
        env_.open_download();
      } else if (env_.updates != nullptr) {
        env_.updates->open_download();
      }
    }, 2));
  } else {
    p.items.push_back(button("Online room", [this] { room(); }, 2));
  }
  p.items.push_back(button("Back", [this] {
    env_.net->leave();
    env_.net->stop_finding();
    // With the name and model emptied, late signals find no page of theirs, and the next show()
    // can't mistake the main menu's widgets for its own. sync_chat() then removes any chat box and
    // brings the logo back before the main menu is drawn.
    page_.clear();
    model_ = OnlinePage();
    drawn_.clear();
    rows_.clear();
    sync_chat();
    env_.host->_main_menu();
  }, 1));
  show(std::move(p));
}

void OnlineMenu::join_wifi() {
  Net& net = *env_.net;
  if (page_ != "join") refresh_t_ = JOIN_EVERY;
  // frame() calls this function again each time the refresh timer runs out, so a finder that is
  // already running is left alone.
  if (!net.finding()) net.start_finding();
  OnlinePage p;
  p.name = "join";
  p.items.push_back(note("Games on this Wi-Fi:"));
  if (net.found.empty()) p.items.push_back(note("Looking... (the host taps Host on Wi-Fi)"));
  for (const auto& [ip, h] : net.found) {
    // The button needs an address of its own, since `found` can change while the page is up.
    const std::string address = ip;
    p.items.push_back(button("Join " + Lobby::shown_name(h.name), [this, address] { join_found(address); }, 2));
  }
  p.items.push_back(button("Type address", [this] { join_ip(); }, 4));
  p.items.push_back(button("Back", [this] { page(); }, 1));
  show(std::move(p));
}

void OnlineMenu::host_wifi() {
  // On a failure the toast gives the reason and this page stays.
  if (env_.net->host_lan(player_name()) && env_.net->active()) connecting();
}

// The page changes before the join, so a join that fails at once is caught by the failed handler
// and leads back to the first page. `address` may live inside the pressed button's callback; it
// outlives the redraw because callers run a copy of that callback.
void OnlineMenu::join_found(const std::string& address) {
  env_.net->stop_finding();
  connecting();
  env_.net->join_lan(address, player_name());
}

void OnlineMenu::join_ip() {
  env_.net->stop_finding();
  OnlinePage p;
  p.name = "join_ip";
  p.items.push_back(field("Host's address", env_.session->net_lan_ip, [this](const std::string& t) {
    env_.session->net_lan_ip = t;
    save();
  }));
  p.items.push_back(button("Join", [this] {
    // The setting keeps the text as typed, and spaces are removed here, at use. A field holding
    // nothing but spaces counts as empty.
    const std::string address = net_text::trim(env_.session->net_lan_ip);
    if (address.empty()) {
      env_.host->_toast("Type the address shown at the bottom of the host's lobby");
      return;
    }
    join_found(address);
  }, 2));
  p.items.push_back(button("Back", [this] { join_wifi(); }, 1));
  show(std::move(p));
}

void OnlineMenu::room() {
  Session& s = *env_.session;
  // Made only when there is none, so a player who leaves and comes back finds the same code to
  // share.
  if (s.net_room.empty()) s.net_room = Lobby::new_room_code(rng_);  // saved with the next save
  OnlinePage p;
  p.name = "room";
  p.items.push_back(field("Room code", s.net_room, [this](const std::string& t) {
    // The session holds the trimmed, upper-case form while the field keeps showing what was typed:
    // "ab1" is stored as "AB1".
    env_.session->net_room = net_text::room_code(t);
    save();
  }));
  p.items.back().max_length = 16;
  p.items.push_back(note("Share the room code. The first one in hosts."));
  p.items.push_back(button("Enter room", [this] {
    const std::string code = Lobby::sendable_code(env_.session->net_room);
    if (code.empty()) {
      env_.host->_toast("Type a room code");
      return;
    }
    // The connecting page first: a join that fails at once returns from it.
    connecting();
    env_.net->join_room(Lobby::server_of(env_.session->net_server, env_.net->default_server()), code,
                        player_name());
  }, 2));
  if (!Net::web()) p.items.push_back(button("Advanced", [this] { advanced(); }, 4));
  p.items.push_back(button("Back", [this] { page(); }, 1));
  show(std::move(p));
}

void OnlineMenu::advanced() {
  OnlinePage p;
  p.name = "advanced";
  // The field shows the server in use, which is the default relay when the setting is blank, and
  // both conversions are given that default.
  p.items.push_back(field("Server", Lobby::server_of(env_.session->net_server, env_.net->default_server()),
                          [this](const std::string& t) {
                            env_.session->net_server = Lobby::server_setting(t, env_.net->default_server());
                            save();
                          }));
  p.items.back().max_length = 200;
  p.items.push_back(note("Leave as it is unless told otherwise."));
  p.items.push_back(button("Back", [this] { room(); }, 1));
  show(std::move(p));
}

void OnlineMenu::connecting() {
  OnlinePage p;
  p.name = "connecting";
  p.items.push_back(note("Connecting..."));
  p.items.push_back(button("Cancel", [this] { leave_to_online(); }, 1));
  show(std::move(p));
  // Reset for each attempt. A started_ left over from an earlier match would make the handlers
  // ignore this connection's failure, host departure and start.
  start_pressed_ = false;
  started_ = false;
}

void OnlineMenu::leave_to_online() {
  env_.net->leave();
  page();
}

std::vector<std::pair<int, std::string>> OnlineMenu::row_texts() const {
  // Stands in when there is no voice service. It is static so that the reference below stays valid
  // and no map is copied.
  static const std::map<int, double> nobody;
  const auto& talking = env_.voice != nullptr ? env_.voice->talking : nobody;
  std::vector<std::pair<int, std::string>> out;
  for (const Lobby::Row& r : Lobby::rows(*env_.net, talking)) out.emplace_back(r.slot, Lobby::row_text(r, Net::GAME_BUILD));
  return out;
}

// Rebuilds the whole page from the state of Net and Session, so it can be called after any change;
// show() decides whether widgets are replaced. The host gets the match settings and the start
// button, the others a ready button.
void OnlineMenu::lobby() {
  Net& net = *env_.net;
  Session& s = *env_.session;
  const int players = static_cast<int>(net.peers.size());
  OnlinePage p;
  p.name = "lobby";
  p.items.push_back(note(net.room == "LAN" ? std::string("Wi-Fi game: others tap Join on Wi-Fi")
                                            : strf("Room %s: share this code", Lobby::shown(net.room, 16).c_str())));
  OnlineItem rows;
  rows.kind = Kind::Players;
  rows.rows = row_texts();
  // Five players fill three lines instead of five. Crossing from 4 to 5 changes the shape and so
  // redraws the page.
  rows.columns = players > 4 ? 2 : 1;
  p.items.push_back(std::move(rows));
  p.items.push_back(choice("Your side:", net.my_faction, {{"human", "Human"}, {"goblin", "Goblin"}},
                           [this](const std::string& v) {
                             env_.net->my_faction = v;
                             env_.net->send_lobby();  // its lobby_changed rebuilds the page
                           }));
  if (!net.is_host()) {
    if (net.my_ready) {
      p.items.push_back(button("I'm not ready", [this] {
        env_.net->my_ready = !env_.net->my_ready;
        env_.net->send_lobby();
      }, 3));
    } else {
      p.items.push_back(button("Ready!", [this] {
        env_.net->my_ready = !env_.net->my_ready;
        env_.net->send_lobby();
      }, 2));
    }
    p.items.push_back(note(strf("AI clans: %d. Waiting for the host to start...", net.ai_count)));
  } else {
    const int most = Lobby::ai_max(players);
    // The limit depends on the number of players, so a count chosen earlier can become too high
    // when someone joins. It is written back before the options are built, which keeps the
    // selected value among them.
    if (net.ai_count > most) net.ai_count = most;
    if (net.ai_count < 0) net.ai_count = 0;
    std::vector<std::pair<std::string, std::string>> counts;
    for (int n = 0; n <= most; ++n) counts.emplace_back(std::to_string(n), std::to_string(n));
    p.items.push_back(choice("AI clans:", std::to_string(net.ai_count), counts, [this](const std::string& v) {
      // The text is one of the numbers offered above, so atoi gets plain digits.
      env_.net->ai_count = std::atoi(v.c_str());
      env_.net->send_lobby_state();
      lobby();
    }, 52.0));
    OnlineItem row;
    row.kind = Kind::Row;
    row.parts.push_back(choice("Map:", s.map_size, {{"auto", "Auto"}, {"small", "S"}, {"medium", "M"}, {"large", "L"}},
                               [this](const std::string& v) {
                                 // These two choices change the session without going through Net,
                                 // so the page is rebuilt here to move the highlight.
                                 env_.session->map_size = v;
                                 save();
                                 lobby();
                               }, 56.0));
    row.parts.push_back(choice("Bandits:", s.bandits, {{"off", "Off"}, {"easy", "Easy"}, {"medium", "Med"}, {"hard", "Hard"}},
                               [this](const std::string& v) {
                                 env_.session->bandits = v;
                                 save();
                                 lobby();
                               }, 64.0));
    p.items.push_back(std::move(row));
    // Decides from the player count, AI clans, builds and readiness whether the battle can start;
    // its note, if any, is shown below the button.
    const Lobby::StartState st = Lobby::start_state(players, net.ai_count, net.same_build(), net.all_ready());
    p.items.push_back(button("Start battle", [this] {
      if (start_pressed_) return;
      // Set before start_match() so that a second press does nothing and a lobby rebuilt in the
      // meantime keeps the button disabled. It stays set until connecting() runs again.
      start_pressed_ = true;
      // The cast is sound because the item lies in model_, which isn't const here; find() merely
      // returns a const pointer.
      if (OnlineItem* b = const_cast<OnlineItem*>(find("Start battle"))) b->enabled = false;
      update_in_place();
      const int64_t seed = rng_.randi_range(0, 99999);
      env_.net->start_match(seed, env_.session->enemy_faction);
    }, 2, st.enabled && !start_pressed_));
    if (!st.note.empty()) p.items.push_back(note(st.note));
  }
  p.items.push_back(button("Leave", [this] { leave_to_online(); }, 1));
  // Shown when this machine runs the relay itself, for players who must type the address on the
  // join_ip page.
  if (net.is_host() && net.relay() != nullptr) {
    p.items.push_back(note(strf("If they can't see it: %s", Net::lan_address().c_str()), Kind::Small));
  }
  show(std::move(p));
}

// ---------------------------------------------------------------- drawing

void OnlineMenu::show(OnlinePage p) {
  // Worked out before page_ and model_ are overwritten. page_ is compared as well as the model's
  // name, and the widgets are reused only if both match.
  const bool keep = p.name == model_.name && page_ == p.name && shape_equal(p.items, model_.items);
  page_ = p.name;
  // The new model goes in before any drawing, because both ways below read it and so do the
  // callbacks of widgets that stay.
  model_ = std::move(p);
  if (page_ == "lobby" || page_ == "join") refresh_t_ = page_ == "lobby" ? ROWS_EVERY : JOIN_EVERY;
  if (keep) {
    update_in_place();
  } else {
    draw_page();
  }
  sync_chat();
}

void OnlineMenu::draw_page() {
  env_.host->_clear_menu();
  // References to the old page's widgets go too, since the same keys will stand for different
  // items on the new page.
  drawn_.clear();
  rows_.clear();
  for (size_t i = 0; i < model_.items.size(); ++i) draw_item(env_.host->menu(), model_.items[i], {i});
}

// Follows a path down through nested parts. In the host's lobby {4, 1} is the second part of the
// fifth item, the bandit choice. Gives null for an empty path or an index the present model
// doesn't have, so callers must test the result.
OnlineItem* OnlineMenu::at(const std::vector<size_t>& path) {
  std::vector<OnlineItem>* items = &model_.items;
  OnlineItem* it = nullptr;
  for (size_t i : path) {
    if (i >= items->size()) return nullptr;
    it = &(*items)[i];
    items = &it->parts;
  }
  return it;
}

// Draws one item and records its widget under the path's key. Callbacks capture the path rather
// than `item`, because show() can replace the model while the widget stays on screen.
void OnlineMenu::draw_item(gui::Box& into, const OnlineItem& item, std::vector<size_t> path) {
  const std::string key = path_key(path);
  switch (item.kind) {
    case Kind::Note:
    case Kind::Small: {
      auto l = Ui::label(item.text, item.kind == Kind::Note ? 24 : 18, Ui::CREAM, item.kind == Kind::Note ? 5 : 3);
      l->h_align = gui::Align::Center;
      l->mouse_filter = gui::MouseFilter::Ignore;
      drawn_[key] = into.add(std::move(l)).ref<gui::Widget>();
      break;
    }
    case Kind::Button: {
      auto act = [this, path] {
        OnlineItem* it = at(path);
        // `enabled` is read from the model at the time of the press, so a button switched off
        // after it was drawn doesn't act.
        if (it == nullptr || !it->enabled || !it->press) return;
        auto fn = it->press;  // the press may rebuild the model under it
        fn();
      };
      gui::Button* b = nullptr;
      // Buttons directly in the menu are made by the host's own _add; those inside a Row are built
      // here and put into their cell.
      if (&into == &env_.host->menu()) {
        b = &env_.host->_add(item.text, act, item.row);
      } else {
        auto made = Ui::menu_button(item.text, item.row);
        made->on_pressed = act;
        b = &into.add(std::move(made));
      }
      b->disabled = !item.enabled;
      drawn_[key] = b->ref<gui::Widget>();
      break;
    }
    case Kind::Field: {
      auto& row = into.make<gui::Box>(false, 8.0);
      row.size_h = gui::SHRINK_CENTER;
      auto l = Ui::label(item.text + ":", 26, Ui::CREAM, 5);
      l->size_v = gui::SHRINK_CENTER;
      row.add(std::move(l));
      auto f = std::make_unique<gui::TextField>(item.value);
      f->max_length = item.max_length;
      f->set_text(item.value);
      f->min_size = {230, 48};
      f->px = 26;
      f->face = &Ui::font();
      f->style = Ui::paper(8);
      f->on_changed = [this, path](const std::string& t) {
        OnlineItem* it = at(path);
        if (it == nullptr || !it->edit) return;
        // The model follows the typing, so a later update_in_place() compares the field with its
        // newest text.
        it->value = t;
        auto fn = it->edit;
        fn(t);
      };
      drawn_[key] = row.add(std::move(f)).ref<gui::Widget>();
      break;
    }
    case Kind::Choice: {
      auto& row = into.make<gui::Box>(false, 5.0);
      row.size_h = gui::SHRINK_CENTER;
      auto l = Ui::label(item.text, 26, Ui::CREAM, 5);
      l->size_v = gui::SHRINK_CENTER;
      row.add(std::move(l));
      for (size_t o = 0; o < item.options.size(); ++o) {
        auto b = std::make_unique<gui::Button>(item.options[o].second);
        b->face = &Ui::font();
        b->px = 22;
        b->min_size = {item.width, 50};
        b->size_v = gui::SHRINK_CENTER;
        b->toggle_mode = true;
        style_choice(*b, item.options[o].first == item.value);
        b->font_color = {Ui::CREAM, Color::hex("ffffff"), Ui::PRESSED_TEXT, Color::hex("c9bfae")};
        b->outline = 4;
        b->outline_color = Ui::INK;
        b->press_sound = "click";
        b->on_pressed = [this, path, o] {
          OnlineItem* it = at(path);
          // The index is checked against the present model, whose options might be fewer than when
          // this button was made.
          if (it == nullptr || o >= it->options.size() || !it->edit) return;
          const std::string v = it->options[o].first;
          auto fn = it->edit;
          fn(v);
        };
        drawn_[key + ":" + std::to_string(o)] = row.add(std::move(b)).ref<gui::Widget>();
      }
      break;
    }
    case Kind::Row: {
      auto& row = into.make<gui::Box>(false, 18.0);
      row.size_h = gui::SHRINK_CENTER;
      for (size_t i = 0; i < item.parts.size(); ++i) {
        // Each part gets a box of its own, and its index extends the path, so its callbacks reach
        // it through at().
        auto& cell = row.make<gui::Box>(true, 0.0);
        std::vector<size_t> sub = path;
        sub.push_back(i);
        draw_item(cell, item.parts[i], sub);
      }
      break;
    }
    case Kind::Players: {
      auto& panel = into.make<gui::Grid>(item.columns, 24.0, 4.0);
      panel.size_h = gui::SHRINK_CENTER;
      panel.mouse_filter = gui::MouseFilter::Ignore;
      for (const auto& [slot, text] : item.rows) {
        auto l = Ui::label(text, 24, Ui::CREAM, 5);
        l->mouse_filter = gui::MouseFilter::Ignore;
        // Keyed by slot rather than by path, which lets refresh_rows() reach a player's label
        // directly.
        rows_[slot] = panel.add(std::move(l)).ref<gui::Label>();
      }
      drawn_[key] = panel.ref<gui::Widget>();
      break;
    }
  }
}

// Writes the model into the widgets already on screen, using the keys draw_item() gave them. The
// casts by kind rely on the model having the same shape as the drawn page, which shape_equal()
// establishes in show(). Widgets that are gone are skipped.
void OnlineMenu::update_in_place() {
  std::function<void(const std::vector<OnlineItem>&, const std::vector<size_t>&)> walk =
      [&](const std::vector<OnlineItem>& items, const std::vector<size_t>& base) {
        for (size_t i = 0; i < items.size(); ++i) {
          std::vector<size_t> path = base;
          path.push_back(i);
          const std::string key = path_key(path);
          const OnlineItem& it = items[i];
          auto found = drawn_.find(key);
          gui::Widget* w = found != drawn_.end() ? found->second.get() : nullptr;
          switch (it.kind) {
            case Kind::Note:
            case Kind::Small:
              if (w != nullptr) static_cast<gui::Label*>(w)->text = it.text;
              break;
            case Kind::Button:
              if (w != nullptr) {
                auto* b = static_cast<gui::Button*>(w);
                b->text = it.text;
                b->disabled = !it.enabled;
              }
              break;
            case Kind::Field:
              // A field being typed in is left alone, so a refresh can't replace the text under
              // the player's cursor.
              if (w != nullptr && !w->has_focus()) {
                auto* f = static_cast<gui::TextField*>(w);
                if (f->text() != it.value) f->set_text(it.value);
              }
              break;
            case Kind::Choice:
              for (size_t o = 0; o < it.options.size(); ++o) {
                auto b = drawn_.find(key + ":" + std::to_string(o));
                if (b != drawn_.end() && b->second) {
                  style_choice(static_cast<gui::Button&>(*b->second.get()), it.options[o].first == it.value);
                }
              }
              break;
            case Kind::Row:
              walk(it.parts, path);
              break;
            case Kind::Players:
              for (const auto& [slot, text] : it.rows) {
                auto r = rows_.find(slot);
                if (r != rows_.end() && r->second) r->second->text = text;
              }
              break;
          }
        }
      };
  walk(model_.items, {});
}

// Updates the labels and the model's copy together, so texts() agrees with the screen. A slot
// without a label is passed over; it gets one when lobby() redraws the page.
void OnlineMenu::refresh_rows() {
  if (page_ != "lobby") return;
  for (const auto& [slot, text] : row_texts()) {
    auto r = rows_.find(slot);
    if (r != rows_.end() && r->second) r->second->text = text;
    for (OnlineItem& it : model_.items) {
      if (it.kind != Kind::Players) continue;
      for (auto& row : it.rows) {
        if (row.first == slot) row.second = text;
      }
    }
  }
}

// Makes the chat box exist exactly while the lobby is shown over a live connection. It can be
// called at any time, as it acts only when the wanted and the present state differ; frame() calls
// it too, which catches a connection that ended without a change of page.
void OnlineMenu::sync_chat() {
  const bool want = page_ == "lobby" && env_.net->active();
  ChatBox* c = chat_.get();
  if (want && c == nullptr) {
    ChatBox::Env ce;
    ce.net = env_.net;
    ce.voice = env_.voice;
    Session* s = env_.session;
    // Read through the session on each call, so a changed voice setting takes effect without a new
    // box.
    ce.voice_mode = [s] { return s->voice_mode; };
    ce.text_focus = env_.text_focus;
    auto box = std::make_unique<ChatBox>(ce, false);
    box->set_pin(0.0, 1.0, CHAT_LEFT, -CHAT_BOTTOM);
    box->grow_h = gui::Grow::End;
    box->grow_v = gui::Grow::Begin;
    if (env_.input != nullptr) box->attach(*env_.input, env_.key_priority);
    chat_ = env_.host->ui().add(std::move(box)).ref<ChatBox>();
  } else if (!want && c != nullptr) {
    c->release_hold();
    c->queue_free();
    // Forgotten at once, so the logo test below already sees that there is no box.
    chat_.reset();
  }
  if (gui::Widget* logo = env_.host->logo()) logo->visible = chat_.get() == nullptr;
}

void OnlineMenu::frame(double dt) {
  // Written as a negated test so that NaN, for which each comparison is false, becomes 0 as
  // negative values do.
  if (!(dt >= 0.0)) dt = 0.0;
  sync_chat();
  if (ChatBox* c = chat_.get()) c->frame(dt);
  if (page_ == "lobby" || page_ == "join") {
    refresh_t_ -= dt;
    if (refresh_t_ <= 0.0) {
      if (page_ == "lobby") {
        refresh_rows();
        // refresh_rows() doesn't pass through show(), so the timer is restarted here; join_wifi()
        // has it restarted by show().
        refresh_t_ = ROWS_EVERY;
      } else {
        join_wifi();
      }
    }
  }
}

// ---------------------------------------------------------------- acting on the model

const OnlineItem* OnlineMenu::find(const std::string& text) const {
  // Searches depth first and returns the first match, looking inside rows but not at a row's own
  // text. Notes can match too, so callers check the kind. The pointer holds until the model is
  // next replaced.
  std::function<const OnlineItem*(const std::vector<OnlineItem>&)> walk =
      [&](const std::vector<OnlineItem>& items) -> const OnlineItem* {
    for (const OnlineItem& it : items) {
      if (it.kind == Kind::Row) {
        if (const OnlineItem* f = walk(it.parts)) return f;
      } else if (it.text == text) {
        return &it;
      }
    }
    return nullptr;
  };
  return walk(model_.items);
}

bool OnlineMenu::press(const std::string& caption) {
  const OnlineItem* it = find(caption);
  if (it == nullptr || it->kind != Kind::Button || !it->enabled || !it->press) return false;
  // Copied because the callback may call show(), which destroys the item that `it` points to.
  auto fn = it->press;
  fn();
  return true;
}

bool OnlineMenu::type(const std::string& caption, const std::string& text) {
  const OnlineItem* it = find(caption);
  if (it == nullptr || it->kind != Kind::Field || !it->edit) return false;
  // Does what typing in the drawn field does: the model first, then the edit callback.
  const_cast<OnlineItem*>(it)->value = text;
  auto fn = it->edit;
  fn(text);
  return true;
}

bool OnlineMenu::pick(const std::string& caption, const std::string& value) {
  const OnlineItem* it = find(caption);
  if (it == nullptr || it->kind != Kind::Choice || !it->edit) return false;
  bool known = false;
  // Compares with the option's value, not its label: for "Bandits:" the value "hard" is accepted
  // and "Hard" is refused.
  for (const auto& o : it->options) known = known || o.first == value;
  if (!known) return false;
  auto fn = it->edit;
  fn(value);
  return true;
}

}  // namespace ewt

/*
 * Carries out the steps of the lobby screenshot mode through the title's online menu, the network
 * client and the session. Page actions look the menu up afresh and do nothing when the title or
 * its menu is absent. Counts and match details are read from the client or the session.
 */
#include "app/online_lobby_driver.h"

#include "app/main_scene.h"
#include "app/title_screen.h"
#include "net/net.h"
#include "net/online_menu.h"
#include "platform/app.h"
#include "session/session.h"
#include "sim/defs.h"
#include "sim/match.h"

namespace ewt {

OnlineMenu* OnlineLobbyDriver::menu() const {
  auto* scene = dynamic_cast<MainScene*>(app_.scene());
  if (scene == nullptr || scene->title() == nullptr) return nullptr;
  return scene->title()->online();
}

void OnlineLobbyDriver::open_online() {
  auto* scene = dynamic_cast<MainScene*>(app_.scene());
  if (scene != nullptr && scene->title() != nullptr) scene->title()->online_menu();
}

void OnlineLobbyDriver::host_wifi() {
  if (OnlineMenu* m = menu()) m->host_wifi();
}

void OnlineLobbyDriver::join_wifi() {
  if (OnlineMenu* m = menu()) m->join_wifi();
}

int OnlineLobbyDriver::games_found() const { return static_cast<int>(net_.found.size()); }

void OnlineLobbyDriver::join_found() {
  if (net_.found.empty()) return;
  // A copy, so the address stays valid even if the found list changes while joining.
  const std::string address = net_.found.begin()->first;
  if (OnlineMenu* m = menu()) m->join_found(address);
}

int OnlineLobbyDriver::players() const {
  // In a network match the human slots of its set-up are counted: three humans and one computer
  // give 3.
  if (session_.mode == "net" && session_.net_setup.is_dict()) {
    int humans = 0;
    for (const Value& s : session_.net_setup.get_array("slots")) humans += s.get_bool("human", false) ? 1 : 0;
    return humans;
  }
  return static_cast<int>(net_.peers.size());
}

void OnlineLobbyDriver::choose_side(const std::string& faction) {
  OnlineMenu* m = menu();
  // Without a menu, or when pick() returns false, the side is set on the client and sent to the
  // lobby directly.
  if (m == nullptr || !m->pick("Your side:", faction)) {
    net_.my_faction = faction;
    net_.send_lobby();
  }
}

void OnlineLobbyDriver::start_match(int64_t seed, const std::string& computer_faction) {
  net_.start_match(seed, computer_faction);
}

void OnlineLobbyDriver::stop_finding() { net_.stop_finding(); }

void OnlineLobbyDriver::leave() { net_.leave(); }

// A running match of another mode also gives -1.
int OnlineLobbyDriver::match_clan() const {
  return session_.mode == "net" && session_.current_match() != nullptr ? Defs::LOCAL : -1;
}

std::string OnlineLobbyDriver::match_faction() const {
  const Match* m = session_.current_match();
  return m != nullptr ? m->faction_of(Defs::LOCAL) : std::string("?");
}

}  // namespace ewt

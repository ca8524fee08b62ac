#pragma once
// What the selection panel shows, worked out from the match's public state
// as plain data: the portrait, the name line, the information text, and the
// action buttons with their captions, pictures, tooltips and greyed states.
// The widgets (hud_selection_panel.*) only turn this into buttons; every
// rule about which button a selection gets lives here, so it is tested on a
// headless match without a window.
//
// Nothing here changes the match. A press becomes either a Command for the
// local clan (command_for) or a call into Controls, made by the panel.
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"
#include "sim/entity.h"
#include "sim/resource_bundle.h"

namespace ewt {

class Building;
class Match;
class Unit;

// A picture named rather than loaded, so the panel's content stays data;
// resolve_picture (hud_selection_pictures.cpp) turns it into an image.
struct PanelPicture {
  enum class Kind {
    None,
    Icon,          // icon n of the sprite factory
    Avatar,        // numbered avatar n
    File,          // a picture of the asset tree at `path`
    Building,      // kind `what` for `faction` in colour set `color`, recoloured for `owner`
    GoblinAvatar,  // the goblin avatar of `what`
    GoblinIdle,    // first idle frame of the "blue" goblin sprite of `what`
    UnitIdle,      // first idle frame of unit kind `what` in `color` for `faction`, recoloured for `owner`
    WildHorse,     // first idle frame of wild horse coat n
    HornIcon,
    MendIcon,
  };
  Kind kind = Kind::None;
  int n = 0;
  std::string path;
  std::string what;
  std::string color;
  std::string faction;
  int owner = Defs::NEUTRAL;

  bool operator==(const PanelPicture&) const = default;
  static PanelPicture of(Kind k, int n = 0) {
    PanelPicture x;
    x.kind = k;
    x.n = n;
    return x;
  }
  static PanelPicture icon(int n) { return of(Kind::Icon, n); }
  static PanelPicture avatar(int n) { return of(Kind::Avatar, n); }
  static PanelPicture file(std::string p) {
    PanelPicture x = of(Kind::File);
    x.path = std::move(p);
    return x;
  }
};

// What a panel button does when pressed.
enum class PanelAct {
  BuildHere,    // Controls: try_place at the ghost cell
  TurnGhost,    // Controls: turn_ghost
  CancelPlace,  // Controls: cancel_place
  Tab,          // build menu tab: `arg` is "village" or "army"
  Place,        // build menu kind: Controls start_place(`arg`)
  Stop,         // hold with soldiers, else the Command "stop"
  Retreat,      // Controls: retreat
  Hero,         // Command "hero"
  Pawn,         // Command "pawn"
  Auto,         // Command "auto"
  Research,     // Command "research" with key `arg`
  Mount,        // Command "recruit" with walker "any"
  Catch,        // Command "horses"
  Recruit,      // Command "recruit" with walker `arg`
  Rally,        // Controls: rally mode
  Release,      // Command "release"
  Move,         // Controls: start_move of the building
  Turn,         // Command "turn"
};

struct PanelButton {
  PanelAct act = PanelAct::Stop;
  std::string caption;
  PanelPicture picture;
  std::string tooltip;
  std::string arg;       // upgrade key, walker kind, building kind or tab
  EntityId target = -1;  // the building the button works on
  bool red = false;
  bool greyed = false;
  bool pressed = false;  // a tab that is open

  // "Stop" and "Cancel" sit in the short row at the panel's right end.
  bool end_row() const { return caption == "Stop" || caption == "Cancel"; }
};

// What the panel reads of the input layer.
struct SelectionView {
  std::vector<EntityId> selected;  // selection order; may hold gone ids
  std::string place_kind;          // "" outside placement
  bool enabled = true;             // Controls takes input
  bool touch = false;              // the touch layout
  std::string build_tab = "village";
};

struct PanelContent {
  enum class Show { Hidden, ArmyChip, Panel };
  Show show = Show::Hidden;
  std::string chip_text;  // "%d selected: %s" on the touch layout
  std::string key;        // rebuild the buttons when this changes
  EntityId first = -1;
  PanelPicture portrait;
  std::string name;
  std::string info;       // trimmed; empty hides the line
  std::vector<PanelButton> buttons;  // in table order; tabs and build kinds included
};

// --- texts ---
// Amounts in the bundle's own order: "40f 15w 10wtr".
std::string cost_text(const ResourceBundle& cost);
// "2 Warrior, 1 Archer": display names in order of first appearance.
std::string kind_summary(const std::vector<Entity*>& sel);
// The status line of a building that makes peasants, for its owner.
std::string peasant_status(const Match& m, const Building& b);
std::string building_info(const Match& m, const Building& b);
// The information text of one entity, trimmed of blanks and line breaks.
std::string info_text(const Match& m, const Entity& e);
// Trims leading and trailing blanks and line breaks.
std::string trim_info(const std::string& s);
// The first n lines of a text.
std::string first_lines(const std::string& s, int n);
// Whole percent of a 0..1 share (a non-finite share reads 0).
int whole_percent(double share);

// --- pictures ---
PanelPicture portrait(const Match& m, const Entity& e);
// The picture on a training button for the local clan.
PanelPicture portrait_for(const Match& m, const std::string& kind);

// --- panel ---
// The selected entities that still exist and are not dead.
std::vector<Entity*> live_selection(const Match& m, const SelectionView& v);
// Own selected units, in selection order.
std::vector<Unit*> own_units(const std::vector<Entity*>& sel);
bool is_own_soldier(const Entity* e);
std::string selection_key(const Match& m, const SelectionView& v, const std::vector<Entity*>& sel);
// On the touch layout with own soldiers only selected: the army chip's
// "%d selected: %s"; else nothing.
std::optional<std::string> army_chip_text(const Match& m, const SelectionView& v);
// The whole panel for the present selection, buttons greyed as of now.
PanelContent build_panel(const Match& m, const SelectionView& v);
// The buttons of the build menu alone (tabs first), for the local clan.
std::vector<PanelButton> build_menu_buttons(const Match& m, const std::string& build_tab);
// Whether the button is greyed out now: re-evaluated on every refresh so a
// button that became possible can be pressed without reselecting.
bool greyed_now(const Match& m, const PanelButton& b);
// Re-evaluates the greyed state of every button; true when any changed.
bool regrey(const Match& m, std::vector<PanelButton>& buttons);

// The Command a press issues for the local clan, or nothing for a button
// that calls Controls (or whose building is gone). `selected` is the live
// selection, for "stop".
std::optional<Value> command_for(const Match& m, const PanelButton& b, const std::vector<Entity*>& selected);

}  // namespace ewt

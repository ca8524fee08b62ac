#pragma once
// UnitTreeModel: what the unit tree screen shows, built from the training
// table and the rules tables each time the screen opens, so it always
// matches the rules. Plain data, no widgets: the screen (TrainingTree)
// draws it and the tests read it.
//
// Roads: a peasant walks into a school and comes out as a soldier, who may
// then mount at the stable. Hybrids: a trained soldier walks into a second
// school. Names, statistics and pictures follow the screen's faction.
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"
#include "sim/resource_bundle.h"

namespace ewt {

// A picture to show, resolved through the sprite factory when drawn.
struct TreePicture {
  enum class Kind {
    None,
    HumanAvatar,   // Art::avatar(number)
    File,          // a file of the asset tree
    GoblinAvatar,  // Art::goblin_avatar(kind)
    GoblinIdle,    // the first "idle" frame of the kind's goblin sprite, blue colours
    Building,      // the faction's building picture, blue colours
    Mount,         // the first "idle" frame of the "pig" or the "horse"
    Icon,          // Art::icon(number)
  };
  Kind kind = Kind::None;
  int number = 0;
  std::string name;  // path, unit kind or building kind
  std::string faction;
  bool operator==(const TreePicture&) const = default;
};

struct TreeCard {
  TreePicture face;
  std::string title;
  std::string info;
  Color color;
  bool small = false;
  double width = 0.0;
};

// A building chip: its picture, name and (for a hall or the stable) a cost line.
struct TreeChip {
  std::string building;
  TreePicture picture;
  std::string name;
  std::string cost;
  double width = 0.0;
};

struct TreeRoad {
  std::string kind;  // the soldier
  TreeChip hall;
  TreeCard soldier;
  bool mounts = false;
  TreeChip stable;       // when it mounts
  TreeCard rider;        // when it mounts: the mount's picture with the soldier's face
  std::string no_mount;  // when it does not: "no horse" / "no pig"
};

struct TreeRecipe {
  std::string walker;
  TreePicture walker_face;
  std::string walker_name;
  std::string building;
  TreePicture building_picture;
  std::string building_name;
};

struct TreeHybrid {
  std::string result;
  std::vector<TreeRecipe> recipes;  // table order, "or" between them
  TreeCard card;
};

struct TreePeasant {
  TreePicture face;
  std::string name;
  std::string from;  // "from a House"
  std::string cost;  // one resource per line
};

struct UnitTreeModel {
  static constexpr Color WOOD = Color::hex("7a4a2c");
  static constexpr Color HYBRID = Color::hex("4f6b2c");
  static constexpr Color RIDER = Color::hex("5b4a8a");
  static constexpr std::string_view ROAD_KINDS[4] = {"warrior", "archer", "monk", "siege"};

  std::string faction;
  TreePeasant peasant;
  std::vector<TreeRoad> roads;
  std::vector<TreeHybrid> hybrids;

  static UnitTreeModel build(std::string_view faction);

  // --- the texts, for the faction ---
  // "HP %d  dmg %d\n..." by kind (monk: heals and range; siege: range and
  // "wrecks buildings"; others "ranged %d" above 100 px, else "melee").
  static std::string stats(std::string_view kind, std::string_view faction);
  // "%d %s" per resource, in the bundle's order, joined by sep.
  static std::string cost_text(const ResourceBundle& cost, std::string_view sep);
  // "Pig warrior..." for goblins, "Mounted ..." otherwise.
  static std::string mounted_name(std::string_view kind, std::string_view faction);
  static TreePicture face(std::string_view kind, std::string_view faction);
  static TreePicture building_picture(std::string_view kind, std::string_view faction);
};

}  // namespace ewt

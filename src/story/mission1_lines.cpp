/*
 * Holds the mission's spoken text as one constant table and finds a block in it by key. The table
 * is built on the first call and then shared by later callers, so the lookup hands out references
 * into it instead of copies. A key that matches nothing yields a shared empty block, which means
 * the returned reference is valid whatever was asked for.
 */
#include "story/mission1_lines.h"

namespace ewt {

const std::vector<Mission1Block>& mission1_blocks() {
  // Initialised once, on the first call, and kept until the process ends. The vector is const, so
  // its elements never move and references to a block stay valid. The keys are views of string
  // literals, so they own nothing and cannot dangle; a key built from a temporary string would.
  static const std::vector<Mission1Block> blocks = {
      {"P1",
       false,
       {{"narrator", "Between the pine hills and the river lies Millbrook, a quiet valley of farmers and fishermen."},
        {"villager", "Good morning, Elder! Clear skies today, a fine day for the fields."},
        {"maren", "Perhaps. But that smoke in the east has crept closer every week. I do not like it."}}},
      {"P2", false, {{"skarn", "Burn it all! Every roof, every barn. Leave them nothing to come back to!"}}},
      {"P3", false, {{"villager", "Goblins! Goblins in the village! Run, everyone, run!"}}},
      {"P4",
       false,
       {{"brin", "Aren, look! They are everywhere, the whole east side is burning!"},
        {"aren", "Ten years away, and this is how I find my home."},
        {"aren", "Not today. Brin, with me. We take Millbrook back."}}},
      {"W",
       true,
       {{"maren", "That was the Ember Horde. They plunder, they burn, and they always come back for more."},
        {"aren", "Then we rebuild, and next time we will be ready to strike back."},
        {"maren", "With what army? We are farmers, Aren, not soldiers."},
        {"aren", "Every soldier I ever knew started as a farmer. First, timber for the walls."}}},
      {"B",
       true,
       {{"brin", "Good work! Now we need a Barracks: pick a peasant, open the Army tab, choose Barracks and set it "
                 "on open ground."}}},
      {"R",
       true,
       {{"aren", "Our peasants will be our army. A peasant who walks into the Barracks comes out a Warrior."},
        {"brin", "Select a peasant and right-click the Barracks, or tap it on a phone, and in they go."},
        {"maren", "And keep the houses full of food, wood and water: they raise new peasants for you."}}},
      {"L1",
       true,
       {{"brin", "The old Archery still stands, the goblins missed it."},
        {"aren", "I wonder what a Warrior would learn in there. Let us send one and find out."}}},
      {"L2",
       true,
       {{"brin", "A Lancer! A warrior's strength with an archer's speed. Mix the training halls and see what else "
                 "we can find."}}},
      {"N1",
       true,
       {{"maren", "Night is falling, and the Horde is coming back. I can hear their drums."},
        {"maren", "Take my blessing: honour to spend on the War Horn. Sound it when they reach the walls."}}},
      {"N2",
       true,
       {{"brin", "They are running! Back east, toward their camp!"},
        {"aren", "Gather everyone. We follow them and end this tonight."}}},
      {"E",
       false,
       {{"narrator", "The goblin camp burns. Among the ashes, three goblins kneel in the dirt."},
        {"skarn", "Mercy! We are only scouts! The warband is far away, far to the east!"},
        {"brin", "They burned our homes, Aren. Say the word."},
        {"maren", "Or show them mercy instead. That, too, is a kind of strength."}}},
      {"H",
       false,
       {{"aren", "Go, and tell your warchief Millbrook stands. Come back, and you will not leave again."},
        {"maren", "Mercy is the harder road. Word of it will reach an order far from here."}}},
      {"F",
       false,
       {{"aren", "No mercy for the Horde. Not after what they did."},
        {"brin", "Then let it be done."},
        {"narrator", "Far to the south, a stranger in crimson armour smiles. A new champion has been born."}}},
  };
  return blocks;
}

// Scans in table order and stops at the first match, so a second block with the same key would
// never be found. The comparison is exact, case included: "B" matches after five mismatches (P1 to
// P4, W), while "b" runs through the whole table.
const Mission1Block& mission1_block(std::string_view key) {
  // Static because the function returns a reference, which would dangle if it pointed to an
  // automatic local. Its pauses flag is false and its lines are empty, so a loop over them runs
  // zero times.
  static const Mission1Block none{"", false, {}};
  for (const Mission1Block& b : mission1_blocks()) {
    if (b.key == key) return b;
  }
  return none;
}

}  // namespace ewt

/*
 * Supplies the script and lookup data of the guided tutorial: the step texts, the stock floors and
 * the talks, all constant once built. A step key is the way in. It finds a row of the step table,
 * the device picks the touch or the mouse text, and fill_names puts the faction's names in place
 * of the {kind} marks. The talks take the same last path, one line at a time. Step keys are plain
 * strings repeated in several lists here and in Tutorial::ORDER, so a renamed step has to change
 * in all of them.
 */
#include "story/tutorial_steps.h"

#include "sim/defs.h"

namespace ewt {

namespace {

// The placing hint closes every building step.
#define TAP_BUILD "tap where the marker says Build here, then tap it again to build"
// Both hints are macros because the preprocessor joins them to the literals beside them, which a
// constant could not do. They end without punctuation: the well text goes on with ", by the rice
// field", the other building steps add a full stop.
#define CLICK_BUILD "click where the marker says Build here"

// Each row holds the key, the touch text, the mouse text and the praise. Row order gives the step
// number and matches Tutorial::ORDER. Both instruction columns must be filled even when they are
// equal, as for harvest, since step_text never falls back from one to the other. An extra row
// fails to compile, but a missing one only leaves an empty row at the end. Figures in the texts,
// such as "+5 room", "3 {warrior}s" or "12 s", are typed by hand and do not follow changes to the
// game's values.
const std::array<TutorialStep, TUTORIAL_STEPS> kSteps = {{
    {"camera", "Look around: drag one finger across the map, and pinch with two to zoom.",
     "Look around: drag with the middle mouse button or use W A S D. The wheel zooms.",
     "Good! That's how you look around."},
    {"map", "Tap the small map (top right) to open the big map, then tap a spot to jump there.",
     "Click the small map (top right) or press M to open the big map, then click a spot to jump there.",
     "The map shows the whole island: tap it any time."},
    {"select", "Tap a peasant to select it. Tip: the idle count at the top finds one with nothing to do.",
     "Click a peasant to select it. Tip: the idle count at the top finds one with nothing to do.",
     "Selected! The panel shows what they can do."},
    {"wood", "With a peasant selected, tap a tree: it chops and carries the wood home.",
     "With a peasant selected, right-click a tree: it chops and carries the wood home.", "Wood is coming in!"},
    {"gold", "Gold buys upgrades and heroes. Tap an idle peasant (the marker shows one), then tap the yellow gold rocks.",
     "Gold buys upgrades and heroes. Click an idle peasant (the marker shows one), then right-click the yellow gold "
     "rocks.",
     "Gold is coming in!"},
    {"water", "Water: tap an idle peasant, then tap the lake or the sea. Peasants, soldiers and fields all need water.",
     "Water: click an idle peasant, then right-click the lake or the sea. Peasants, soldiers and fields all need "
     "water.",
     "Water is coming in!"},
    {"well",
     "The sea is far. Select a peasant, tap Build, then {well}; " TAP_BUILD
     ", by the rice field. Fields and peasants draw water there.",
     "The sea is far. Select a peasant, click Build, then {well}; " CLICK_BUILD
     ", by the rice field. Fields and peasants draw water there.",
     "Well ready: send peasants to it for water close to home."},
    {"house",
     "Each {house} gives room for more people (the shield at the top shows people / room). Select a peasant, tap "
     "Build, then {house}; " TAP_BUILD ".",
     "Each {house} gives room for more people (the shield at the top shows people / room). Select a peasant, click "
     "Build, then {house}; " CLICK_BUILD ".",
     "A new House: +5 room. Every building adds room; Houses also raise peasants. Full room = no new people."},
    {"peasant", "Houses raise peasants by themselves (Auto). Wait for one, or tap the {house} and press Peasant.",
     "Houses raise peasants by themselves (Auto). Wait for one, or click the {house} and press Peasant.",
     "A new peasant joined the village."},
    {"rally",
     "Select the {house}, press Rally, then tap where its new peasants should walk (the marker shows a tree). On a "
     "tree they start chopping at once.",
     "Click the {house}, then right-click where its new peasants should walk (the marker shows a tree). On a tree "
     "they start chopping at once.",
     "Rally set: new peasants go straight to work."},
    {"field", "Food grows on fields. Select a peasant and tap the wild field to claim it.",
     "Food grows on fields. Select a peasant and right-click the wild field to claim it.",
     "The field is yours: food will grow."},
    {"harvest", "Your farmer waters and tends the field. When it is ripe it is harvested and your food goes up.",
     "Your farmer waters and tends the field. When it is ripe it is harvested and your food goes up.",
     "Harvest! Fields give food forever; claim more for a bigger army."},
    {"barracks", "Select a peasant, tap Build, then the Army tab and {barracks}; " TAP_BUILD ".",
     "Select a peasant, click Build, then the Army tab and {barracks}; " CLICK_BUILD ".", "Barracks ready!"},
    {"warriors",
     "Make 3 {warrior}s: send peasants into the {barracks}. Tip: a {house} rallied to the {barracks} sends its new "
     "peasants in by themselves.",
     "Make 3 {warrior}s: select peasants and right-click the {barracks}. Tip: a {house} rallied to the {barracks} "
     "sends its new peasants in by themselves.",
     "Three Warriors, ready to fight."},
    {"archery", "Select a peasant, tap Build, then the Army tab and {archery}; " TAP_BUILD ".",
     "Select a peasant, click Build, then the Army tab and {archery}; " CLICK_BUILD ".", "Archery ready!"},
    {"chain_house",
     "Rally chain, step 1: select the {house}, press Rally and tap the {barracks}. Its new peasants walk in and "
     "become {warrior}s.",
     "Rally chain, step 1: click the {house} and right-click the {barracks}. Its new peasants walk in and become "
     "{warrior}s.",
     "House sends new peasants to the Barracks."},
    {"chain_barracks",
     "Step 2: select the {barracks}, press Rally and tap the {archery}. New {warrior}s walk in and become {lancer}s.",
     "Step 2: click the {barracks} and right-click the {archery}. New {warrior}s walk in and become {lancer}s.",
     "Barracks sends new Warriors to the Archery."},
    {"chain_archery", "Step 3: select the {archery}, press Rally and tap open ground: the army's meeting point.",
     "Step 3: click the {archery} and right-click open ground: the army's meeting point.", "Meeting point set."},
    {"chain_watch",
     "Now watch: a new peasant walks through {house}, {barracks} and {archery} and waits at the meeting point, with "
     "no clicks.",
     "Now watch: a new peasant walks through {house}, {barracks} and {archery} and waits at the meeting point, with "
     "no clicks.",
     "A Lancer reached the meeting point. Your army now builds itself!"},
    {"hero",
     "Raise your hero: tap the {castle} and press {king}. Heroes are strong, heal themselves and make nearby "
     "soldiers hit harder.",
     "Raise your hero: click the {castle} and press {king}. Heroes are strong, heal themselves and make nearby "
     "soldiers hit harder.",
     "Your hero is on the way from the Castle!"},
    {"box", "Pick a group of soldiers: tap Group (left), then drag a box around them (or hold the ground a moment, "
            "then drag).",
     "Pick a group of soldiers: drag a box around them with the left mouse button.", "Group picked!"},
    {"group", "Tap Army (left), then hold the 1 button (top left) to save them as group 1.",
     "Click Army, then press Ctrl+1 to save them as group 1 (1 picks them again).",
     "Group 1 saved: one tap picks your army."},
    {"hold", "Tap Hold: your soldiers stop and stand their ground, still fighting anyone close.",
     "Press Stop (or H): your soldiers stop and stand their ground, still fighting anyone close.",
     "Holding the line."},
    {"attack", "Attack the goblin camp: tap the red Attack button, or tap an enemy.",
     "Attack the goblin camp: right-click an enemy, or press A to fight the nearest.", "Camp burned! Well fought."},
    {"retreat", "You won! Tap Retreat: retreating soldiers head home and do not stop to fight.",
     "You won! Press Retreat (or B): retreating soldiers head home and do not stop to fight.", "Heading home."},
    {"horn", "Battle powers cost Honour, won in fights. Tap the War Horn: your soldiers hit harder for 12 s.",
     "Battle powers cost Honour, won in fights. Click the War Horn: your soldiers hit harder for 12 s.",
     "Powers wait longer after each use, so choose the moment."},
}};

#undef TAP_BUILD
#undef CLICK_BUILD

// Rows are found by key, so their order is free: hero stands before archery here though it is
// played later. A step without a row has no floor. The vector is filled at run time during static
// initialization, so initializers of globals in other source files must not rely on it.
const std::vector<StockFloor> kFloors = {
    {"barracks", 200, 60, 0, 0},
    {"warriors", 60, 0, 150, 60},
    {"hero", 0, 150, 200, 60},  // the hero's price
    {"archery", 200, 80, 0, 0},
    {"chain_watch", 150, 0, 300, 150},
};

}  // namespace

const std::array<TutorialStep, TUTORIAL_STEPS>& tutorial_steps() { return kSteps; }

// Linear search by exact, case-sensitive key. The pointer leads into the constant table, so it
// stays valid for the whole run and must not be freed. An unknown key gives null, which callers
// have to test.
const TutorialStep* tutorial_step(std::string_view key) {
  for (const TutorialStep& s : kSteps) {
    if (key == s.key) return &s;
  }
  return nullptr;
}

// Counts from 1 so that 0 can mean "no such step": camera gives 1, well (index 6) gives 7 and horn
// gives 26.
int tutorial_step_number(std::string_view key) {
  for (size_t i = 0; i < kSteps.size(); ++i) {
    if (key == kSteps[i].key) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Replaces each {kind} with the faction's name for it in one pass from left to right. For "tap
// {well}; go", open is 4 and close is 9, so "tap " is copied, kind is the 4 characters "well", and
// the scan resumes at 10 with "; go". Inserted names are not scanned again, so a brace inside a
// name stays as it is.
std::string fill_names(std::string_view text, const std::string& faction) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('{', i);
    if (open == std::string_view::npos) break;
    const size_t close = text.find('}', open);
    // A brace that is never closed is no mark: i still stands before it, so the append after the
    // loop copies it with the rest of the text.
    if (close == std::string_view::npos) break;
    out.append(text.substr(i, open - i));
    const std::string_view kind = text.substr(open + 1, close - open - 1);
    const std::string& name = Defs::name_for(kind, faction);
    // A kind without a name shows its own key instead of leaving a gap in the sentence. Letters
    // after the closing brace stay, so "{warrior}s" becomes the name plus "s".
    out += name.empty() ? std::string(kind) : name;
    i = close + 1;
  }
  // Copies what follows the last mark, or the whole text when there was none. If a mark ends the
  // text, i equals its size, for which substr gives an empty view and does not throw.
  out.append(text.substr(i));
  return out;
}

// Builds the objective text afresh on each call, so a change of device or faction shows at the
// next call. An unknown key gives an empty string. Only the two instruction texts are filled here;
// the praises are written with plain names and no marks.
std::string step_text(std::string_view key, bool touch, const std::string& faction) {
  const TutorialStep* s = tutorial_step(key);
  if (s == nullptr) return "";
  return fill_names(touch ? s->touch : s->mouse, faction);
}

// True for the steps whose instruction has the player select or send peasants. The peasant and
// rally steps are not among them, as they work on the house. The list is kept by hand: a new step
// of this sort counts as false until its key is added.
bool is_pawn_step(std::string_view key) {
  static constexpr std::string_view kPawnSteps[] = {"select", "wood",  "gold",     "water",    "well",
                                                    "house",  "field", "barracks", "warriors", "archery"};
  for (std::string_view k : kPawnSteps) {
    if (k == key) return true;
  }
  return false;
}

// Works because these four step keys are also the building kinds used in the {kind} marks, so the
// key itself is the answer. The field step gives an empty string: its field is claimed, not placed
// from the Build menu.
std::string building_step_kind(std::string_view key) {
  if (key == "well" || key == "house" || key == "barracks" || key == "archery") return std::string(key);
  return "";
}

const std::vector<StockFloor>& stock_floors() { return kFloors; }

// Null is the normal answer for most steps, since only a few have a floor. The pointer stays valid
// because the vector is never changed after it is built.
const StockFloor* stock_floor(std::string_view key) {
  for (const StockFloor& f : kFloors) {
    if (key == f.key) return &f;
  }
  return nullptr;
}

// Returns the lines in speaking order: three for "open", four for "attack", five for "close".
// Another name gives an empty list, not an error. The faction matters only where a line has {kind}
// marks, which at present is in the closing talk.
std::vector<StoryLine> tutorial_talk(std::string_view which, bool touch, const std::string& faction) {
  std::vector<StoryLine> lines;
  // Each line goes through fill_names and is stored as its own string, so marks can be added to
  // any talk without further code.
  auto say = [&](const std::string& text) { lines.push_back(StoryLine{"brin", fill_names(text, faction)}); };
  if (which == "open") {
    say("Welcome, my lord! I am Brin. Let me show you how to lead a village and an army.");
    say("Peasants gather food, wood, gold and water, build up the village and become soldiers.");
    say("Each step shows at the top left, and a gold arrow points where to look. Let's begin!");
  } else if (which == "attack") {
    say("Time to fight! A goblin camp stands to the east.");
    // The one place where the talks differ by device. Each branch adds a single line, so the talk
    // has the same length either way.
    if (touch) {
      say("Tap Attack to charge the nearest enemies, or press it and drag to aim, then let go. Tapping one enemy "
          "sends your army at its whole group.");
    } else {
      say("Right-click an enemy, or press A to fight the nearest. Clicking one enemy sends your army at its whole "
          "group.");
    }
    say("Hold makes them stand, Retreat brings them home, and wounded soldiers heal near monks.");
    say("Soldiers who win fights earn ranks (gold chevrons), and riders' horses take the hits first.");
  } else if (which == "close") {
    say("That is everything! Grow your village, train an army and beat the other clans.");
    say("In a real game resources run out: keep your peasants gathering, and build more {house}s when the shield at "
        "the top is full.");
    say("Later buildings: {archery} for archers, {monastery} whose monks heal, {stable} for horses, more {well}s, "
        "{tower}s, and an {armory} for upgrades.");
    say("Soldiers earn ranks as they fight, so keep your veterans alive.");
    say("Skirmish is a full battle against the computer; Campaign tells Aren's story. Good luck!");
  }
  return lines;
}

}  // namespace ewt

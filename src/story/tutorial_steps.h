#pragma once
// The guided tutorial's tables, kept apart from the running story so the
// words, the stock each step tops up and the talks can be read and tested
// without a window: the 26 steps in order (key, the objective line for the
// touch layout and for the mouse, the praise toast), what a step tops the
// stock up to, and brin's three talks.
//
// Step texts name buildings and units through tokens ("{house}", "{king}",
// ...) that step_text() fills with the player's faction's own names, so a
// goblin player reads "War Hut" where a human one reads "Barracks".
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "story/story_stage.h"

namespace ewt {

struct TutorialStep {
  const char* key;
  const char* touch;  // the objective line on the touch layout
  const char* mouse;  // ... with mouse and keyboard
  const char* praise;
};

inline constexpr int TUTORIAL_STEPS = 26;

// The steps, in the order they run.
const std::array<TutorialStep, TUTORIAL_STEPS>& tutorial_steps();
// The row of a key; null for none.
const TutorialStep* tutorial_step(std::string_view key);
// Its place counted from 1; 0 for a key that is no step.
int tutorial_step_number(std::string_view key);
// The objective line for the layout, with the faction's names filled in.
std::string step_text(std::string_view key, bool touch, const std::string& faction);
// Fills "{kind}" tokens with Defs::name_for(kind, faction).
std::string fill_names(std::string_view text, const std::string& faction);

// The steps in which the marker first points at a peasant while none is selected.
bool is_pawn_step(std::string_view key);
// The kind of building a building step is about ("" for other steps).
std::string building_step_kind(std::string_view key);

// What a step's preparation raises the local stock to, at least.
struct StockFloor {
  const char* key;
  int64_t wood, gold, food, water;
};
const std::vector<StockFloor>& stock_floors();
const StockFloor* stock_floor(std::string_view key);

// brin's talks: "open" (3 lines), "attack" (4, worded for the layout) and
// "close" (5).
std::vector<StoryLine> tutorial_talk(std::string_view which, bool touch, const std::string& faction);

// The toasts the steps show.
inline constexpr const char* PLACED_TOAST = "Placed! Your peasants are building it. More peasants build faster.";
inline constexpr const char* FRESH_ARMY_TOAST = "Brin sends 4 fresh Warriors. Select them (Army) and attack again!";

}  // namespace ewt

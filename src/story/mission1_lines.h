#pragma once
// The spoken blocks of the campaign's first mission, in the order a play
// meets them. Each block is said as one conversation of the dialogue box.
#include <string_view>
#include <vector>

#include "story/story_stage.h"

namespace ewt {

struct Mission1Block {
  std::string_view key;  // "P1", "P2", ... "F"
  bool pauses;           // the match stands still while it is said
  std::vector<StoryLine> lines;
};

// Every block, prologue first, the two closing talks ("H", "F") last.
const std::vector<Mission1Block>& mission1_blocks();
// The block of a key; an empty one for a key the mission does not have.
const Mission1Block& mission1_block(std::string_view key);

}  // namespace ewt

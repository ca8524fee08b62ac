/*
 * Turns a mode name into a new story node; a mode added to the list also needs its branch in
 * make_story(), and the reverse.
 */
#include "story/story_factory.h"

#include "story/mission1.h"
#include "story/tutorial.h"

namespace ewt {

std::vector<std::string> story_modes() { return {"mission1", "tutorial"}; }

std::unique_ptr<StoryBase> make_story(const StoryStart& start, App& app, Session* session) {
  if (start.game == nullptr) return nullptr;
  if (start.mode == "mission1") return std::make_unique<Mission1>(start, app, session);
  if (start.mode == "tutorial") return std::make_unique<Tutorial>(start, app, session);
  return nullptr;
}

}  // namespace ewt

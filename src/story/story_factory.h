#pragma once
// The story nodes this build knows, made for the session's starters.
#include <memory>
#include <string>
#include <vector>

#include "session/session.h"

namespace ewt {

class App;

// The modes make_story() knows.
std::vector<std::string> story_modes();
// The story node of start.mode, or null for a mode this build lacks.
// `session` gives the stories the campaign progress and the ways out.
std::unique_ptr<StoryBase> make_story(const StoryStart& start, App& app, Session* session);

}  // namespace ewt

#pragma once
// Generated stand-in art for the world: buildings of every colour folder and
// of the goblins, ruins, trees, stumps, gold, sheep, props, clouds and the
// terrain tile sheets. Every picture is registered under its exact asset
// path and drawn lazily on first load, seeded by its path, so it is the same
// bytes on every run, machine and request order. A real file under assets/
// at the same path replaces it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/image.h"

namespace ewt {

// Registers a generator for every path of stand_in_world_paths().
void register_stand_in_world(Assets& assets);

// Every path this art set draws, without the leading "assets/", sorted.
const std::vector<std::string>& stand_in_world_paths();

// The picture for one path (with or without "assets/"); empty for a path
// that is not part of this set.
Image make_stand_in_world(std::string_view path);

}  // namespace ewt

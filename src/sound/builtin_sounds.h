#pragma once
// Registers every synthesised sound and music track with the assets facade
// by its path. A real sound file under assets/ still wins over it.
namespace ewt {

class Assets;

void register_builtin_sounds(Assets& assets);

}  // namespace ewt

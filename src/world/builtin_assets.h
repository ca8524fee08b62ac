#pragma once
// Registers the built-in picture generators with the assets facade: the
// stand-in pictures of units, buildings, terrain and the interface sheets. Real files under
// assets/ still win over any of them. The synthesised sounds register
// themselves through sound/builtin_sounds.h.
namespace ewt {

class Assets;

void register_builtin_assets(Assets& assets);

}  // namespace ewt

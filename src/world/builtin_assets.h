#pragma once
// Registers every built-in generator with the assets facade: the stand-in
// pictures of units, buildings and terrain, and the synthesised sounds and
// music. Real files under assets/ still win over any of them.
namespace ewt {

class Assets;

void register_builtin_assets(Assets& assets);

}  // namespace ewt

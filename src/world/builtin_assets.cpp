#include "world/builtin_assets.h"

#include <string>
#include <utility>

#include "platform/assets.h"
#include "world/sound_synth.h"
#include "world/stand_in_units.h"
#include "world/stand_in_world.h"

namespace ewt {

void register_builtin_assets(Assets& assets) {
  register_stand_in_units(assets);
  register_stand_in_world(assets);
  SoundSynth::register_all([&](const std::string& path, SoundSynth::Generator make) {
    assets.register_sound_generator(path, std::move(make));
  });
}

}  // namespace ewt

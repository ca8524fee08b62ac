/*
 * Bridges the synthesiser and the asset system, moving each path's generator into the Assets
 * object the caller passes in.
 */
#include "sound/builtin_sounds.h"

#include <string>
#include <utility>

#include "platform/assets.h"
#include "sound/sound_synth.h"

namespace ewt {

void register_builtin_sounds(Assets& assets) {
  SoundSynth::register_all([&](const std::string& path, SoundSynth::Generator make) {
    assets.register_sound_generator(path, std::move(make));
  });
}

}  // namespace ewt

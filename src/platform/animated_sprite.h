#pragma once
// Playback state of one sprite over a shared SpriteFrames set: the current
// animation, the time into it and so the frame shown. A looping animation
// wraps; a non-looping one stops on its last frame and reports finished().
// Purely presentation: it advances by frame time, never by rules time.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sprite_frames.h"

namespace ewt {

class AnimatedSprite {
 public:
  AnimatedSprite() = default;
  explicit AnimatedSprite(std::shared_ptr<const SpriteFrames> frames) { set_frames(std::move(frames)); }

  // Keeps the animation name; starts it over when the new set has it.
  void set_frames(std::shared_ptr<const SpriteFrames> frames);
  const std::shared_ptr<const SpriteFrames>& frames() const { return frames_; }

  // Switches to the named animation from its first frame. Asking for the one
  // already playing changes nothing unless restart is set. An unknown name is
  // kept but shows nothing (the set may lack optional art).
  void play(std::string_view name, bool restart = false);
  void advance(double seconds);  // ignored when not finite or negative
  void set_speed(double s) { speed_ = std::isfinite(s) && s >= 0 ? s : 1.0; }
  void set_time(double t);  // jump to a time into the animation

  const std::string& animation() const { return name_; }
  double time() const { return time_; }
  int frame() const { return frame_at(time_); }
  bool finished() const;
  // The frame shown after t seconds of the current animation.
  int frame_at(double t) const;
  const SpriteFrame* current_frame() const;

  void draw(Canvas& canvas, Vec2 pos, const SpriteDraw& how = {}) const;

 private:
  std::shared_ptr<const SpriteFrames> frames_;
  const SpriteAnimation* anim_ = nullptr;  // into *frames_, which never changes
  std::string name_;
  double time_ = 0.0;
  double speed_ = 1.0;
};

}  // namespace ewt

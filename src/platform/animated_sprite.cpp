/*
 * Turns a clock in seconds into the frame to show: set_frames and play look the animation up by
 * name and restart the clock, advance moves it, and drawing works the frame out from it.
 */
#include "platform/animated_sprite.h"

#include <cmath>

namespace ewt {

void AnimatedSprite::set_frames(std::shared_ptr<const SpriteFrames> frames) {
  frames_ = std::move(frames);
  anim_ = frames_ ? frames_->find(name_) : nullptr;
  time_ = 0.0;
}

void AnimatedSprite::play(std::string_view name, bool restart) {
  // Repeating a name that the present set lacked falls through and looks it up again.
  if (name == name_ && !restart && (anim_ || !frames_)) return;
  name_ = std::string(name);
  anim_ = frames_ ? frames_->find(name_) : nullptr;
  time_ = 0.0;
}

void AnimatedSprite::advance(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return;
  time_ += seconds * speed_;
  // Keep a looping clock small so precision does not drift over long runs.
  if (anim_ && anim_->loop && anim_->fps > 0 && !anim_->frames.empty()) {
    double period = static_cast<double>(anim_->frames.size()) / anim_->fps;
    if (time_ >= period) time_ = std::fmod(time_, period);
  }
}

void AnimatedSprite::set_time(double t) { time_ = std::isfinite(t) && t > 0 ? t : 0.0; }

int AnimatedSprite::frame_at(double t) const {
  if (!anim_ || anim_->frames.empty()) return 0;
  long long n = static_cast<long long>(anim_->frames.size());
  if (anim_->fps <= 0 || !(t > 0)) return 0;
  // The small addition lifts a product that rounding left just under a whole number: 0.29 s at 100
  // fps gives 28.999999999999996, which must show frame 29.
  double f = std::floor(t * anim_->fps + 1e-9);
  if (!anim_->loop) return f >= static_cast<double>(n - 1) ? static_cast<int>(n - 1) : static_cast<int>(f);
  return static_cast<int>(std::fmod(f, static_cast<double>(n)));
}

bool AnimatedSprite::finished() const {
  if (!anim_ || anim_->loop) return false;
  if (anim_->frames.empty() || anim_->fps <= 0) return true;
  // The last frame gets its full time first: 4 frames at 8 fps reach it at 0.375 s and finish at
  // 0.5 s.
  return time_ * anim_->fps + 1e-9 >= static_cast<double>(anim_->frames.size());
}

const SpriteFrame* AnimatedSprite::current_frame() const {
  if (!anim_ || anim_->frames.empty()) return nullptr;
  return &anim_->frames[static_cast<size_t>(frame())];
}

void AnimatedSprite::draw(Canvas& canvas, Vec2 pos, const SpriteDraw& how) const {
  if (const SpriteFrame* f = current_frame()) frames_->draw_frame(canvas, *f, pos, how);
}

}  // namespace ewt

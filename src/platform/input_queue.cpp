/*
 * Works in two stages that share one queue: push_sdl and inject append events, and dispatch later
 * hands them out one by one through deliver, which passes touches on to deliver_touch. The stages
 * keep separate state. Translation uses sdl_fingers_ to turn device ids into small indices, while
 * delivery keeps the finger and button lists that record who owns each gesture. Delivery state
 * therefore follows the order of the queue, not the moment a device event arrived. Both delivery
 * paths use offer_interface to ask the registered handlers first, then decide whether the world
 * sees the event.
 */
#include "platform/input_queue.h"

#include <algorithm>
#include <cmath>

namespace ewt {

namespace {

// None marks a button with no counterpart here; push_sdl drops such an event instead of queueing
// it.
MouseButton from_sdl_button(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_X1: return MouseButton::X1;
    case SDL_BUTTON_X2: return MouseButton::X2;
    default: return MouseButton::None;
  }
}

// Rebuilds the mask bit by bit so that it agrees with button_bit: left and right held together
// give 1 | 4 = 5.
uint32_t from_sdl_mask(uint32_t state) {
  uint32_t mask = 0;
  if (state & SDL_BUTTON_LMASK) mask |= button_bit(MouseButton::Left);
  if (state & SDL_BUTTON_MMASK) mask |= button_bit(MouseButton::Middle);
  if (state & SDL_BUTTON_RMASK) mask |= button_bit(MouseButton::Right);
  if (state & SDL_BUTTON_X1MASK) mask |= button_bit(MouseButton::X1);
  if (state & SDL_BUTTON_X2MASK) mask |= button_bit(MouseButton::X2);
  return mask;
}

// SDL reports finger positions normalised to the window; non-finite values
// from a confused driver become 0 rather than poisoning the game's maths.
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
void erase_value(std::vector<int>& v, int x) { std::erase(v, x); }

}  // namespace

InputQueue::InputQueue() : handlers_(std::make_shared<Handlers>()) {}

bool InputQueue::push_sdl(const SDL_Event& e, Vec2 window_size) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      MouseButton b = from_sdl_button(e.button.button);
      if (b == MouseButton::None) return false;
      queue_.push_back(InputEvent::mouse_button(b, e.type == SDL_MOUSEBUTTONDOWN,
                                                {double(e.button.x), double(e.button.y)}));
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      queue_.push_back(InputEvent::mouse_motion({double(e.motion.x), double(e.motion.y)},
                                                {double(e.motion.xrel), double(e.motion.yrel)},
                                                from_sdl_mask(e.motion.state)));
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
      // With a flipped direction SDL reports the wheel values with the opposite sign, so -1
      // becomes 1 here and y > 0 keeps its one meaning.
      double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
      InputEvent ev = InputEvent::mouse_wheel(finite_or_zero(e.wheel.preciseY) * flip,
                                              {double(e.wheel.mouseX), double(e.wheel.mouseY)});
      ev.wheel.x = finite_or_zero(e.wheel.preciseX) * flip;
      queue_.push_back(ev);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keysym& ks = e.key.keysym;
      InputEvent ev = InputEvent::key_event(ks.sym, ks.scancode, e.type == SDL_KEYDOWN,
                                            (ks.mod & KMOD_CTRL) != 0, (ks.mod & KMOD_GUI) != 0,
                                            e.key.repeat != 0);
      ev.shift = (ks.mod & KMOD_SHIFT) != 0;
      ev.alt = (ks.mod & KMOD_ALT) != 0;
      queue_.push_back(ev);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Scales to window pixels: x = 0.25 in a window 800 wide becomes 200.
      Vec2 p{finite_or_zero(e.tfinger.x) * window_size.x, finite_or_zero(e.tfinger.y) * window_size.y};
      if (e.type == SDL_FINGERDOWN) {
        queue_.push_back(InputEvent::touch_down(finger_index(e.tfinger.fingerId, true), p));
      } else if (e.type == SDL_FINGERMOTION) {
        // A drag may also create an index, so a finger still held when clear() forgot it gets one
        // again at its next movement.
        Vec2 rel{finite_or_zero(e.tfinger.dx) * window_size.x, finite_or_zero(e.tfinger.dy) * window_size.y};
        queue_.push_back(InputEvent::touch_drag(finger_index(e.tfinger.fingerId, true), p, rel));
      } else {
        int idx = finger_index(e.tfinger.fingerId, false);
        if (idx < 0) return false;  // a lift we never saw go down
        // The index is looked up before the id is released. A new finger may reuse it at once, but
        // its touch-down is queued behind this lift, so delivery sees them in the right order.
        release_finger(e.tfinger.fingerId);
        queue_.push_back(InputEvent::touch_up(idx, p));
      }
      return true;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
      queue_.push_back(InputEvent::focus_lost());
      return true;
    default:
      return false;
  }
}

// Returns the index already held by the device id; otherwise gives out the lowest free one, or -1
// when create is false. The scan restarts after each clash because the list is not sorted by
// index: with 0 and 2 in use, 0 clashes, 1 does not, and 1 is returned.
int InputQueue::finger_index(SDL_FingerID id, bool create) {
  for (auto& [fid, idx] : sdl_fingers_) {
    if (fid == id) return idx;
  }
  if (!create) return -1;
  int idx = 0;
  for (bool taken = true; taken; ) {
    taken = false;
    for (auto& entry : sdl_fingers_) {
      if (entry.second == idx) {
        taken = true;
        ++idx;
        break;
      }
    }
  }
  sdl_fingers_.push_back({id, idx});
  return idx;
}

void InputQueue::release_finger(SDL_FingerID id) {
  std::erase_if(sdl_fingers_, [id](const auto& entry) { return entry.first == id; });
}

void InputQueue::inject(const InputEvent& e) { queue_.push_back(e); }

Connection InputQueue::add_handler(int priority, Handler h) {
  Entry entry{handlers_->next_id++, priority, std::make_shared<Handler>(std::move(h))};
  auto& list = handlers_->list;
  // Before the first entry of the same or a lower priority: newest first.
  auto at = std::find_if(list.begin(), list.end(), [&](const Entry& o) { return o.priority <= priority; });
  uint64_t id = entry.id;
  list.insert(at, std::move(entry));
  std::weak_ptr<Handlers> weak = handlers_;
  return Connection([weak, id] {
    if (auto hs = weak.lock()) std::erase_if(hs->list, [id](const Entry& o) { return o.id == id; });
  });
}

size_t InputQueue::handler_count() const { return handlers_->list.size(); }

// Handlers and the last mouse position are kept.
void InputQueue::clear() {
  queue_.clear();
  sdl_fingers_.clear();
  fingers_down_.clear();
  fingers_captured_.clear();
  primary_finger_ = -1;
  buttons_captured_ = 0;
  buttons_world_ = 0;
  fingers_world_.clear();
}

void InputQueue::dispatch(const Handler& world) {
  std::deque<InputEvent> batch;
  // Swapping the queue out lets handlers call inject or clear without disturbing this loop; a
  // clear() made during delivery does not stop the rest of the batch.
  batch.swap(queue_);
  for (const InputEvent& e : batch) deliver(e, world);
}

bool InputQueue::offer_interface(const InputEvent& e) {
  // A snapshot, so handlers may add or remove handlers while we walk; a
  // handler removed meanwhile is not called any more.
  std::vector<std::weak_ptr<Handler>> snapshot;
  snapshot.reserve(handlers_->list.size());
  for (const Entry& entry : handlers_->list) snapshot.push_back(entry.fn);
  for (auto& weak : snapshot) {
    // The locked pointer keeps the function alive during its own call, even if it removes itself
    // from the list.
    auto fn = weak.lock();
    if (fn && *fn && (*fn)(e)) return true;
  }
  return false;
}

void InputQueue::deliver(const InputEvent& e, const Handler& world) {
  if (e.is_touch()) {
    deliver_touch(e, world);
    return;
  }
  if (e.type == InputType::FocusLost) {
    offer_interface(e);
    if (world) world(e);
    return;
  }
  // Set before the handlers run, so mouse_position() already agrees with the event they receive.
  if (e.is_mouse()) mouse_pos_ = e.pos;
  bool taken = offer_interface(e);
  // Records who owns each pressed button. A press puts its bit in exactly one of the two masks,
  // clearing any stale bit in the other, and the release consults them to find its receiver.
  if (e.type == InputType::MouseButton && !e.emulated_from_touch) {
    uint32_t bit = button_bit(e.button);
    if (e.pressed) {
      if (taken) {
        buttons_captured_ |= bit;
        buttons_world_ &= ~bit;
      } else {
        buttons_captured_ &= ~bit;
        buttons_world_ |= bit;
      }
    } else if (buttons_captured_ & bit) {
      buttons_captured_ &= ~bit;
      return;  // the press belonged to the interface, so does its release
    } else if (buttons_world_ & bit) {
      buttons_world_ &= ~bit;
      taken = false;  // the world's press: its release is the world's too
    }
  }
  if (!taken && !e.emulated_from_touch && world) world(e);
}

void InputQueue::deliver_touch(const InputEvent& e, const Handler& world) {
  if (e.type == InputType::TouchDown) {
    // Tested before the finger is added, so only a touch-down with no other finger down becomes
    // primary. If finger 0 lifts while 1 stays down, nobody is primary until every finger is up
    // and a new one lands.
    if (fingers_down_.empty()) primary_finger_ = e.finger;
    if (!contains(fingers_down_, e.finger)) fingers_down_.push_back(e.finger);
    // Forgets a capture left by an earlier touch-down with this index that never got its lift.
    erase_value(fingers_captured_, e.finger);
  }
  bool taken = offer_interface(e);
  if (e.finger == primary_finger_) {
    InputEvent m;
    if (e.type == InputType::TouchDrag) {
      m = InputEvent::mouse_motion(e.pos, e.relative, button_bit(MouseButton::Left));
    } else {
      m = InputEvent::mouse_button(MouseButton::Left, e.type == InputType::TouchDown, e.pos);
    }
    m.emulated_from_touch = true;
    mouse_pos_ = m.pos;
    // The emulated event is offered even when the touch was already taken; swapping the operands
    // of || would skip it.
    taken = offer_interface(m) || taken;
  }
  // Read before the lift erases the entry below, because the final test still needs to know that
  // the gesture was captured.
  bool captured = contains(fingers_captured_, e.finger);
  if (e.type == InputType::TouchDown) {
    erase_value(fingers_world_, e.finger);
    if (taken) {
      fingers_captured_.push_back(e.finger);
      captured = true;
    } else {
      fingers_world_.push_back(e.finger);
    }
  }
  bool world_lift = false;
  if (e.type == InputType::TouchUp) {
    // Remembered before the lists are cleaned, so a lift reaches the world if its touch-down did,
    // whatever the interface answered.
    world_lift = contains(fingers_world_, e.finger);
    erase_value(fingers_down_, e.finger);
    erase_value(fingers_captured_, e.finger);
    erase_value(fingers_world_, e.finger);
    if (e.finger == primary_finger_) primary_finger_ = -1;
  }
  // A drag of a captured finger stops here even when no handler took that particular drag.
  if (((!taken && !captured) || world_lift) && world) world(e);
}

}  // namespace ewt

#pragma once
// Our own input queue: device events (translated from SDL) and made-up ones
// (inject) go into one queue, in order, and are handed out once per frame.
//
// Delivery of one event:
//  1. Interface handlers (widget layers) in priority order, highest first;
//     among equal priorities the one added last goes first (it lies on top).
//     The first handler that returns true takes the event.
//  2. If none took it, the world handler (the scene's input) gets it.
//
// Touch: a touch event is offered to the interface handlers, and, for the
// primary finger (the one that went down while no other finger was down), a
// synthesised mouse event flagged emulated_from_touch is offered to them as
// well (down -> left press, drag -> motion with the left button held,
// up -> left release). Emulated mouse events never reach the world handler;
// the touch itself reaches it when no interface handler took either.
// Injected touches go through exactly the same path as a device's.
//
// Capture: once the interface takes a finger's touch-down (or a mouse
// button's press), the rest of that gesture (drags and the lift, or the
// release) is still offered to the interface but never to the world, so a
// tap on a button cannot also select or order on the map. The other way
// round, once the world got a press or a touch-down, the release or the lift
// reaches the world as well, even when an interface layer that opened
// meanwhile takes it, so the world never keeps a gesture that cannot end.
//
// Focus: losing the window's focus queues a FocusLost event, offered to every
// interface layer and to the world (nobody can take it).
#include <SDL_events.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "core/signal.h"
#include "platform/input_event.h"

namespace ewt {

class InputQueue {
 public:
  using Handler = std::function<bool(const InputEvent&)>;

  InputQueue();
  InputQueue(const InputQueue&) = delete;
  InputQueue& operator=(const InputQueue&) = delete;

  // Translates an SDL event into our form and queues it. Returns false for
  // events that are not input (window events, quit...) or that we drop
  // (SDL's own touch-to-mouse emulation: we synthesise those ourselves).
  // window_size is in window pixels; touch positions are scaled by it.
  bool push_sdl(const SDL_Event& e, Vec2 window_size);

  // Queues a made-up event exactly as a device's.
  void inject(const InputEvent& e);

  // Registers an interface handler; it stays registered while the returned
  // connection lives.
  [[nodiscard]] Connection add_handler(int priority, Handler h);

  // Delivers every queued event. Events queued by handlers meanwhile wait for
  // the next call.
  void dispatch(const Handler& world);

  size_t pending() const { return queue_.size(); }
  size_t handler_count() const;
  // Where the pointer was at the last mouse event delivered.
  Vec2 mouse_position() const { return mouse_pos_; }
  // Drops queued events and forgets every gesture in progress.
  void clear();

 private:
  struct Entry {
    uint64_t id = 0;
    int priority = 0;
    std::shared_ptr<Handler> fn;
  };
  struct Handlers {
    std::vector<Entry> list;  // highest priority first, newest first among equals
    uint64_t next_id = 1;
  };

  void deliver(const InputEvent& e, const Handler& world);
  void deliver_touch(const InputEvent& e, const Handler& world);
  bool offer_interface(const InputEvent& e);
  int finger_index(SDL_FingerID id, bool create);
  void release_finger(SDL_FingerID id);

  std::shared_ptr<Handlers> handlers_;
  std::deque<InputEvent> queue_;
  std::vector<std::pair<SDL_FingerID, int>> sdl_fingers_;  // device id -> our index
  std::vector<int> fingers_down_;        // fingers currently down (delivery side)
  std::vector<int> fingers_captured_;    // fingers whose gesture the interface took
  int primary_finger_ = -1;
  uint32_t buttons_captured_ = 0;        // button_bit of presses the interface took
  uint32_t buttons_world_ = 0;           // button_bit of presses the world got
  std::vector<int> fingers_world_;       // fingers whose touch-down the world got
  Vec2 mouse_pos_;
};

}  // namespace ewt

/*
 * Creates the compact ChatBox in the HUD's slot and hooks it to the input queue if there is one;
 * later calls go through a checked reference and do nothing once the widget is gone.
 */
#include "net/chat_box_part.h"

#include "ui/hud.h"

namespace ewt {

void ChatBoxPart::build(Hud& hud, gui::Widget& slot) {
  auto made = std::make_unique<ChatBox>(env_, true);
  made->grow_h = gui::Grow::Begin;
  made->grow_v = gui::Grow::Begin;
  ChatBox& box = slot.add(std::move(made));
  if (hud.env.input != nullptr) box.attach(*hud.env.input, Hud::LAYER - 1);
  box_ = box.ref<ChatBox>();
  hud.chat_box = box.ref<gui::Widget>();
}

void ChatBoxPart::frame(Hud&, double dt) {
  if (ChatBox* b = box_.get()) b->frame(dt);
}

void ChatBoxPart::set_cinematic(Hud&, bool on) {
  if (ChatBox* b = box_.get()) {
    b->visible = !on;
    // Ends a hold immediately, without waiting for the next frame().
    if (on) b->release_hold();
  }
}

}  // namespace ewt

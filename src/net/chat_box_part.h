#pragma once
// The compact chat box as a part of the battle HUD: in network matches the
// HUD builds it into its "chat" slot (above the selection panel, on the
// right) and lays it out; V and Enter reach it just below the HUD's own
// widgets, so a focused field takes them first and the world never does.
#include <functional>
#include <string>

#include "net/chat_box.h"
#include "ui/hud_part.h"

namespace ewt {

class ChatBoxPart final : public HudPart {
 public:
  // env: what the chat box needs (its text_focus usually stops the camera's
  // keyboard pan).
  explicit ChatBoxPart(ChatBox::Env env) : env_(std::move(env)) {}

  void build(Hud& hud, gui::Widget& slot) override;
  void frame(Hud& hud, double dt) override;
  void set_cinematic(Hud& hud, bool on) override;

  ChatBox* box() const { return box_.get(); }

 private:
  ChatBox::Env env_;
  gui::WidgetRef<ChatBox> box_;
};

}  // namespace ewt

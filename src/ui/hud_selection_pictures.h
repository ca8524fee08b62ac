#pragma once
// Turns the panel's named pictures into images through the sprite factory.
// A picture that is missing gives nullptr (the button shows its caption only).
#include <memory>

#include "platform/image.h"
#include "ui/hud_selection.h"

namespace ewt {

std::shared_ptr<const Image> resolve_picture(const PanelPicture& p);

}  // namespace ewt

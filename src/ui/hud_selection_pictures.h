#pragma once
// Turns the panel's named pictures into images through the sprite factory.
// A picture that is missing gives nullptr (the button shows its caption only).
#include <memory>

#include "platform/image.h"
#include "ui/hud_selection.h"

namespace ewt {

std::shared_ptr<const Image> resolve_picture(const PanelPicture& p);

// The picture scaled down (smoothly, keeping its proportions) to fit a box,
// so every button of a row keeps the same size; a smaller one is kept as it
// is. Made once per picture and box.
std::shared_ptr<const Image> fit_picture(const std::shared_ptr<const Image>& img, int max_w, int max_h);

}  // namespace ewt

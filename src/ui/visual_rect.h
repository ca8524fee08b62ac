#pragma once
// The world rectangle of the opaque part of an entity's picture, as the
// world view draws it: what the selection corners frame. The opaque part of
// a picture is measured once per picture and kept for the run (reading
// pixels is slow).
//
// Buildings use their finished picture (a human site its construction
// picture), trees their first frame, gold stones their stone. Anything
// else, and a picture that cannot be had, gives the square of the entity's
// radius above its ground point.
#include "core/geometry.h"
#include "world/art.h"

namespace ewt {

class Entity;
class Match;

Rect visual_rect(const Entity& e, const Match& m);

// The smallest rectangle of `part` (pixel coordinates of the image) holding
// every pixel that is not fully transparent; `part` itself when the image
// cannot be read or the part is all transparent.
Rect opaque_part(const Picture& image, Rect part);

}  // namespace ewt

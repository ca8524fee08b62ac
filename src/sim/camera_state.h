#pragma once
// What the match knows about the camera: the world rectangle the view must
// stay in and where set-up placed it. The camera rig of the world layer reads
// these once and owns the view from then on; the rules never read them.
#include "core/geometry.h"

namespace ewt {

struct CameraState {
  Rect bounds;       // (0, 0) to the map's world size
  Vec2 pos;          // world point at the centre of the view
  bool snapped = false;

  void snap_to(Vec2 p) {
    pos = p;
    snapped = true;
  }
};

}  // namespace ewt

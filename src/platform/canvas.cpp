/*
 * Draws shapes, pictures and text through an SDL renderer. A drawing call rejects bad or invisible
 * input, maps its points to pixels with the camera and drops what falls outside the target before
 * SDL sees it. Round and polygonal shapes become triangle lists that end in one geometry call,
 * while rectangles, pictures and text become whole-pixel rectangles. Pictures come from a texture
 * cache, and on SDL's software renderer they may be drawn from prepared copies instead. Clearing
 * also tells both caches that a new frame begins, so it belongs at the start of each frame.
 */
#include "platform/canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/font.h"
#include "platform/soft_copies.h"
#include "platform/texture.h"

namespace ewt {

namespace {

// Screen coordinates are kept within this range before they reach SDL, so
// absurd camera values cannot overflow the renderer's integer maths.
constexpr double COORD_LIMIT = 1e7;

// Limits a coordinate to a range that fits an int, as does the difference of two limited values
// (at most 2e7). NaN passes through unchanged; callers that go on to box_visible drop it there.
double cap(double v) { return std::clamp(v, -COORD_LIMIT, COORD_LIMIT); }

SDL_Color sdl(Color c) { return {c.r, c.g, c.b, c.a}; }

// Twice the signed area of the triangle o, a, b; the sign tells on which side of the line o-a the
// point b lies. For (0,0), (1,0), (0,1) it is +1, and with the last two swapped -1.
double cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The point is inside when it lies on the same side of all three edges, so the winding of the
// triangle does not matter. A zero counts for neither side, so points on an edge or corner are
// inside too.
bool inside_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0;
  bool pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// Ear clipping of a simple polygon into triangles (indices into pts).
void triangulate(const std::vector<Vec2>& pts, std::vector<int>& out) {
  out.clear();
  int n = static_cast<int>(pts.size());
  if (n < 3) return;
  double area2 = 0;
  // Shoelace sum: twice the signed area, its sign giving the winding. The square (0,0), (2,0),
  // (2,2), (0,2) adds 0 + 4 + 4 + 0 = 8, so orient becomes 1.
  for (int i = 0; i < n; ++i) {
    const Vec2& a = pts[static_cast<size_t>(i)];
    const Vec2& b = pts[static_cast<size_t>((i + 1) % n)];
    area2 += a.x * b.y - b.x * a.y;
  }
  // Without an area there is no winding to judge corners by; out stays empty and geometry() then
  // draws nothing.
  if (area2 == 0 || !std::isfinite(area2)) return;
  double orient = area2 > 0 ? 1.0 : -1.0;
  // The corners still to be cut, as indices into pts. Cutting an ear removes an entry here and
  // leaves pts alone, so the indices already written to out stay right.
  std::vector<int> idx(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) idx[static_cast<size_t>(i)] = i;
  size_t guard = 0;
  // Each pass takes one corner away, by an ear or by the fallback below, so a pentagon needs two
  // passes before its last triangle. The guard is only an upper bound on top of that.
  while (idx.size() > 3 && guard < pts.size() * pts.size() + 8) {
    ++guard;
    bool clipped = false;
    size_t m = idx.size();
    for (size_t i = 0; i < m; ++i) {
      int ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
      Vec2 a = pts[static_cast<size_t>(ia)], b = pts[static_cast<size_t>(ib)], c = pts[static_cast<size_t>(ic)];
      // Multiplying by the winding makes a convex corner positive for either direction of the
      // outline.
      double turn = cross(a, b, c) * orient;
      if (turn <= 0) continue;  // reflex or flat corner: not an ear
      bool blocked = false;
      // An ear may be cut only if no other remaining corner lies in it; otherwise the triangle
      // would cover ground outside the polygon.
      for (size_t j = 0; j < m && !blocked; ++j) {
        int ij = idx[j];
        if (ij == ia || ij == ib || ij == ic) continue;
        blocked = inside_triangle(pts[static_cast<size_t>(ij)], a, b, c);
      }
      if (blocked) continue;
      out.insert(out.end(), {ia, ib, ic});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      // The erase has shifted the indices and made m stale, so the search starts over with the
      // shorter outline.
      break;
    }
    if (!clipped) {
      // Not simple (self-crossing) or only flat corners left: drop one corner
      // so the loop ends; what remains is filled as a fan.
      idx.erase(idx.begin());
    }
  }
  if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
}

}  // namespace

Canvas::Canvas(SDL_Renderer* renderer)
    : renderer_(renderer), textures_(std::make_unique<TextureCache>(renderer)), font_(std::make_unique<Font>()) {
  // Blending is the resting state of the draw mode: translucent fills and geometry() do not set it
  // themselves, so code that switches it off must put it back.
  if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  // The prepared copies exist for the software renderer alone; with any other, soft_ stays null
  // and pictures go straight to SDL. The name is tested for null first because a string_view
  // cannot be built from a null pointer.
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.name != nullptr &&
      std::string_view(info.name) == "software") {
    soft_ = std::make_unique<SoftCopies>(renderer_);
  }
}

// Defined here, where the types held by the unique_ptr members are complete, as deleting them
// requires.
Canvas::~Canvas() = default;

// The size in pixels of what is being drawn to: the target texture if one is set, else the
// renderer's output. The camera centre and the visibility tests follow it, so both change with the
// render target. Zero without a renderer.
Vec2 Canvas::size() const {
  int w = 0, h = 0;
  if (!renderer_) return {};
  if (SDL_Texture* target = SDL_GetRenderTarget(renderer_)) {
    SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
  } else {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  }
  return {static_cast<double>(w), static_cast<double>(h)};
}

void Canvas::clear(Color c) {
  // The caches move on to the next frame even without a renderer, before the early return.
  textures_->next_frame();
  if (soft_) soft_->next_frame();
  if (!renderer_) return;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  set_draw_color(c);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Canvas::set_camera(Vec2 pan, double zoom) {
  // A bad camera is ignored and the previous one stays. Zoom must be above zero because
  // screen_to_world and view_rect divide by it; the negated test also refuses NaN.
  if (!pan.is_finite() || !std::isfinite(zoom) || !(zoom > 0)) return;
  pan_ = pan;
  zoom_ = zoom;
}

// pan_ is the world point shown at the centre of the target. With pan (100, 50), zoom 2 and an 800
// x 600 target, world (110, 50) lands on (10, 0) * 2 + (400, 300) = (420, 300).
Vec2 Canvas::world_to_screen(Vec2 p) const { return (p - pan_) * zoom_ + size() / 2.0; }

Vec2 Canvas::screen_to_world(Vec2 p) const { return (p - size() / 2.0) / zoom_ + pan_; }

// The part of the current coordinate space that the target shows: plain pixels outside world
// space, otherwise the camera's view. At zoom 2 an 800 pixel wide target shows 400 world units.
Rect Canvas::view_rect() const {
  Vec2 s = size();
  if (!world_) return {0, 0, s.x, s.y};
  Vec2 tl = screen_to_world({0, 0});
  return {tl.x, tl.y, s.x / zoom_, s.y / zoom_};
}

// Takes pixels of the target; the camera is not applied. An empty rectangle removes the clip
// instead of hiding everything.
void Canvas::set_clip(Rect r) {
  if (!renderer_) return;
  if (r.w <= 0 || r.h <= 0) {
    clear_clip();
    return;
  }
  SDL_Rect c{static_cast<int>(std::lround(cap(r.x))), static_cast<int>(std::lround(cap(r.y))), 0, 0};
  // Both edges are rounded and the size is their difference, so neighbouring clips meet without a
  // gap. From x 10.4 with width 5.3 the edges are 10 and 16, giving 6 where rounding the width
  // alone would give 5.
  c.w = static_cast<int>(std::lround(cap(r.x + r.w))) - c.x;
  c.h = static_cast<int>(std::lround(cap(r.y + r.h))) - c.y;
  SDL_RenderSetClipRect(renderer_, &c);
}

void Canvas::clear_clip() {
  if (renderer_) SDL_RenderSetClipRect(renderer_, nullptr);
}

// Takes pixel bounds. Empty boxes and boxes that merely touch the target's border count as
// invisible.
bool Canvas::box_visible(double x0, double y0, double x1, double y1) const {
  if (!(x0 < x1) || !(y0 < y1)) return false;  // also false for NaN
  Vec2 s = size();
  return x1 > 0 && y1 > 0 && x0 < s.x && y0 < s.y;
}

void Canvas::set_draw_color(Color c) { SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a); }

void Canvas::fill_rect(Rect r, Color c) {
  if (!renderer_ || c.a == 0) return;
  // Corners are mapped and rounded one by one instead of mapping the size, so rectangles sharing
  // an edge share it on screen too. A rectangle whose edges round to the same pixel is not drawn:
  // from 0 to 0.25 both become 0.
  Vec2 a = to_screen(r.position());
  Vec2 b = to_screen(r.position() + r.size());
  double x0 = std::round(cap(std::min(a.x, b.x))), x1 = std::round(cap(std::max(a.x, b.x)));
  double y0 = std::round(cap(std::min(a.y, b.y))), y1 = std::round(cap(std::max(a.y, b.y)));
  if (!box_visible(x0, y0, x1, y1)) return;
  SDL_Rect q{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
  set_draw_color(c);
  if (c.a == 255) {
    // Blending a solid colour gives the colour itself; without blending the
    // software renderer fills far faster.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer_, &q);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return;
  }
  SDL_RenderFillRect(renderer_, &q);
}

// The border lies inside r, at most half the shorter side thick. The side strips leave out the
// corners, so a translucent border is not blended twice there. For 10 x 4 with width 3, w is 2:
// top and bottom fill everything and the sides, of height 0, draw nothing.
void Canvas::draw_rect(Rect r, Color c, double width) {
  if (!(width > 0)) return;
  double w = std::min({width, r.w / 2.0, r.h / 2.0});
  if (!(w > 0)) return;
  fill_rect({r.x, r.y, r.w, w}, c);
  fill_rect({r.x, r.bottom() - w, r.w, w}, c);
  fill_rect({r.x, r.y + w, w, r.h - 2 * w}, c);
  fill_rect({r.right() - w, r.y + w, w, r.h - 2 * w}, c);
}

// The common end of strokes, circles and polygons: points are already in pixels, and each three
// indices form a triangle. The bounding box of all points decides whether anything is sent to SDL.
void Canvas::geometry(const std::vector<Vec2>& pts, const std::vector<int>& indices, Color c) {
  if (pts.empty() || indices.empty()) return;
  double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (const Vec2& p : pts) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  if (!box_visible(x0, y0, x1, y1)) return;
  std::vector<SDL_Vertex> v(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    v[i].position = {static_cast<float>(cap(pts[i].x)), static_cast<float>(cap(pts[i].y))};
    v[i].color = sdl(c);
    v[i].tex_coord = {0, 0};
  }
  SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), indices.data(),
                     static_cast<int>(indices.size()));
}

void Canvas::stroke_polyline(const std::vector<Vec2>& p, bool closed, Color c, double w) {
  // Each segment is a quad; the joints of an arc are short enough that the
  // small notches between quads do not show, and quads never overlap much,
  // so translucent strokes stay even.
  size_t n = p.size();
  if (n < 2) return;
  // Half the width in pixels, at least 0.5, so a thin line seen from far away still covers about a
  // pixel.
  double hw = std::max(w, 1.0) / 2.0;
  // Local vectors, because callers pass scratch_pts_ as p and it must stay intact while the quads
  // are built.
  std::vector<Vec2> pts;
  std::vector<int> idx;
  size_t segs = closed ? n : n - 1;
  pts.reserve(segs * 4);
  idx.reserve(segs * 6);
  for (size_t i = 0; i < segs; ++i) {
    Vec2 a = p[i], b = p[(i + 1) % n];
    Vec2 d = (b - a).normalized();
    // Without a direction there is no normal to widen along, so such a segment adds no quad. The
    // base index is therefore taken from pts.size() and not from i.
    if (d == Vec2{}) continue;
    Vec2 nrm{-d.y * hw, d.x * hw};
    int base = static_cast<int>(pts.size());
    pts.insert(pts.end(), {a + nrm, b + nrm, b - nrm, a - nrm});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  geometry(pts, idx, c);
}

void Canvas::draw_line(Vec2 a, Vec2 b, Color c, double width) {
  if (!renderer_ || c.a == 0 || !(width > 0) || !a.is_finite() || !b.is_finite()) return;
  scratch_pts_ = {to_screen(a), to_screen(b)};
  stroke_polyline(scratch_pts_, false, c, to_screen_len(width));
}

void Canvas::draw_polyline(const std::vector<Vec2>& pts, bool closed, Color c, double width) {
  if (!renderer_ || c.a == 0 || !(width > 0) || pts.size() < 2) return;
  scratch_pts_.clear();
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Vec2& p : pts) {
    // One bad point drops the whole line, not just the segments next to it.
    if (!p.is_finite()) return;
    const Vec2 s = to_screen(p);
    x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    scratch_pts_.push_back(s);
  }
  const double w = to_screen_len(width);
  // The box is widened by the stroke, since a line just outside the target can still reach into it
  // with its thickness.
  if (!box_visible(x0 - w, y0 - w, x1 + w, y1 + w)) return;
  stroke_polyline(scratch_pts_, closed, c, w);
}

// Angles are in radians, and since y grows downwards on screen, a growing angle turns clockwise.
// The arc is cut into short straight pieces and stroked as a polyline.
void Canvas::draw_arc(Vec2 center, double radius, double from, double to, Color c, double width) {
  if (!renderer_ || c.a == 0 || !(width > 0) || !(radius > 0) || !center.is_finite() || !std::isfinite(from) ||
      !std::isfinite(to))
    return;
  double sweep = to - from;
  // The small tolerance lets a sweep that rounding left just short of a full turn still close.
  // Longer sweeps are cut to one turn, so a translucent ring is not drawn over itself.
  bool full = std::abs(sweep) >= 2 * std::numbers::pi - 1e-9;
  if (full) sweep = sweep > 0 ? 2 * std::numbers::pi : -2 * std::numbers::pi;
  double r_screen = to_screen_len(radius);
  Vec2 cs = to_screen(center);
  if (!box_visible(cs.x - r_screen - width, cs.y - r_screen - width, cs.x + r_screen + width,
                   cs.y + r_screen + width))
    return;
  // Pieces about 3 pixels long: a full circle of radius 30 pixels has a length of 188.5 and gets
  // 63 of them.
  int segs = static_cast<int>(std::ceil(std::abs(sweep) * std::max(r_screen, 1.0) / 3.0));
  segs = std::clamp(segs, 3, 512);
  scratch_pts_.clear();
  // An open arc needs one point more than it has pieces. A full circle leaves that point out, as
  // it would repeat the first and the closed stroke joins the ends itself.
  int count = full ? segs : segs + 1;
  for (int i = 0; i < count; ++i) {
    double t = from + sweep * i / segs;
    scratch_pts_.push_back({cs.x + std::cos(t) * r_screen, cs.y + std::sin(t) * r_screen});
  }
  stroke_polyline(scratch_pts_, full, c, to_screen_len(width));
}

void Canvas::draw_circle(Vec2 center, double radius, Color c, double width) {
  draw_arc(center, radius, 0.0, 2 * std::numbers::pi, c, width);
}

void Canvas::fill_circle(Vec2 center, double radius, Color c) {
  if (!renderer_ || c.a == 0 || !(radius > 0) || !center.is_finite()) return;
  double r = to_screen_len(radius);
  Vec2 cs = to_screen(center);
  if (!box_visible(cs.x - r, cs.y - r, cs.x + r, cs.y + r)) return;
  int segs = std::clamp(static_cast<int>(std::ceil(2 * std::numbers::pi * r / 3.0)), 8, 512);
  scratch_pts_.clear();
  scratch_idx_.clear();
  scratch_pts_.push_back(cs);
  for (int i = 0; i < segs; ++i) {
    double t = 2 * std::numbers::pi * i / segs;
    scratch_pts_.push_back({cs.x + std::cos(t) * r, cs.y + std::sin(t) * r});
    // A fan around the centre, which is point 0; the rim starts at 1. The modulo ties the last
    // triangle to the first rim point: with 8 pieces it is 0, 8, 1.
    scratch_idx_.insert(scratch_idx_.end(), {0, 1 + i, 1 + (i + 1) % segs});
  }
  geometry(scratch_pts_, scratch_idx_, c);
}

void Canvas::fill_polygon(const std::vector<Vec2>& pts, Color c) {
  if (!renderer_ || c.a == 0 || pts.size() < 3) return;
  scratch_pts_.clear();
  for (const Vec2& p : pts) {
    if (!p.is_finite()) return;
    scratch_pts_.push_back(to_screen(p));
  }
  // Works on the mapped points, so the indices fit scratch_pts_ as it is handed on.
  triangulate(scratch_pts_, scratch_idx_);
  geometry(scratch_pts_, scratch_idx_, c);
}

// The edges of dst are not sorted, so a dst of negative size draws nothing; mirroring is asked for
// with flip_h.
void Canvas::draw_image(const Image& img, Rect src, Rect dst, Color tint, bool flip_h) {
  if (!renderer_ || img.empty() || tint.a == 0) return;
  Vec2 a = to_screen(dst.position());
  Vec2 b = to_screen(dst.position() + dst.size());
  double x0 = std::round(cap(a.x)), x1 = std::round(cap(b.x));
  double y0 = std::round(cap(a.y)), y1 = std::round(cap(b.y));
  if (!box_visible(x0, y0, x1, y1)) return;
  // Clip the source to the picture.
  double sx0 = std::max(src.x, 0.0), sy0 = std::max(src.y, 0.0);
  double sx1 = std::min(src.right(), static_cast<double>(img.width()));
  double sy1 = std::min(src.bottom(), static_cast<double>(img.height()));
  if (!(sx0 < sx1) || !(sy0 < sy1)) return;
  bool opaque = false;
  SDL_Texture* t = textures_->get(img, &opaque);
  if (!t) return;
  // Opaque pictures drawn without fading need no blending, which is much
  // cheaper for the software renderer (tiles are mostly opaque).
  SDL_SetTextureBlendMode(t, opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  // The source grows to whole picture pixels: a span from 1.5 to 3.2 becomes 1 to 4, three pixels
  // wide.
  SDL_Rect s{static_cast<int>(sx0), static_cast<int>(sy0), static_cast<int>(std::ceil(sx1) - static_cast<int>(sx0)),
             static_cast<int>(std::ceil(sy1) - static_cast<int>(sy0))};
  SDL_Rect d{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
  if (soft_ && soft_on_ && software_copy(img, t, s, d, tint, flip_h)) return;
  // The texture comes from the cache and may carry the tint of an earlier draw, so both values are
  // set on every draw.
  SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(t, tint.a);
  if (flip_h)
    SDL_RenderCopyEx(renderer_, t, &s, &d, 0.0, nullptr, SDL_FLIP_HORIZONTAL);
  else
    SDL_RenderCopy(renderer_, t, &s, &d);
}

size_t Canvas::software_copies_held() const { return soft_ ? soft_->copies() : 0; }

// Tries to draw from a prepared copy. True means the draw is dealt with, which includes having
// nothing to draw; false sends the caller on to the ordinary SDL copy.
bool Canvas::software_copy(const Image& img, SDL_Texture* t, const SDL_Rect& s, const SDL_Rect& d, Color tint,
                           bool flip_h) {
  // A clip or a renderer scale changes how SDL cuts a scaled draw: those go
  // straight through.
  float scale_x = 1.0f, scale_y = 1.0f;
  SDL_RenderGetScale(renderer_, &scale_x, &scale_y);
  if (scale_x != 1.0f || scale_y != 1.0f || SDL_RenderIsClipEnabled(renderer_)) return false;
  SoftCopies::Piece piece;
  // An untinted, unfaded draw that SDL would scale in place (not across
  // the output's edge, which it scales into a spare surface first) blends
  // with its scaled blender's rounding; see soft_copies.h.
  const Vec2 out = size();
  const bool inside = d.x >= 0 && d.y >= 0 && d.x + d.w <= out.x && d.y + d.h <= out.y;
  const bool plain = inside && tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
  switch (soft_->plan(img, t, s, d, flip_h, plain, &piece)) {
    case SoftCopies::Plan::Direct:
      return false;
    case SoftCopies::Plan::Skip:
      return true;
    case SoftCopies::Plan::Copy:
      break;
  }
  SDL_SetTextureBlendMode(piece.texture, piece.opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(piece.texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(piece.texture, tint.a);
  // plan() was given the flip, so this copy asks SDL for none.
  SDL_RenderCopy(renderer_, piece.texture, &piece.src, &piece.dst);
  return true;
}

void Canvas::draw_image(const Image& img, Vec2 top_left, Color tint) {
  draw_image(img, {0, 0, static_cast<double>(img.width()), static_cast<double>(img.height())},
             {top_left.x, top_left.y, static_cast<double>(img.width()), static_cast<double>(img.height())}, tint);
}

void Canvas::draw_text(std::string_view utf8, Vec2 pos, int px, Color c, TextAlign align) {
  if (!renderer_ || utf8.empty() || c.a == 0 || !pos.is_finite()) return;
  // The run is made without a colour; the colour is applied below through the texture's
  // modulation.
  Font::Run run = font_->run(renderer_, utf8, px);
  if (!run.texture) return;
  // In world space the run's size counts in world units, so it scales with the zoom.
  double w = run.w, h = run.h;
  double x = pos.x;
  // pos.x is the left edge, the middle or the right edge of the text. A run 100 wide centred at 50
  // starts at 0.
  if (align == TextAlign::Center) x -= w / 2.0;
  if (align == TextAlign::Right) x -= w;
  Vec2 a = to_screen({x, pos.y});
  Vec2 b = to_screen({x + w, pos.y + h});
  double x0 = std::round(cap(a.x)), y0 = std::round(cap(a.y));
  double x1 = std::round(cap(b.x)), y1 = std::round(cap(b.y));
  if (!box_visible(x0, y0, x1, y1)) return;
  SDL_Rect d{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
  SDL_SetTextureColorMod(run.texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(run.texture, c.a);
  SDL_RenderCopy(renderer_, run.texture, nullptr, &d);
}

Vec2 Canvas::measure_text(std::string_view utf8, int px) { return font_->measure(utf8, px); }

bool Canvas::read_pixels(Rect r, Image& out) {
  if (!renderer_) return false;
  Vec2 s = size();
  // r is in pixels of the current target, without the camera. It is widened to whole pixels and
  // then cut to the target, so the image can be smaller than r: x from 0.4 to 2.4 reads columns 0
  // to 2.
  double x0 = std::max(0.0, std::floor(r.x)), y0 = std::max(0.0, std::floor(r.y));
  double x1 = std::min(s.x, std::ceil(r.right())), y1 = std::min(s.y, std::ceil(r.bottom()));
  if (!(x0 < x1) || !(y0 < y1)) return false;
  Image img(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
  if (img.empty()) return false;
  SDL_Rect q{static_cast<int>(x0), static_cast<int>(y0), img.width(), img.height()};
  // RGBA32 has four bytes per pixel in the order R, G, B, A on every platform, hence the row
  // length of width * 4. Reading into a local image leaves out untouched on failure.
  if (SDL_RenderReadPixels(renderer_, &q, SDL_PIXELFORMAT_RGBA32, img.data(), img.width() * 4) != 0) return false;
  out = std::move(img);
  out.touch();
  return true;
}

}  // namespace ewt

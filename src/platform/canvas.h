#pragma once
// The canvas draws into the SDL renderer the App created (a window, or the
// software renderer on an offscreen surface when headless).
//
// Two spaces: screen space (pixels of the output, the default) and world
// space, where a world point p lands at (p - pan) * zoom + size() / 2.
// Sizes (rectangles, radii, line widths, text size) scale with the zoom in
// world space. Draws that fall wholly outside the output are skipped.
//
// Angles for arcs are in radians, 0 pointing right (+x) and growing toward +y
// (clockwise on screen, since y grows downwards).
//
// Pictures are uploaded lazily by the texture cache (see texture.h) and text
// is rendered by the font (see font.h); both belong to the canvas and are
// freed with it, so destroy the Canvas before its renderer. Call clear() once
// at the start of every frame: it also ages the texture cache.
#include <memory>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "platform/color.h"
#include "platform/image.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace ewt {

class Font;
class SoftCopies;
class TextureCache;

enum class TextAlign { Left, Center, Right };

class Canvas {
 public:
  explicit Canvas(SDL_Renderer* renderer);  // does not own it
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  Vec2 size() const;  // output size in pixels (the render target's when one is set)
  void clear(Color c);

  // World camera. A call with a pan that is not finite or a zoom that is not
  // a finite number above 0 is ignored.
  void set_camera(Vec2 pan, double zoom);
  void set_world_space(bool on) { world_ = on; }
  bool world_space() const { return world_; }
  Vec2 camera_pan() const { return pan_; }
  double camera_zoom() const { return zoom_; }
  Vec2 world_to_screen(Vec2 p) const;
  Vec2 screen_to_world(Vec2 p) const;
  // What the output shows, in the coordinates of the current space.
  Rect view_rect() const;

  // Clipping in screen pixels (for scroll areas and panels); Rect{} w/h <= 0 clears.
  void set_clip(Rect screen_rect);
  void clear_clip();

  void fill_rect(Rect r, Color c);
  void draw_rect(Rect r, Color c, double width = 1.0);  // outline inside r
  void draw_line(Vec2 a, Vec2 b, Color c, double width = 1.0);
  // Connected straight pieces through pts (back to the first when closed), in one draw.
  void draw_polyline(const std::vector<Vec2>& pts, bool closed, Color c, double width = 1.0);
  void draw_arc(Vec2 center, double radius, double from_rad, double to_rad, Color c, double width = 1.0);
  void draw_circle(Vec2 center, double radius, Color c, double width = 1.0);
  void fill_circle(Vec2 center, double radius, Color c);
  // Any simple polygon (convex or not, either winding).
  void fill_polygon(const std::vector<Vec2>& pts, Color c);

  // Draws the src rectangle of img (image pixels) into dst. The tint multiplies
  // colour and alpha. Screen edges are rounded to whole pixels, so tiles that
  // touch in the world touch on screen.
  void draw_image(const Image& img, Rect src, Rect dst, Color tint = {255, 255, 255, 255}, bool flip_h = false);
  void draw_image(const Image& img, Vec2 top_left, Color tint = {255, 255, 255, 255});

  // pos is the top of the text box at its left edge, centre or right edge.
  void draw_text(std::string_view utf8, Vec2 pos, int px, Color c, TextAlign a = TextAlign::Left);
  Vec2 measure_text(std::string_view utf8, int px);  // in pixels at size px

  // Copies what has been drawn so far (screen pixels, clipped to the output).
  bool read_pixels(Rect r, Image& out);

  TextureCache& textures() { return *textures_; }
  Font& font() { return *font_; }

  // On SDL's software renderer, picture draws go through SoftCopies (see
  // soft_copies.h): cut to what shows, scaled once rather than every frame.
  // On by default there; off draws every picture straight through SDL (the
  // frame comparison tests draw both ways).
  bool software_copies() const { return soft_ != nullptr && soft_on_; }
  void set_software_copies(bool on) { soft_on_ = on; }
  // Scaled or mirrored copies held now (for tests and benchmarks).
  size_t software_copies_held() const;

 private:
  struct ScreenBox {
    int x0, y0, x1, y1;
  };
  Vec2 to_screen(Vec2 p) const { return world_ ? world_to_screen(p) : p; }
  double to_screen_len(double l) const { return world_ ? l * zoom_ : l; }
  bool box_visible(double x0, double y0, double x1, double y1) const;
  void set_draw_color(Color c);
  // Draws through soft_ when it has a cheaper equal copy; false: not done.
  bool software_copy(const Image& img, SDL_Texture* t, const SDL_Rect& s, const SDL_Rect& d, Color tint, bool flip_h);
  void geometry(const std::vector<Vec2>& screen_pts, const std::vector<int>& indices, Color c);
  void stroke_polyline(const std::vector<Vec2>& screen_pts, bool closed, Color c, double screen_width);

  SDL_Renderer* renderer_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<SoftCopies> soft_;  // only on the software renderer
  bool soft_on_ = true;
  std::unique_ptr<Font> font_;
  Vec2 pan_{};
  double zoom_ = 1.0;
  bool world_ = false;
  std::vector<Vec2> scratch_pts_;
  std::vector<int> scratch_idx_;
};

}  // namespace ewt

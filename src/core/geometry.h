#pragma once
// Plane geometry shared by every layer: world points in pixels (Vec2),
// integer grid cells (Cell) and axis-aligned rectangles (Rect).
// Only +, -, *, / and std::sqrt are used, so results are the same bits on
// every machine.
#include <cmath>
#include <cstdint>

namespace ewt {

struct Vec2 {
  double x = 0.0;
  double y = 0.0;

  constexpr Vec2() = default;
  constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(double s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(double s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(double s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vec2&) const = default;

  constexpr double dot(Vec2 o) const { return x * o.x + y * o.y; }
  constexpr double length_squared() const { return x * x + y * y; }
  double length() const { return std::sqrt(length_squared()); }
  constexpr double distance_squared_to(Vec2 o) const { return (*this - o).length_squared(); }
  double distance_to(Vec2 o) const { return (*this - o).length(); }
  // Unit vector in the same direction; the zero vector stays zero.
  Vec2 normalized() const {
    double l = length();
    return l > 0.0 ? Vec2{x / l, y / l} : Vec2{};
  }
  bool is_finite() const { return std::isfinite(x) && std::isfinite(y); }
};

struct Cell {
  int x = 0;
  int y = 0;

  constexpr Cell() = default;
  constexpr Cell(int x_, int y_) : x(x_), y(y_) {}

  constexpr Cell operator+(Cell o) const { return {x + o.x, y + o.y}; }
  constexpr Cell operator-(Cell o) const { return {x - o.x, y - o.y}; }
  constexpr bool operator==(const Cell&) const = default;
  // Row order: y first, then x. Sets of cells are walked in this order.
  constexpr bool operator<(const Cell& o) const { return y != o.y ? y < o.y : x < o.x; }
};

struct Rect {
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double h = 0.0;

  constexpr Rect() = default;
  constexpr Rect(double x_, double y_, double w_, double h_) : x(x_), y(y_), w(w_), h(h_) {}

  constexpr double left() const { return x; }
  constexpr double top() const { return y; }
  constexpr double right() const { return x + w; }
  constexpr double bottom() const { return y + h; }
  constexpr Vec2 position() const { return {x, y}; }
  constexpr Vec2 size() const { return {w, h}; }
  constexpr Vec2 center() const { return {x + w / 2.0, y + h / 2.0}; }
  constexpr bool operator==(const Rect&) const = default;

  // Half-open: the left and top edges are inside, the right and bottom are not.
  constexpr bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  constexpr bool intersects(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  // The rectangle grown by m on every side (shrunk when m is negative).
  constexpr Rect grown(double m) const { return {x - m, y - m, w + 2 * m, h + 2 * m}; }
};

}  // namespace ewt

#pragma once
// The shared figure of the stand-in unit art: one jointed body (legs, torso,
// head, two arms and whatever the hands hold) that every human and goblin
// kind dresses differently and poses frame by frame. Faces right; the game
// mirrors sprites that walk left. Coordinates are pixels of a small drawing
// layer that is later scaled up into the sheet, so every measure here is a
// "pixel-art pixel".
#include "platform/image.h"
#include "world/stand_in/stand_in_draw.h"
#include "world/stand_in/stand_in_palette.h"

namespace ewt::stand_in {

enum class Item {
  none, sword, axe, pickaxe, hammer, knife, bow, staff, lance, spear, torch, dynamite, club, skull_staff, bone, sceptre
};
enum class Head { bare, cap, helmet, hood, crown, bandana, feathers, hat };
enum class Load { none, wood, gold, meat };

// How a kind is dressed.
struct Look {
  TeamShades skin, tunic, legs, boots, hair, team;
  Head head = Head::bare;
  Item item = Item::none;  // front hand
  Item off = Item::none;   // back hand
  bool shield = false, cape = false, robe = false, beard = false, quiver = false;
  bool goblin = false, snout = false, tusks = false, bare_chest = false;
  int size = 100;  // percent of the standard body
  int fat = 0;     // extra half-width of the torso
};

// One frame of movement.
struct Pose {
  int bob = 0;   // body lowered by this many pixels (negative: raised)
  int lean = 0;  // torso and head shifted forward
  int step = 0;  // front foot forward, back foot backward
  int lift_front = 0, lift_back = 0;
  int arm = 20, back_arm = -15;        // arm directions (see polar)
  int item_deg = 150, off_deg = 150;   // directions of what the hands hold
  Load load = Load::none;
  bool seated = false;  // riding: legs astride, no feet on the ground
  int draw = 0;         // bow string pulled back this far
  bool arrow = false;   // arrow on the string
  int flame = 0;        // flicker phase of torches and fuses
  int cape_sway = 0;
  bool shield_up = false;
};

// Draws the figure standing with its feet's bottom row at (ox, oy).
void draw_figure(Image& img, int ox, int oy, const Look& look, const Pose& pose);
// A held thing alone, from the hand at `hand` pointing along deg.
void draw_item(Image& img, Item item, Pt hand, int deg, int size, const Look& look, const Pose& pose);
// A carried load (logs, gold nugget, meat) centred at c.
void draw_load(Image& img, Load load, Pt c, int size);
// A flickering flame whose base is at c.
void draw_flame(Image& img, Pt c, int size, int phase);

// Common looks and shades.
TeamShades shades_of(Color main, Color hi, Color lo);
TeamShades team_of_folder(const char* folder);  // "blue", "red", ...; unknown names give red

}  // namespace ewt::stand_in

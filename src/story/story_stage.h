#pragma once
// What the scene that shows a match lends its story: the camera, the night
// tint, the HUD's objectives, cut-scene look and panels, the player's input
// and selection, the dialogue box. The story reaches the battle's toasts,
// banners, sounds and music through the match's presenter, and everything
// else through the match itself.
//
// NullStage does nothing visible: it serves headless runs and tests (it
// keeps what was asked of it, so a test can read it back).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "platform/color.h"
#include "sim/entity.h"
#include "world/camera_rig.h"

namespace ewt {

class InputQueue;

struct StoryLine {
  std::string speaker;  // cast key: "narrator", "villager", "maren", "skarn", "brin", "aren"
  std::string text;
};

struct StoryObjective {
  std::string id;
  std::string text;
  bool done = false;
};

// The world marker a story stands on the map.
struct StoryMarker {
  std::string text;
  Vec2 position;
  bool visible = false;
};

struct StoryPanelLine {
  std::string text;
  int size = 30;
  Color color = Color::hex("3b2a1e");
};

struct StoryButton {
  std::string caption;
  std::function<void()> action;
};

class StoryStage {
 public:
  virtual ~StoryStage() = default;
  // --- camera ---
  virtual Vec2 camera() const = 0;
  // The zoom now, and the part of the world the view shows.
  virtual double camera_zoom() const { return CameraRig::ZOOM_DEFAULT; }
  virtual Rect camera_view() const;
  // Jumps there (and to the zoom when it is above 0); ends any glide.
  virtual void snap_to(Vec2 p, double zoom = -1.0) = 0;
  virtual std::shared_ptr<CameraGlide> glide_to(Vec2 p, double seconds) = 0;
  virtual void shake(double amount) = 0;
  virtual void set_night(Color tint) = 0;
  // --- interface ---
  virtual void set_objectives(const std::string& title, const std::vector<StoryObjective>& items) = 0;
  virtual void set_cinematic(bool on) = 0;
  virtual void menu_panel(const std::string& title, const std::vector<StoryPanelLine>& lines,
                          const std::vector<StoryButton>& buttons) = 0;
  virtual void set_input(bool on) = 0;
  // Selects these units (none clears the selection).
  virtual void select(const std::vector<EntityId>& ids) = 0;
  // --- talk ---
  // Shows the lines; `done` once the last one is dismissed or skipped. It
  // is never called after the stage or the story went.
  virtual void say(std::vector<StoryLine> lines, std::function<void()> done) = 0;
  virtual bool talking() const = 0;
  // The queue the story's own layers take their input from (null: none).
  virtual InputQueue* input() = 0;
};

class NullStage : public StoryStage {
 public:
  Vec2 camera() const override { return cam; }
  double camera_zoom() const override { return zoom; }
  // A 1280 x 720 view at the zoom, centred on the camera.
  Rect camera_view() const override;
  void snap_to(Vec2 p, double z = -1.0) override {
    cam = p;
    if (z > 0.0) zoom = z;
  }
  std::shared_ptr<CameraGlide> glide_to(Vec2 p, double seconds) override;
  void shake(double amount) override { last_shake = amount; }
  void set_night(Color tint) override { night = tint; }
  void set_objectives(const std::string& t, const std::vector<StoryObjective>& items) override {
    title = t;
    objectives = items;
  }
  void set_cinematic(bool on) override { cinematic = on; }
  void menu_panel(const std::string& t, const std::vector<StoryPanelLine>& lines,
                  const std::vector<StoryButton>& buttons) override;
  void set_input(bool on) override { input_on = on; }
  void select(const std::vector<EntityId>& ids) override { selected = ids; }
  // Ends at once: nothing shows the lines.
  void say(std::vector<StoryLine> lines, std::function<void()> done) override;
  bool talking() const override { return false; }
  InputQueue* input() override { return nullptr; }

  Vec2 cam;
  double zoom = 0.8;
  double last_shake = 0.0;
  Color night = WHITE;
  std::string title;
  std::vector<StoryObjective> objectives;
  bool cinematic = false;
  bool input_on = true;
  std::vector<EntityId> selected;
  std::string panel_title;
  std::vector<StoryPanelLine> panel_lines;
  std::vector<StoryButton> panel_buttons;
  std::vector<StoryLine> said;
};

}  // namespace ewt

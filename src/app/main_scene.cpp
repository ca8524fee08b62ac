#include "app/main_scene.h"

#include "app/title_match.h"
#include "platform/app.h"
#include "platform/canvas.h"

namespace ewt {

MainScene::MainScene(Backdrop backdrop) : backdrop_(backdrop) {}

MainScene::~MainScene() = default;

void MainScene::enter() {
  if (backdrop_ != Backdrop::Village) return;
  Assets& assets = app().assets();  // start-up registered the built-in art
  bg_ = std::make_unique<TitleMatch>();
  bg_->attach_view(assets);
  bg_->enter(app().canvas().size());
}

void MainScene::tick(double dt) {
  if (bg_) bg_->tick(dt);
}

void MainScene::frame(double dt) {
  if (bg_) bg_->frame(dt);
}

void MainScene::draw(Canvas& canvas) {
  const std::string text = version_text();
  Vec2 size = canvas.size();
  canvas.fill_rect(Rect(0.0, 0.0, size.x, size.y), kBackground);
  if (bg_) {
    bg_->draw(canvas);
    canvas.fill_rect(Rect(0.0, 0.0, size.x, size.y), kShade);
  }
  Vec2 text_size = canvas.measure_text(text, kTextPx);
  canvas.draw_text(text, {size.x / 2.0, (size.y - text_size.y) / 2.0}, kTextPx, kTextColour,
                   TextAlign::Center);
}

}  // namespace ewt

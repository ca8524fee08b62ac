/*
 * Feeds the view's effect list before passing the call on.
 */
#include "world/view_presenter.h"

#include "world/effect_list.h"

namespace ewt {

void ViewPresenter::effect(const std::string& kind, Vec2 pos) {
  effects_.add(kind, pos);
  inner_->effect(kind, pos);
}

}  // namespace ewt

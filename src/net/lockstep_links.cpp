/*
 * Passes the lockstep's requests to the session and owns the timer that leads back to the title;
 * title_timer_ is 0 while none runs.
 */
#include "net/lockstep_links.h"

#include "platform/app.h"
#include "session/session.h"

namespace ewt {

SessionLockstep::~SessionLockstep() {
  // The callback captures this, so a timer still running must not outlive the object.
  if (app_ != nullptr && title_timer_ != 0) app_->cancel_timer(title_timer_);
}

void SessionLockstep::new_game() {
  departed_.clear();
  resyncs_ = 0;
  if (app_ != nullptr && title_timer_ != 0) app_->cancel_timer(title_timer_);
  title_timer_ = 0;
}

bool SessionLockstep::net_rebuild(const std::vector<uint8_t>& state, int64_t epoch) {
  return session_.net_rebuild(state, epoch);
}

void SessionLockstep::go_title_after(double seconds) {
  if (app_ == nullptr) {
    session_.go_title();
    return;
  }
  if (title_timer_ != 0) app_->cancel_timer(title_timer_);
  title_timer_ = app_->add_timer(
      seconds,
      [this] {
        title_timer_ = 0;
        session_.go_title();
      },
      true);
}

void SessionLockstep::end_network_game() { session_.go_title(); }

}  // namespace ewt

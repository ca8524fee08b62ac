#pragma once
// Updates: whether a newer version of the game exists, and whether online
// rooms require one. Once per run it fetches the version file (a JSON
// object with the optional texts "latest", "min_online", "url", "ios_url",
// "android_url") from the update site, over HTTPS, without blocking a frame:
// the request is started on the first frame and polled on every frame.
//
// No request is made in web builds or when any user switch begins with "--"
// (scenario runs and screenshot modes).
//
// What is known only grows more complete: a reply never replaces a known
// version by "" or by an older one, so a minimum that the relay reported
// (note_min_online) stands against a stale version file. The download link
// changes only to an "https://" address without blanks or control
// characters, and opening it starts the desktop's opener directly, never
// through a shell.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/signal.h"
#include "platform/http_get.h"
#include "platform/service.h"

namespace ewt {

struct HttpReply;

class Updates : public Service {
 public:
  using Fetch = std::function<std::unique_ptr<HttpTransfer>(const HttpOptions&)>;
  using Opener = std::function<bool(const std::string& url)>;

  struct Options {
    std::string url = EWT_UPDATE_URL;    // the version file
    std::string site = EWT_UPDATE_SITE;  // the default download link
    std::string os = "desktop";          // "ios", "android" or anything else
    bool web = false;                    // a web build
    double timeout_s = 8.0;
    size_t max_body = 64 * 1024;
    std::string ca_file;  // "" trusts the system's store
    Fetch fetch;          // empty: HttpGet
    Opener open_link;     // empty: the desktop's opener
  };

  Updates(const std::vector<std::string>& user_args, Options options);
  explicit Updates(const std::vector<std::string>& user_args) : Updates(user_args, Options()) {}
  ~Updates() override;

  // The service of the run, while it lives (the first one made).
  static Updates* instance();

  std::string latest;
  std::string min_online;
  std::string download;
  Signal<> changed;

  // The game's own version: the build's version setting, "1.0" without one.
  static std::string mine();
  // Whether version a is older than b: whole numbers separated by ".", a
  // missing part counting 0; a part that is not a plain number counts 0,
  // and a huge one saturates rather than overflowing.
  static bool older(std::string_view a, std::string_view b);
  // A download link that may be opened: "https://", no blanks, no control
  // characters.
  static bool usable_link(std::string_view url);

  bool update_ready() const { return !latest.empty() && older(mine(), latest); }
  bool update_required() const { return !min_online.empty() && older(mine(), min_online); }
  // Opens `download`; false when it is not a usable link or no opener started.
  bool open_download();

  // The relay refused this version: `version` is what rooms need. Kept as
  // the reply rules say; emits changed.
  void note_min_online(const std::string& version);

  // The one request was made (or is under way).
  bool requested() const { return requested_; }
  bool pending() const { return static_cast<bool>(transfer_); }

  // Starts the request on the first frame, then polls it.
  void frame(double dt) override;
  // Reads a finished reply (the frame's poll calls it).
  void take_reply(const HttpReply& reply);

 private:
  void begin();
  static std::string newer_of(const std::string& known, const std::string& offered);

  Options options_;
  bool allowed_ = true;
  bool requested_ = false;
  std::unique_ptr<HttpTransfer> transfer_;
};

}  // namespace ewt

/*
 * Keeps the caller's LanHosts map current: poll() feeds waiting datagrams to hear(), then expire()
 * drops silent hosts. Times come in as now_ms, so successive calls must use the same clock.
 */
#include "net/lan_finder.h"

#include <vector>

#include "net/net_text.h"

namespace ewt {

std::string LanFinder::beacon_text(std::string_view name, int port) {
  return "EWT|ewt1|" + std::string(name) + "|" + std::to_string(port);
}

void LanFinder::hear(const std::string& from, std::string_view text, uint64_t now_ms, LanHosts& found) {
  std::vector<std::string> fields = net_text::split(text, '|');
  if (fields.size() < 4 || fields[0] != "EWT" || fields[1] != "ewt1") return;
  auto it = found.find(from);
  // A full list still refreshes addresses it already knows.
  if (it == found.end() && found.size() >= MAX_FOUND) return;
  LanHost& h = found[from];
  h.name = net_text::clean_name(fields[2]);
  h.seen = now_ms;
}

void LanFinder::expire(uint64_t now_ms, LanHosts& found) {
  for (auto it = found.begin(); it != found.end();) {
    // The first test prevents unsigned wrap-around when seen lies ahead of now_ms. A host seen at
    // 5000 stays at 9000 and goes at 9001.
    if (now_ms > it->second.seen && now_ms - it->second.seen > EXPIRE_MS) {
      it = found.erase(it);
    } else {
      ++it;
    }
  }
}

bool LanFinder::start(int port) {
  std::string reason;
  return socket_.bind("0.0.0.0", port, reason);
}

void LanFinder::poll(uint64_t now_ms, LanHosts& found) {
  std::vector<uint8_t> data;
  std::string from;
  for (size_t i = 0; i < MAX_DATAGRAMS && socket_.is_open(); ++i) {
    bool truncated = false;
    if (!socket_.receive(data, from, truncated)) break;
    // Truncated datagrams are skipped but still count towards the limit.
    if (truncated) continue;
    hear(from, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), now_ms, found);
  }
  expire(now_ms, found);
}

}  // namespace ewt

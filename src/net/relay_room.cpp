/*
 * Moves bodies between the clients of one room, driven by poll(), which cuts each client's bytes
 * into bodies and either answers its HELLO or copies the body to the others. Sending can drop a
 * client deep inside these calls, so methods pass ids rather than pointers and look the client up
 * again. A refused client leaves clients_, and its stream alone lives on in lingering_ until the
 * peer closes or time runs out.
 */
#include "net/relay_room.h"

#include <algorithm>

#include "core/format.h"
#include "net/net_text.h"

namespace ewt {

RelayRoom::~RelayRoom() { clear(); }

// Clients are held by pointer, so the result survives growth of clients_ but not a drop of that
// client. Null means it is already gone.
RelayRoom::Client* RelayRoom::find(uint64_t id) {
  for (auto& c : clients_) {
    if (c->id == id) return c.get();
  }
  return nullptr;
}

void RelayRoom::add(std::unique_ptr<ByteStream> stream, uint64_t now_ms, const std::vector<uint8_t>& already_read) {
  if (!stream) return;
  size_t waiting = 0;
  uint64_t oldest = 0;
  // New clients are appended, so the first one without a slot is the oldest. With 16 waiting it
  // goes before the newcomer joins, which keeps the count at 16.
  for (auto& c : clients_) {
    if (c->slot < 0) {
      if (waiting == 0) oldest = c->id;
      ++waiting;
    }
  }
  if (waiting >= MAX_WAITING) drop(oldest, false, now_ms);
  stream->set_no_delay(true);
  auto c = std::make_unique<Client>();
  c->id = next_id_++;
  c->stream = std::move(stream);
  c->since_ms = now_ms;
  // These bytes stay in the reader until the next poll, which extracts bodies even when the stream
  // has nothing new.
  c->reader.append(already_read.data(), already_read.size());
  clients_.push_back(std::move(c));
}

void RelayRoom::poll(uint64_t now_ms) {
  std::vector<uint64_t> ids;
  ids.reserve(clients_.size());
  for (auto& c : clients_) ids.push_back(c->id);
  for (uint64_t id : ids) poll_client(id, now_ms);
  poll_lingering(now_ms);
}

void RelayRoom::poll_client(uint64_t id, uint64_t now_ms) {
  Client* c = find(id);
  if (!c) return;  // dropped earlier in this poll
  // A stream that found its close while polling may still hold what came
  // before it (a leaver's last turns): that is copied before the LEAVE.
  const bool ended = c->stream->poll() == ByteStream::State::CLOSED;
  ByteStream::ReadResult r = c->stream->read(c->reader.input(), READ_BUDGET);
  r.closed = r.closed || ended;
  std::vector<uint8_t> body;
  for (;;) {
    // handle() may have dropped this client, by a refusal for example, so the earlier pointer is
    // not reused.
    c = find(id);
    if (!c) return;
    FrameReader::Result fr = c->reader.next(body);
    if (fr == FrameReader::Result::NEED_MORE) break;
    if (fr == FrameReader::Result::TOO_LONG) {
      drop(id, false, now_ms);
      return;
    }
    handle(id, body, now_ms);
  }
  c = find(id);
  if (!c) return;
  // Whole bodies that came before the close have been handled by now. Checking that now_ms is not
  // behind since_ms keeps the unsigned subtraction from wrapping: a client added at 5000 and still
  // without a slot goes at 15000.
  if (r.closed) {
    drop(id, false, now_ms);
  } else if (c->slot < 0 && now_ms >= c->since_ms && now_ms - c->since_ms >= HELLO_WAIT_MS) {
    drop(id, false, now_ms);
  }
}

void RelayRoom::handle(uint64_t id, std::vector<uint8_t>& body, uint64_t now_ms) {
  Client* c = find(id);
  if (c->slot < 0) {
    welcome(id, body, now_ms);
    return;
  }
  // The sender's slot, then its body untouched, to every other slot holder.
  std::vector<uint8_t> frame;
  frame.reserve(body.size() + 5);
  uint8_t slot = static_cast<uint8_t>(c->slot);
  // The length counts the slot byte but not itself, high byte first: a 299-byte body from slot 2
  // goes out as 0, 0, 1, 44, 2 and then the body.
  uint32_t n = static_cast<uint32_t>(body.size() + 1);
  frame.push_back(static_cast<uint8_t>(n >> 24));
  frame.push_back(static_cast<uint8_t>(n >> 16));
  frame.push_back(static_cast<uint8_t>(n >> 8));
  frame.push_back(static_cast<uint8_t>(n));
  frame.push_back(slot);
  frame.insert(frame.end(), body.begin(), body.end());
  // Ids are collected first because send_frame() can drop a receiver, which erases from clients_
  // and would break a loop over it.
  std::vector<uint64_t> others;
  for (auto& o : clients_) {
    if (o->id != id && o->slot >= 0) others.push_back(o->id);
  }
  for (uint64_t o : others) send_frame(o, frame);
}

void RelayRoom::welcome(uint64_t id, const std::vector<uint8_t>& body, uint64_t now_ms) {
  std::string text(body.begin(), body.end());
  std::vector<std::string> words = net_text::split(text);
  if (words.size() < 3 || words[0] != "HELLO" || words[2] != "ewt1") {
    refuse(id, "This game is a different version", now_ms);
    return;
  }
  if (hello_check_) {
    std::string why = hello_check_(words);
    if (!why.empty()) {
      refuse(id, why, now_ms);
      return;
    }
  }
  // With slots 0 and 2 taken, the newcomer gets 1.
  bool taken[MAX_PLAYERS] = {};
  for (auto& o : clients_) {
    if (o->slot >= 0 && o->slot < MAX_PLAYERS) taken[o->slot] = true;
  }
  int slot = -1;
  for (int s = 0; s < MAX_PLAYERS; ++s) {
    if (!taken[s]) {
      slot = s;
      break;
    }
  }
  if (slot < 0) {
    refuse(id, "The game is full", now_ms);
    return;
  }
  find(id)->slot = slot;
  send_notice(id, strf("WELCOME %d", slot));
  const std::string name = words.size() >= 4 ? words[3] : "Player";
  notice_others(id, strf("JOIN %d %s", slot, name.c_str()));
}

bool RelayRoom::send_frame(uint64_t id, const std::vector<uint8_t>& frame) {
  Client* c = find(id);
  if (!c) return false;
  // Exactly MAX_QUEUED bytes are still allowed. The time passed to drop() is 0 because only a
  // lingering drop uses it.
  if (c->stream->queued() + frame.size() > MAX_QUEUED) {
    drop(id, false, 0);
    return false;
  }
  c->stream->write(frame.data(), frame.size());
  return true;
}

bool RelayRoom::send_body(uint64_t id, const uint8_t* body, size_t size) {
  std::vector<uint8_t> frame;
  frame.reserve(size + 4);
  FrameReader::frame(body, size, frame);
  return send_frame(id, frame);
}

void RelayRoom::send_notice(uint64_t id, const std::string& text) {
  std::vector<uint8_t> body;
  body.reserve(text.size() + 1);
  body.push_back(NOTICE);
  body.insert(body.end(), text.begin(), text.end());
  send_body(id, body.data(), body.size());
}

void RelayRoom::notice_others(uint64_t except, const std::string& text) {
  std::vector<uint64_t> others;
  for (auto& o : clients_) {
    if (o->id != except && o->slot >= 0) others.push_back(o->id);
  }
  for (uint64_t o : others) send_notice(o, text);
}

void RelayRoom::refuse(uint64_t id, const std::string& text, uint64_t now_ms) {
  // The notice must be queued before drop() shuts the sending side. If queuing it already dropped
  // the client, drop() finds nothing and returns.
  send_notice(id, "ERR " + text);
  drop(id, true, now_ms);
}

void RelayRoom::drop(uint64_t id, bool linger, uint64_t now_ms) {
  auto it = std::find_if(clients_.begin(), clients_.end(), [id](const auto& c) { return c->id == id; });
  if (it == clients_.end()) return;
  // The client leaves the list before any LEAVE goes out. That notice may overflow another queue
  // and re-enter drop(); each nested call has one client fewer, so the recursion ends.
  std::unique_ptr<Client> c = std::move(*it);
  clients_.erase(it);
  int slot = c->slot;
  if (linger && c->stream->state() != ByteStream::State::CLOSED) {
    if (lingering_.size() >= MAX_LINGERING) {
      // Entries are appended, so the front one has lingered longest.
      lingering_.front().stream->close();
      lingering_.erase(lingering_.begin());
    }
    c->stream->shutdown_write();
    lingering_.push_back({std::move(c->stream), now_ms, false});
  } else {
    c->stream->close();
  }
  // Ids start at 1, so 0 excludes nobody.
  if (slot >= 0) notice_others(0, strf("LEAVE %d", slot));
}

void RelayRoom::poll_lingering(uint64_t now_ms) {
  std::vector<uint8_t> junk;
  for (size_t i = 0; i < lingering_.size();) {
    Lingering& l = lingering_[i];
    bool done = l.stream->poll() == ByteStream::State::CLOSED;
    if (!done) {
      junk.clear();
      done = l.stream->read(junk, READ_BUDGET).closed;
    }
    if (done || (now_ms >= l.since_ms && now_ms - l.since_ms >= LINGER_MS)) {
      l.stream->close();
      // Erasing moves the next entry to index i, so i advances only when nothing was erased.
      lingering_.erase(lingering_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void RelayRoom::clear() {
  for (auto& c : clients_) c->stream->close();
  clients_.clear();
  for (auto& l : lingering_) l.stream->close();
  lingering_.clear();
}

std::vector<int> RelayRoom::slots() const {
  std::vector<int> out;
  for (auto& c : clients_) {
    if (c->slot >= 0) out.push_back(c->slot);
  }
  return out;
}

size_t RelayRoom::queued_to(int slot) const {
  for (auto& c : clients_) {
    if (c->slot == slot) return c->stream->queued();
  }
  return 0;
}

}  // namespace ewt

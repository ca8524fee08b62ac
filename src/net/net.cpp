/*
 * Connects to a relay and turns its byte stream into lobby, chat, voice and match messages.
 * Hosting and joining both begin with leave() and begin() and then open a stream; a LAN host also
 * runs the relay itself. poll() drives the connection: bytes enter reader_, whole frames go to
 * handle_body(), and what they mean goes out as signals. Signal handlers may leave or join again,
 * so gen_, raised by leave() and begin(), is compared afterwards to learn whether the connection
 * is still the same one. Slot 0 acts as host, and the others take over its lobby list.
 */
#include "net/net.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "core/binary_codec.h"
#include "core/console.h"
#include "core/format.h"
#include "net/net_text.h"
#include "platform/app.h"
#include "platform/tcp_stream.h"
#include "sim/net_slot.h"
#include "sim/setup_choices.h"

namespace ewt {

namespace {

// A key that, when present, must hold the given type; a mistyped one drops
// the whole message (a missing one takes its default).
bool typed_or_missing(const Value& msg, const char* key, Value::Type type) {
  const Value* v = msg.dict().find(key);
  return v == nullptr || v->type() == type;
}

NetPeer peer_from(const Value& v) {
  NetPeer p;
  p.name = net_text::clean_name(v.get_string("name", "Player"));
  p.faction = v.get_string("faction", "human");
  // A faction this game does not know would make every start fail: read it as the default.
  if (p.faction != "human" && p.faction != "goblin") p.faction = "human";
  p.ready = v.get_bool("ready", false);
  p.build = v.get_int("build", 1);
  return p;
}

}  // namespace

Value NetPeer::to_value() const {
  Value v;
  v.set("name", Value(name));
  v.set("faction", Value(faction));
  v.set("ready", Value(ready));
  v.set("build", Value(build));
  return v;
}

Net::Net() : Net(Options()) {}

// Writing to a socket the other end has closed raises SIGPIPE, which by default ends the process
// on POSIX systems.
Net::Net(Options options) : options_(std::move(options)) { ignore_sigpipe(); }

Net::~Net() {
  leave();
  stop_finding();
}

bool Net::web() {
#ifdef EWT_WEB_BUILD
  return true;
#else
  // It is enough that the variable exists; an empty value counts too.
  return std::getenv("EWT_WS") != nullptr;
#endif
}

// An injected clock comes first, then the app's, then a steady clock. Time must not run backwards,
// since a pong that seems to answer a later ping is dropped.
uint64_t Net::clock_now() const {
  if (options_.clock_ms) return options_.clock_ms();
  if (has_app()) return app().ticks_ms();
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// --- connecting ---

void Net::begin(const std::string& room_code, const std::string& player_name) {
  my_name = net_text::blank(player_name) ? std::string("Player") : player_name;
  room = net_text::room_code(room_code);
  ++gen_;
  reader_.clear();
  connected_ = false;
  tls_started_ = false;
  tls_host_.clear();
  ping_t_ = 0.0;
}

void Net::connect_tcp(const std::string& host, int port) {
  kind_ = tls_host_.empty() ? Kind::TCP : Kind::TLS;
  host_text_ = host;
  std::string why;
  stream_ = TcpStream::connect(host, port, why);
  if (!stream_) {
    Console::line("net", "cannot reach %s:%d: %s", host.c_str(), port, why.c_str());
    fail(strf("Could not reach %s", host.c_str()));
    return;
  }
  // A stream at this point may still be connecting; poll_connection() sees it through and counts
  // this allowance down.
  connecting_t_ = CONNECT_ALLOWANCE;
  Console::line("net", "connecting to %s:%d, room %s", host.c_str(), port, room.c_str());
}

void Net::open_websocket(const std::string& url) {
  kind_ = Kind::WEBSOCKET;
  // leave() has already emptied stream_, so without an opener it stays null and the attempt fails
  // below.
  if (options_.open_websocket) stream_ = options_.open_websocket(url);
  if (!stream_) {
    fail("Could not reach the server");
    return;
  }
  connecting_t_ = WS_ALLOWANCE;
  Console::line("net", "connecting to %s, room %s", url.c_str(), room.c_str());
}

bool Net::host_lan(const std::string& player_name) {
  leave();
  relay_ = std::make_unique<NetRelay>();
  if (!relay_->start(options_.lan_port, options_.relay_address)) {
    Console::line("net", "cannot listen on port %d: %s", options_.lan_port, relay_->error().c_str());
    relay_.reset();
    failed.emit(strf("Could not open port %d on this device", options_.lan_port == 0 ? LAN_PORT : options_.lan_port));
    return false;
  }
  if (!options_.beacon_address.empty()) {
    std::string why;
    // Hosting goes on without a beacon: the game is then not announced, but can still be joined by
    // address.
    if (!beacon_.open(true, why)) Console::line("net", "no LAN beacon: %s", why.c_str());
  }
  beacon_t_ = 0.0;
  begin("LAN", player_name);
  // The host is an ordinary client of its own relay, so it takes the same path as the guests. The
  // port is asked of the relay because the one in the options may be 0.
  connect_tcp("127.0.0.1", relay_->port());
  return true;
}

void Net::join_lan(const std::string& ip, const std::string& player_name) {
  leave();
  begin("LAN", player_name);
  connect_tcp(net_text::trim(ip), options_.lan_port);
}

void Net::join_room(const std::string& server, const std::string& code, const std::string& player_name) {
  leave();
  begin(code, player_name);
  if (web()) {
    // In web mode the server argument is not used: the variable wins over the configured address.
    const char* url = std::getenv("EWT_WS_URL");
    open_websocket(url != nullptr ? std::string(url) : options_.web_server);
    return;
  }
  std::string text = net_text::trim(server);
  if (text.empty()) text = options_.default_server;
  ServerAddress a = ServerAddress::parse(text);
  if (a.kind == ServerAddress::Kind::WEBSOCKET) {
    open_websocket(a.url);
    return;
  }
  if (!a.ok) {
    fail(strf("Could not reach %s", a.host.empty() ? text.c_str() : a.host.c_str()));
    return;
  }
  if (a.kind == ServerAddress::Kind::TLS) tls_host_ = a.host;
  connect_tcp(a.host, a.port);
}

// Drops all that belongs to one connection and emits nothing, also when none is open. Raising gen_
// tells callers further up the stack that their connection is gone. The player's name and faction
// and the computer player settings stay for the next one.
void Net::leave() {
  ++gen_;
  if (stream_) {
    stream_->close();
    stream_.reset();
  }
  reader_.clear();
  connected_ = false;
  tls_started_ = false;
  if (relay_) {
    relay_->stop();
    relay_.reset();
  }
  beacon_.close();
  my_slot = -1;
  peers.clear();
  early.clear();
  ping.clear();
  chat_log.clear();
  muted.clear();
  my_ready = false;
}

void Net::fail(const std::string& reason) {
  Console::line("net", "connection ended: %s", reason.c_str());
  // Leaving comes before the signal, so a handler can start a new connection at once without
  // having it torn down here. Callers must return without touching stream_.
  leave();
  failed.emit(reason);
}

// --- polling ---

void Net::frame(double dt) { poll(dt, clock_now()); }

void Net::poll(double dt, uint64_t now_ms) {
  // Stored first, because pongs handled during this poll are measured against it.
  now_ms_ = now_ms;
  poll_lan(dt, now_ms);
  if (stream_) poll_connection(dt, now_ms);
  // Tested only now, since a failure in poll_connection() resets relay_ through leave().
  if (relay_) relay_->poll(now_ms);
}

void Net::poll_lan(double dt, uint64_t now_ms) {
  if (finder_.running()) finder_.poll(now_ms, found);
  // The beacon waits until the relay has given this machine slot 0; beacon_t_ starts at 0, so the
  // first one then goes out at once.
  if (beacon_.is_open() && my_slot == 0) {
    beacon_t_ -= dt;
    if (beacon_t_ <= 0.0) {
      beacon_t_ = BEACON_EVERY;
      std::string text = LanFinder::beacon_text(my_name, LAN_PORT);
      beacon_.send_to(options_.beacon_address, options_.find_port, reinterpret_cast<const uint8_t*>(text.data()),
                      text.size());
    }
  }
}

std::string Net::closed_reason() const {
  if (connected_) return "Connection lost";
  // The TCP connection stood but the secure layer never opened, which often means a rejected
  // certificate.
  if (kind_ == Kind::TLS && tls_started_) return "Secure connection failed (certificate?)";
  return "Could not connect";
}

void Net::poll_connection(double dt, uint64_t now_ms) {
  const uint64_t gen = gen_;
  ByteStream::State st = stream_->poll();
  if (kind_ == Kind::TLS && !tls_started_ && st == ByteStream::State::OPEN) {
    // The TCP connection is made: the secure layer goes on top of it.
    tls_started_ = true;
    std::unique_ptr<ByteStream> tls;
    // The move leaves stream_ null; if no secure stream comes back, fail() finds nothing left to
    // close.
    if (options_.start_tls) tls = options_.start_tls(std::move(stream_), tls_host_);
    if (!tls) {
      fail("Secure connection failed");
      return;
    }
    stream_ = std::move(tls);
    // Polled again so that the checks below see the state of the secure layer, not that of the TCP
    // connection under it.
    st = stream_->poll();
  }
  if (st == ByteStream::State::CONNECTING || st == ByteStream::State::HANDSHAKING) {
    // One allowance covers the TCP connection and the secure handshake together; it is not
    // refilled between them.
    connecting_t_ -= dt;
    if (connecting_t_ <= 0.0) {
      bool tcp_wait = kind_ == Kind::TCP || (kind_ == Kind::TLS && st == ByteStream::State::CONNECTING);
      fail(tcp_wait ? "No answer from the host or server" : "No answer from the server");
    }
    return;
  }
  if (st == ByteStream::State::CLOSED) {
    // A transport that found the close while polling may still hold what
    // came before it: that is handled first.
    if (connected_) {
      stream_->read(reader_.input(), READ_BUDGET);
      // When a handler left or a bad frame already ended the connection, a second fail() would
      // tear down whatever replaced it.
      if (!handle_frames(gen) || gen != gen_) return;
    }
    fail(closed_reason());
    return;
  }
  // Ping step: HELLO must have gone out (on an earlier frame).
  ping_t_ -= dt;
  if (connected_ && ping_t_ <= 0.0) {
    ping_t_ = PING_EVERY;
    // The time is this machine's own and comes back unchanged in the pong, so the two clocks need
    // not agree.
    send(Value::dict_of({{"k", "ping"}, {"t", Value(static_cast<int64_t>(now_ms))}}));
  }
  if (!connected_) {
    connected_ = true;
    // Small frames go out at once instead of being held back to fill larger packets.
    if (kind_ != Kind::WEBSOCKET || !web()) stream_->set_no_delay(true);
    std::string version = options_.game_version ? options_.game_version() : std::string(EWT_VERSION);
    if (version.empty()) version = "1.0";
    // HELLO is the first frame on a connection, and is plain text rather than an encoded value.
    // Pings start on a later poll, as connected_ was still false above.
    send_raw(net_text::hello_line(room, my_name, version));
  }
  if (!stream_ || gen != gen_) return;
  ByteStream::ReadResult r = stream_->read(reader_.input(), READ_BUDGET);
  if (!handle_frames(gen)) return;
  // A close found with the data is reported only after that data was handled.
  if (r.closed && gen == gen_) fail(closed_reason());
}

// Handles bytes as if the stream had delivered them. Without a stream, replies are silently
// dropped by send().
void Net::feed(const uint8_t* data, size_t size, uint64_t now_ms) {
  now_ms_ = now_ms;
  reader_.append(data, size);
  handle_frames(gen_);
}

// Handles each complete frame; a partial one stays in reader_ for the next call. False means the
// connection known as gen has ended, and the caller must not go on with it.
bool Net::handle_frames(uint64_t gen) {
  std::vector<uint8_t> body;
  for (;;) {
    FrameReader::Result fr = reader_.next(body);
    if (fr == FrameReader::Result::NEED_MORE) return true;
    if (fr == FrameReader::Result::TOO_LONG) {
      Console::line("net", "a frame above %zu bytes was announced", MAX_FRAME);
      fail("Connection lost");
      return false;
    }
    handle_body(body);
    if (gen != gen_) return false;  // a handler left (and maybe joined again)
  }
}

void Net::handle_body(const std::vector<uint8_t>& body) {
  if (body.empty()) return;
  // The first byte marks a text notice from the relay or else gives the sender's slot, so the
  // notice is tested before the range check.
  if (body[0] == RelayRoom::NOTICE) {
    handle_notice(std::string(body.begin() + 1, body.end()));
    return;
  }
  int from = body[0];
  if (from >= MAX_PEERS) return;
  Value msg;
  std::string why;
  if (!BinaryCodec::decode(body.data() + 1, body.size() - 1, msg, why) || !msg.is_dict()) return;
  handle_message(from, msg);
}

void Net::handle_notice(const std::string& text) {
  const uint64_t gen = gen_;
  std::vector<std::string> words = net_text::split(text);
  const std::string& what = words[0];
  if (what == "WELCOME") {
    int slot = words.size() >= 2 ? net_text::parse_slot(words[1]) : -1;
    if (slot < 0) return;
    // Set before joined is emitted, so that handlers already see their slot; send_lobby() then
    // introduces this player to the room.
    my_slot = slot;
    Console::line("net", "joined room %s as slot %d", room.c_str(), slot);
    joined.emit(slot);
    if (gen != gen_) return;
    send_lobby();
  } else if (what == "LEAVE") {
    int slot = words.size() >= 2 ? net_text::parse_slot(words[1]) : -1;
    if (slot < 0) return;
    // Emitted while the peer is still listed, because handlers such as Lockstep::on_left() look up
    // the name.
    left.emit(slot);
    if (gen != gen_) return;
    peers.erase(slot);
    muted.erase(slot);  // the slot goes to the next newcomer
    ping.erase(slot);
    lobby_changed.emit();
    if (gen != gen_) return;
    if (is_host()) send_lobby_state();
  } else if (what == "ERR") {
    std::string reason;
    // Joins the words after ERR again: "ERR room is full" becomes "room is full".
    for (size_t i = 1; i < words.size(); ++i) {
      if (i > 1) reason += ' ';
      reason += words[i];
    }
    // What the relay says reaches the screen and the update check cleaned:
    // UPDATE counts only with a real version word, else it is a plain ERR.
    reason = net_text::clean_reason(reason);
    if (words.size() >= 3 && words[1] == "UPDATE" && net_text::is_version(words[2])) {
      const std::string& version = words[2];
      if (options_.min_online) options_.min_online(version);
      reason = strf("Please update the game: online rooms need version %s or newer.", version.c_str());
    }
    fail(reason);
  }
  // "JOIN" and anything else: ignored (a newcomer's lobby message follows).
}

void Net::handle_message(int from, const Value& msg) {
  const uint64_t gen = gen_;
  const Value* kv = msg.dict().find("k");
  if (kv != nullptr && !kv->is_string()) return;
  const std::string k = kv ? kv->string_ref() : std::string();
  using T = Value::Type;
  if (k == "lobby") {
    if (!typed_or_missing(msg, "name", T::STRING) || !typed_or_missing(msg, "faction", T::STRING) ||
        !typed_or_missing(msg, "ready", T::BOOL) || !typed_or_missing(msg, "build", T::INT))
      return;
    NetPeer p = peer_from(msg);
    // The host counts as ready from the start, so all_ready() waits only for the guests.
    if (from == 0) p.ready = true;
    peers[from] = p;
    lobby_changed.emit();
    if (gen != gen_) return;
    if (is_host()) send_lobby_state();
  } else if (k == "lobby_state") {
    if (from != 0) return;
    if (!typed_or_missing(msg, "peers", T::DICT) || !typed_or_missing(msg, "ai", T::INT) ||
        !typed_or_missing(msg, "level", T::STRING))
      return;
    // Built apart and then swapped in whole, so players the host no longer lists disappear.
    // Entries with an invalid or repeated slot are skipped.
    std::map<int, NetPeer> next;
    for (const auto& [key, value] : msg.get_dict("peers").entries()) {
      int slot = net_text::parse_slot(key);
      if (slot < 0 || !value.is_dict() || next.count(slot)) continue;
      next[slot] = peer_from(value);
      if (next.size() >= static_cast<size_t>(MAX_PEERS)) break;
    }
    peers = std::move(next);
    // Clamped while still 64 bits wide: 4294967297 cut to 32 bits first would pass as 1, but here
    // becomes MAX_PEERS - 1.
    ai_count = static_cast<int>(std::clamp<int64_t>(msg.get_int("ai", 0), 0, MAX_PEERS - 1));
    ai_level = net_text::clean_name(msg.get_string("level", "medium"), "medium");
    lobby_changed.emit();
  } else if (k == "start") {
    if (from != 0) return;
    const Value* setup = msg.dict().find("setup");
    if (setup == nullptr || !setup->is_dict()) return;
    if (!typed_or_missing(*setup, "seed", T::INT) || !typed_or_missing(*setup, "level", T::STRING) ||
        !typed_or_missing(*setup, "slots", T::ARRAY) || !typed_or_missing(*setup, "size", T::STRING) ||
        !typed_or_missing(*setup, "map", T::INT) || !typed_or_missing(*setup, "bandits", T::STRING))
      return;
    // One malformed slot drops the whole start; skipping it would shift the entries after it, and
    // a player's clan follows from the position.
    for (const Value& s : setup->get_array("slots")) {
      if (!s.is_dict()) return;
    }
    Value copy = *setup;  // a handler may leave, which must not pull the set-up away
    started.emit(copy);
  } else if (k == "ping") {
    if (!typed_or_missing(msg, "t", T::INT)) return;
    send(Value::dict_of({{"k", "pong"}, {"t", Value(msg.get_int("t", 0))}, {"to", Value(from)}}));
  } else if (k == "pong") {
    const Value* t = msg.dict().find("t");
    if (t == nullptr || !t->is_int() || !typed_or_missing(msg, "to", T::INT)) return;
    int64_t sent = t->as_int();
    // Such a time cannot come from a ping sent here, and without it the difference is never
    // negative: sent at 1000 and answered at 1045 gives 45 ms.
    if (sent < 0 || static_cast<uint64_t>(sent) > now_ms_) return;
    // Pongs may also reach players who did not ask, so each names the slot it answers.
    if (my_slot < 0 || msg.get_int("to", -1) != my_slot) return;
    ping[from] = static_cast<int64_t>(now_ms_) - sent;
  } else if (k == "chat") {
    // Muted chat is dropped on arrival, so unmuting does not bring it back.
    if (!typed_or_missing(msg, "t", T::STRING) || muted.count(from)) return;
    add_chat(from, msg.get_string("t", ""));
  } else if (k == "v") {
    const Value* p = msg.dict().find("p");
    if (p == nullptr || !p->is_bytes() || muted.count(from)) return;
    Bytes packet = p->bytes();
    voice.emit(from, packet);
  } else {
    // Kinds not handled above, such as the lockstep's turn, hash and resync, go on to the message
    // signal, as does a message without "k".
    Value copy = msg;
    message.emit(from, copy);
  }
}

// --- messages ---

void Net::send_raw(const std::string& text) {
  if (!stream_) return;
  std::vector<uint8_t> frame;
  frame.reserve(text.size() + 4);
  FrameReader::frame(reinterpret_cast<const uint8_t*>(text.data()), text.size(), frame);
  stream_->write(frame.data(), frame.size());
}

// Does nothing until the connection is open and HELLO is due, so callers need not check first.
void Net::send(const Value& data) {
  if (!stream_ || !connected_) return;
  std::vector<uint8_t> frame = FrameReader::frame(BinaryCodec::encode(data));
  stream_->write(frame.data(), frame.size());
}

void Net::send_lobby() {
  if (my_slot >= 0) {
    // The host's list for the others is built from peers, so its own entry must be there before
    // send_lobby_state().
    NetPeer& me = peers[my_slot];
    me.name = my_name;
    me.faction = my_faction;
    me.ready = my_ready || is_host();
    me.build = GAME_BUILD;
  }
  const uint64_t gen = gen_;
  send(Value::dict_of({{"k", "lobby"},
                       {"name", Value(my_name)},
                       {"faction", Value(my_faction)},
                       {"ready", Value(my_ready)},
                       {"build", Value(GAME_BUILD)}}));
  lobby_changed.emit();
  if (gen != gen_) return;
  if (is_host()) send_lobby_state();
}

void Net::send_lobby_state() {
  Value list{Dict()};
  // Dict keys are text, so slot 2 is written as "2" and read back with parse_slot().
  for (const auto& [slot, p] : peers) list.set(std::to_string(slot), p.to_value());
  send(Value::dict_of({{"k", "lobby_state"}, {"peers", list}, {"ai", Value(ai_count)}, {"level", Value(ai_level)}}));
}

bool Net::same_build() const {
  // Also true while peers is empty, and all_ready() inherits that.
  return std::all_of(peers.begin(), peers.end(), [](const auto& e) { return e.second.build == GAME_BUILD; });
}

bool Net::all_ready() const {
  return same_build() && std::all_of(peers.begin(), peers.end(), [](const auto& e) { return e.second.ready; });
}

int64_t Net::worst_ping() const {
  int64_t worst = 0;
  for (const auto& [slot, ms] : ping) {
    // Times from slots that are not in the lobby are left out; with none to count the result is 0.
    if (peers.count(slot)) worst = std::max(worst, ms);
  }
  return worst;
}

// The host makes the choices once and sends them, so all machines start from the same set-up.
// Players come first in slot order, then computers: peers 0 and 2 with one computer give entries
// 0, 1 and 2, and Lockstep::setup() numbers clans by position, so peer 2 plays clan 1.
void Net::start_match(int64_t seed_value, const std::string& enemy_ai_faction) {
  if (!is_host()) return;
  Value slots{Array()};
  for (const auto& [slot, p] : peers) slots.push(NetSlot{slot, p.name, p.faction, true}.to_value());
  int room_left = MAX_PEERS - static_cast<int>(peers.size());
  // std::clamp needs an upper bound no lower than the lower one, hence the max with 0 when the
  // room is full.
  int computers = std::clamp(ai_count, 0, std::max(room_left, 0));
  for (int i = 0; i < computers; ++i) {
    std::string faction = enemy_ai_faction;
    if (faction == "mixed") faction = i % 2 == 0 ? "goblin" : "human";
    slots.push(NetSlot{-1, "AI", faction, false}.to_value());
  }
  int clans = static_cast<int>(slots.size());
  std::string size = options_.map_for ? options_.map_for(clans) : SetupChoices::map_for(clans);
  int64_t map = options_.next_map ? options_.next_map(size) : 0;
  std::string bandits = options_.bandits ? options_.bandits() : std::string("medium");
  Value setup = Value::dict_of({{"seed", Value(seed_value)},
                                {"level", Value(ai_level)},
                                {"slots", slots},
                                {"size", Value(size)},
                                {"map", Value(map)},
                                {"bandits", Value(bandits)}});
  // Sent before the local signal, since a handler that leaves would make send() drop it.
  send(Value::dict_of({{"k", "start"}, {"setup", setup}}));
  started.emit(setup);
}

void Net::add_chat(int from, const std::string& text) {
  std::string t = net_text::clean_chat(text);
  if (t.empty()) return;
  // The name is stored with the line, so it still shows after the player has left.
  chat_log.push_back({from, name_of(from), t});
  if (chat_log.size() > CHAT_LOG) chat_log.erase(chat_log.begin());
  chat.emit(from, t);
}

void Net::say(const std::string& text) {
  std::string t = net_text::clean_chat(text);
  if (t.empty() || !stream_) return;
  send(Value::dict_of({{"k", "chat"}, {"t", Value(t)}}));
  add_chat(my_slot, t);
}

std::string Net::name_of(int slot) const {
  auto it = peers.find(slot);
  if (it != peers.end()) return it->second.name;
  // Slots count from 0 and the shown numbers from 1: slot 2 without an entry is "Player 3".
  return strf("Player %d", slot + 1);
}

void Net::toggle_mute(int slot) {
  // erase() gives the number removed, so a slot that was muted is not put straight back.
  if (!muted.erase(slot)) muted.insert(slot);
  lobby_changed.emit();
}

bool Net::park_early(int slot, Value msg) {
  // A full list refuses the new message and keeps the older ones.
  if (early.size() >= MAX_EARLY) return false;
  early.emplace_back(slot, std::move(msg));
  return true;
}

// --- LAN ---

void Net::start_finding() {
  stop_finding();
  found.clear();
  finder_.start(options_.find_port);
}

void Net::stop_finding() { finder_.stop(); }

std::string Net::pick_lan_address(const std::vector<std::string>& addresses) {
  for (const std::string& a : addresses) {
    // The first match in the given order wins, whichever prefix it has; "?" stands for no match.
    if (a.rfind("192.168.", 0) == 0 || a.rfind("10.", 0) == 0 || a.rfind("172.", 0) == 0) return a;
  }
  return "?";
}

std::string Net::lan_address() { return pick_lan_address(local_ipv4_addresses()); }

}  // namespace ewt

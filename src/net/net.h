#pragma once
// Net: the network client, a shared service that lives for the whole run.
// Every network game is a star through a relay: this machine opens one
// connection, says HELLO with a room code, is given a slot 0..7 (slot 0 is
// the host) and from then on each message it sends is copied by the relay to
// every other player, prefixed with the sender's slot.
//
// It drives the transport, frames and unframes messages, reads the relay's
// notices, keeps the lobby, measures ping, carries chat and voice packets,
// hands the host's set-up to the screens and the lockstep messages to
// Lockstep, and reports every failure as one readable reason (after leaving).
// On a LAN host it also owns the relay (NetRelay) and the beacon, and on any
// machine the finder of LAN games.
//
// Everything runs on the main thread inside poll(dt, now_ms), once per drawn
// frame (frame() calls it with the App's unscaled clock; tests call it with
// their own). Signal handlers may leave or even join again inside the poll:
// a connection generation counter stops the poll from touching the old
// connection after a handler ran.
//
// Transports: plain TCP is built in. TLS and WebSocket come in through
// Options (start_tls wraps the connected TCP stream; open_websocket opens a
// stream that presents each message as one frame, see byte_stream.h).
//
// Bounds on what peers control: frames above MAX_FRAME end the connection
// ("Connection lost"); notice slot numbers must be whole words 0..7; pongs
// count only with 0 <= t <= now; `early` holds at most MAX_EARLY entries;
// at most READ_BUDGET bytes are read per frame; names and chat lines are made
// valid UTF-8, cleaned and cut by characters.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/signal.h"
#include "core/value.h"
#include "net/frame_reader.h"
#include "net/lan_finder.h"
#include "net/net_relay.h"
#include "net/server_address.h"
#include "platform/byte_stream.h"
#include "platform/service.h"
#include "platform/udp_socket.h"

#ifndef EWT_DEFAULT_SERVER
#define EWT_DEFAULT_SERVER "relay.invalid:443"
#endif
#ifndef EWT_WEB_SERVER
#define EWT_WEB_SERVER "wss://relay.invalid/ws"
#endif

namespace ewt {

// One player of the lobby, by relay slot.
struct NetPeer {
  std::string name = "Player";
  std::string faction = "human";
  bool ready = false;
  int64_t build = 1;

  Value to_value() const;
};

struct ChatLine {
  int from = -1;
  std::string name;
  std::string text;
};

class Net : public Service {
 public:
  static constexpr const char* VERSION = "ewt1";
  static constexpr int GAME_BUILD = 2;
  static constexpr int LAN_PORT = 47777;
  static constexpr int SERVER_PORT = 47777;
  static constexpr int FIND_PORT = 47779;
  static constexpr int TLS_PORT = 443;
  static constexpr size_t CHAT_MAX = 120;
  static constexpr size_t CHAT_LOG = 40;
  static constexpr int MAX_PEERS = 8;
  static constexpr size_t MAX_FRAME = size_t{8} << 20;
  static constexpr size_t READ_BUDGET = MAX_FRAME + 4;
  static constexpr size_t MAX_EARLY = 4096;
  static constexpr double CONNECT_ALLOWANCE = 8.0;
  static constexpr double WS_ALLOWANCE = 10.0;
  static constexpr double PING_EVERY = 2.0;
  static constexpr double BEACON_EVERY = 1.0;

  using TlsStarter = std::function<std::unique_ptr<ByteStream>(std::unique_ptr<ByteStream> tcp,
                                                               const std::string& host)>;
  using WebSocketOpener = std::function<std::unique_ptr<ByteStream>(const std::string& url)>;

  struct Options {
    // frame()'s clock in ms; empty: the App's unscaled clock.
    std::function<uint64_t()> clock_ms;
    // The game's version sent in HELLO (Updates' `mine`); empty: the build's.
    std::function<std::string()> game_version;
    // The relay wants a newer game: set Updates' `min_online` and emit its
    // `changed`.
    std::function<void(const std::string& version)> min_online;
    // The session's map choice for a match of that many clans, its next map
    // index of a size, and its bandit level. Empty: the automatic size,
    // map 0, "medium".
    std::function<std::string(int clans)> map_for;
    std::function<int64_t(const std::string& size)> next_map;
    std::function<std::string()> bandits;
    TlsStarter start_tls;
    WebSocketOpener open_websocket;
    // Where the LAN relay listens and joiners connect (tests use a free
    // loopback port), where the beacon goes ("" sends none) and which port
    // the finder binds.
    int lan_port = LAN_PORT;
    std::string relay_address = "0.0.0.0";
    std::string beacon_address = "255.255.255.255";
    int find_port = FIND_PORT;
    std::string default_server = EWT_DEFAULT_SERVER;
    std::string web_server = EWT_WEB_SERVER;
  };

  Net();
  explicit Net(Options options);
  ~Net() override;

  // --- state (read by the menus, the chat box, the HUD and Lockstep) ---
  int my_slot = -1;
  std::string my_name = "Player";
  std::string my_faction = "human";
  std::string room;
  std::map<int, NetPeer> peers;
  int ai_count = 0;
  std::string ai_level = "medium";
  LanHosts found;
  std::map<int, int64_t> ping;
  bool my_ready = false;
  std::vector<std::pair<int, Value>> early;  // filled by Lockstep (park_early)
  std::vector<ChatLine> chat_log;
  std::set<int> muted;

  // --- signals ---
  Signal<int> joined;
  Signal<> lobby_changed;
  Signal<const Value&> started;
  Signal<int, const Value&> message;
  Signal<int> left;
  Signal<const std::string&> failed;
  Signal<int, const std::string&> chat;
  Signal<int, const Bytes&> voice;

  // --- connecting ---
  bool host_lan(const std::string& player_name);
  void join_lan(const std::string& ip, const std::string& player_name);
  void join_room(const std::string& server, const std::string& code, const std::string& player_name);
  void leave();

  // --- messages ---
  void send(const Value& data);
  void send_lobby();
  void send_lobby_state();
  bool all_ready() const;
  bool same_build() const;
  int64_t worst_ping() const;
  void start_match(int64_t seed_value, const std::string& enemy_ai_faction);
  void say(const std::string& text);
  std::string name_of(int slot) const;
  void toggle_mute(int slot);
  // Parks a lockstep message of a later epoch; false (dropped) when full.
  bool park_early(int slot, Value msg);

  bool active() const { return stream_ != nullptr; }
  bool connected() const { return connected_; }  // HELLO sent
  bool is_host() const { return my_slot == 0; }
  // The room relay used when the server setting is blank.
  const std::string& default_server() const { return options_.default_server; }
  static bool web();

  // --- LAN ---
  void start_finding();
  void stop_finding();
  bool finding() const { return finder_.running(); }
  static std::string lan_address();
  // The first address beginning "192.168.", "10." or "172.", else "?".
  static std::string pick_lan_address(const std::vector<std::string>& addresses);
  const NetRelay* relay() const { return relay_.get(); }
  bool beaconing() const { return beacon_.is_open(); }

  // --- polling ---
  void poll(double dt, uint64_t now_ms);
  void frame(double dt) override;
  // Hands bytes to the frame reader as if the connection had delivered them
  // (the fuzz target and tests of the frame handler).
  void feed(const uint8_t* data, size_t size, uint64_t now_ms);

 private:
  enum class Kind { TCP, TLS, WEBSOCKET };

  void begin(const std::string& room_code, const std::string& player_name);
  void connect_tcp(const std::string& host, int port);
  void open_websocket(const std::string& url);
  void fail(const std::string& reason);
  void poll_lan(double dt, uint64_t now_ms);
  void poll_connection(double dt, uint64_t now_ms);
  std::string closed_reason() const;
  void send_raw(const std::string& text);
  // Runs the frame handler over whole frames; false when the connection it
  // belongs to is gone (a handler left) or the stream must end.
  bool handle_frames(uint64_t gen);
  void handle_body(const std::vector<uint8_t>& body);
  void handle_notice(const std::string& text);
  void handle_message(int from, const Value& msg);
  void add_chat(int from, const std::string& text);
  uint64_t clock_now() const;

  Options options_;
  std::unique_ptr<ByteStream> stream_;
  FrameReader reader_{MAX_FRAME};
  Kind kind_ = Kind::TCP;
  std::string tls_host_;
  std::string host_text_;
  bool tls_started_ = false;
  double connecting_t_ = 0.0;
  bool connected_ = false;
  double ping_t_ = 0.0;
  uint64_t gen_ = 0;
  uint64_t now_ms_ = 0;
  std::unique_ptr<NetRelay> relay_;
  UdpSocket beacon_;
  double beacon_t_ = 0.0;
  LanFinder finder_;
};

}  // namespace ewt

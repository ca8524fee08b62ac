#pragma once
// RelayRoom: the players of one room and the copying between them, the part
// of a relay that does not care how connections arrive. The LAN relay feeds
// it from its listener; an online relay keeps one per room code.
//
// Every poll, for each client (going through a copy of the list, so a drop
// frees its slot for a newcomer in the same poll): its stream is polled, up
// to READ_BUDGET waiting bytes are read, and every whole frame is handled.
// The first body must be the HELLO line; it is answered with "WELCOME s"
// (the lowest free slot), and the other slot holders hear "JOIN s name".
// Every later body is copied, prefixed with the sender's slot byte, to every
// other slot holder, in the order received (one FIFO queue per client).
//
// Limits on what connections may cost:
//   - a body above MAX_BODY drops its sender;
//   - at most MAX_WAITING clients without a slot: a newcomer beyond that
//     drops the oldest of them; one that sends no whole first body within
//     HELLO_WAIT_MS is dropped;
//   - a client whose queued output would pass MAX_QUEUED is dropped (it
//     stopped reading), and the others hear LEAVE.
// A client refused with an "ERR" notice is not cut off at once: what is
// queued is sent, then the sending side is shut, and the connection is
// closed on the peer's close or after LINGER_MS, so the notice is not lost
// to a reset.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/frame_reader.h"
#include "platform/byte_stream.h"

namespace ewt {

class RelayRoom {
 public:
  static constexpr int MAX_PLAYERS = 8;
  static constexpr size_t MAX_BODY = 4000000;
  static constexpr size_t MAX_WAITING = 16;
  static constexpr uint64_t HELLO_WAIT_MS = 10000;
  static constexpr size_t MAX_QUEUED = size_t{32} << 20;
  static constexpr uint64_t LINGER_MS = 2000;
  static constexpr size_t MAX_LINGERING = 32;
  static constexpr size_t READ_BUDGET = size_t{4} << 20;
  static constexpr uint8_t NOTICE = 255;

  // Extra checks on an accepted HELLO (its words split at single spaces):
  // the text of an "ERR" to refuse it with, or "" to let it in.
  using HelloCheck = std::function<std::string(const std::vector<std::string>& words)>;

  RelayRoom() = default;
  ~RelayRoom();
  RelayRoom(const RelayRoom&) = delete;
  RelayRoom& operator=(const RelayRoom&) = delete;

  void set_hello_check(HelloCheck check) { hello_check_ = std::move(check); }

  // A new connection, without a slot yet. `already_read` holds bytes taken
  // from it before (a relay with many rooms reads the HELLO to pick the
  // room); they are handled before anything read later.
  void add(std::unique_ptr<ByteStream> stream, uint64_t now_ms, const std::vector<uint8_t>& already_read = {});
  void poll(uint64_t now_ms);
  // Closes every connection at once.
  void clear();

  size_t client_count() const { return clients_.size(); }
  size_t lingering_count() const { return lingering_.size(); }
  // The slots held, in order of connection.
  std::vector<int> slots() const;
  // Bytes queued to the holder of a slot (0 when nobody holds it).
  size_t queued_to(int slot) const;

 private:
  struct Client {
    uint64_t id = 0;
    std::unique_ptr<ByteStream> stream;
    FrameReader reader{MAX_BODY};
    int slot = -1;
    uint64_t since_ms = 0;
  };
  struct Lingering {
    std::unique_ptr<ByteStream> stream;
    uint64_t since_ms = 0;
    bool shut = false;
  };

  Client* find(uint64_t id);
  void poll_client(uint64_t id, uint64_t now_ms);
  void handle(uint64_t id, std::vector<uint8_t>& body, uint64_t now_ms);
  void welcome(uint64_t id, const std::vector<uint8_t>& body, uint64_t now_ms);
  // Queues one body; false when that dropped the client (output cap).
  bool send_body(uint64_t id, const uint8_t* body, size_t size);
  bool send_frame(uint64_t id, const std::vector<uint8_t>& frame);
  void send_notice(uint64_t id, const std::string& text);
  void notice_others(uint64_t except, const std::string& text);
  void refuse(uint64_t id, const std::string& text, uint64_t now_ms);
  // Removes the client; tells the others when it held a slot. With
  // `linger`, its queued output still goes out before the close.
  void drop(uint64_t id, bool linger, uint64_t now_ms);
  void poll_lingering(uint64_t now_ms);

  std::vector<std::unique_ptr<Client>> clients_;
  std::vector<Lingering> lingering_;
  uint64_t next_id_ = 1;
  HelloCheck hello_check_;
};

}  // namespace ewt

/*
 * Plays a match in turns: local commands gather in pending_, go out for a turn DELAY ahead, and
 * meet the other players' lists in turns_, from which step() feeds the match's command queue.
 * step() tells its caller whether the simulation may advance by one tick, while network signals
 * fill turns_ and hashes_ between steps. On the host, differing fingerprints lead to a rebuild
 * under the next epoch. Once inert_ is set, ticks, commands and messages are ignored; leaving_
 * instead lets the match run on without waiting for anyone.
 */
#include "net/lockstep.h"

#include <cstdlib>

#include "core/binary_codec.h"
#include "core/console.h"
#include "core/format.h"
#include "sim/match.h"
#include "sim/save/save_game.h"

namespace ewt {

namespace {

bool debug_fingerprints() {
#ifndef NDEBUG
  return true;
#else
  return std::getenv("NET_DEBUG") != nullptr;
#endif
}

bool int_at(const Value& msg, const char* key, int64_t& out) {
  const Value* v = msg.dict().find(key);
  if (v == nullptr || !v->is_int()) return false;
  out = v->as_int();
  return true;
}

}  // namespace

Lockstep::Lockstep(LockstepLink& net, LockstepSession& session) : net_(net), session_(session) {}

Lockstep::~Lockstep() {
  // The signal handlers capture this, so their connections must go before the object does.
  stop_listening();
}

void Lockstep::stop_listening() { connections_.clear(); }

void Lockstep::setup(Match& match, const std::vector<NetSlot>& slots, int64_t start_epoch) {
  game_ = &match;
  epoch_ = start_epoch;
  const int me = net_.my_slot();
  // The position in slots is the clan number. Computer players are skipped but still use up a
  // number: with human, computer, human the clans awaited are 0 and 2.
  for (size_t i = 0; i < slots.size(); ++i) {
    const NetSlot& s = slots[i];
    if (!s.human) continue;
    const int clan = static_cast<int>(i);
    const int slot = static_cast<int>(s.peer);
    humans_[clan] = slot;
    if (slot == me && me >= 0) my_clan_ = clan;
    // A player who left during this network game, or who is not in the
    // room, is handed over at the first turn without a list from them.
    if (slot != me && (session_.departed().count(slot) > 0 || !net_.has_peer(slot))) gone_.insert(slot);
  }
  // The first lists sent are for turn DELAY, so turns 0 to 2 get empty ones here. Without them
  // step() would wait at turn 0 for lists that nobody sends.
  for (int t = 0; t < DELAY; ++t) {
    for (const auto& [clan, slot] : humans_) turns_[t][clan] = Array();
  }
  connections_.push_back(net_.message_signal().connect([this](int slot, const Value& msg) { on_message(slot, msg); }));
  connections_.push_back(net_.left_signal().connect([this](int slot) { on_left(slot); }));
  connections_.push_back(net_.failed_signal().connect([this](const std::string&) { host_gone(); }));
  // Messages parked for this epoch are taken now; later ones stay parked.
  std::vector<std::pair<int, Value>> parked = std::move(net_.early());
  // The list is emptied before the loop because messages of later epochs are put back into it;
  // those of older epochs are dropped.
  net_.early().clear();
  for (auto& [slot, msg] : parked) {
    int64_t e = 0;
    if (!int_at(msg, "e", e) || e < epoch_) continue;
    if (e > epoch_) {
      net_.early().emplace_back(slot, std::move(msg));
    } else {
      on_message(slot, msg);
    }
  }
}

// Gives -1 for a watcher, and for a clan already handed over or cleared by host_gone(), which is
// how their later messages are dropped.
int Lockstep::clan_of_slot(int slot) const {
  for (const auto& [clan, s] : humans_) {
    if (s == slot) return clan;
  }
  return -1;
}

void Lockstep::local(const Value& cmd) {
  if (my_clan_ < 0 || inert_) return;  // a watcher commands nothing
  // Held until the next turn starts: a command given at tick 4 (turn 1) is sent at tick 6 (turn 2)
  // and applied in turn 5.
  pending_.push_back(cmd);
}

// Called for each stalled step. The toast appears once more than 1.0 of delta has piled up since
// the last tick that ran, then every 3.0; said_t_ falls only while stalled, so short stalls in a
// row do not repeat it.
void Lockstep::wait(double delta, int clan) {
  wait_t_ += delta;
  said_t_ -= delta;
  if (wait_t_ <= 1.0 || said_t_ > 0.0 || game_ == nullptr || !game_->hud) return;
  said_t_ = 3.0;
  std::string who = net_.name_of(humans_[clan]);
  if (who.empty()) who = "the other player";
  game_->presenter().toast(strf("Waiting for %s...", who.c_str()));
}

// False means the simulation must not advance. tick_ then stays as it is, so the next call tries
// the same tick again.
bool Lockstep::step(double delta) {
  if (inert_ || game_ == nullptr) return false;
  if (leaving_) {
    ++tick_;  // nobody is waited for any more
    return true;
  }
  const int64_t t = turn();
  if (tick_ % TURN_TICKS == 0) {
    // A stalled step comes back here with the same turn; sent_upto_ keeps its list from being sent
    // twice.
    if (sent_upto_ < t) {
      sent_upto_ = t;
      if (my_clan_ >= 0) {
        // The own list goes into the same table as the others, so local commands wait out the same
        // delay.
        turns_[t + DELAY].emplace(my_clan_, pending_);
        Value msg;
        msg.set("k", Value("turn"));
        msg.set("e", Value(epoch_));
        msg.set("t", Value(t + DELAY));
        msg.set("c", Value(pending_));
        net_.send(msg);
      }
      pending_.clear();
    }
    // Only collected here: erasing from humans_ would upset the loop, and the return for another
    // clan must not leave a handover half done.
    std::vector<int> handover;
    auto& lists = turns_[t];
    for (const auto& [clan, slot] : humans_) {
      if (lists.count(clan) > 0) continue;
      if (gone_.count(slot) > 0) {
        handover.push_back(clan);
        continue;
      }
      wait(delta, clan);
      return false;
    }
    for (int clan : handover) {
      const int slot = humans_[clan];
      game_->add_ai(clan);
      humans_.erase(clan);
      gone_.erase(slot);
      for (auto& [turn_no, by_clan] : hashes_) by_clan.erase(clan);
    }
    // Taken after the handovers and before this turn's commands are queued, so every machine
    // measures at the same point. The first one falls on turn 50, tick 150.
    if (t > 0 && t % HASH_EVERY == 0) {
      const int64_t h = game_->state_hash();
      fingerprints_[t] = h;
      if (debug_fingerprints()) {
        Console::line("fp", "e%lld t%lld %lld", static_cast<long long>(epoch_), static_cast<long long>(t),
                      static_cast<long long>(h));
      }
      if (net_.is_host()) {
        if (my_clan_ >= 0) note_hash(t, my_clan_, h);
        if (inert_) return false;  // that started a resync: this match is done
      } else if (my_clan_ >= 0) {
        Value msg;
        msg.set("k", Value("hash"));
        msg.set("e", Value(epoch_));
        msg.set("t", Value(t));
        msg.set("v", Value(h));
        net_.send(msg);
      }
    }
    for (const auto& [clan, list] : turns_[t]) {
      if (humans_.count(clan) == 0) continue;  // a clan the computer plays now
      for (const Value& c : list) {
        if (!c.is_dict()) continue;
        Value cmd = c;
        cmd.set("player", Value(clan));
        game_->command_queue.push_back(std::move(cmd));
      }
    }
    turns_.erase(t);
  }
  ++tick_;
  wait_t_ = 0.0;
  return true;
}

void Lockstep::store_turn(int clan, int64_t t, const Value& commands) {
  // The first list for a turn stays: real senders never send twice.
  turns_[t].emplace(clan, commands.is_array() ? commands.array() : Array());
}

void Lockstep::on_message(int slot, const Value& msg) {
  if (inert_ || !msg.is_dict()) return;
  const Value* kv = msg.dict().find("k");
  if (kv == nullptr || !kv->is_string()) return;
  const std::string& k = kv->string_ref();
  int64_t e = 0;
  if (!int_at(msg, "e", e)) return;
  if (k == "turn" || k == "hash") {
    if (e > epoch_) {
      // For a later Lockstep; a bounded number, a couple of epochs ahead.
      if (e <= epoch_ + 2 && net_.early().size() < MAX_EARLY) net_.early().emplace_back(slot, msg);
      return;
    }
    if (e < epoch_) return;
    const int clan = clan_of_slot(slot);
    if (clan < 0) return;
    int64_t t = 0;
    if (!int_at(msg, "t", t)) return;
    const int64_t now = turn();
    if (k == "turn") {
      const Value* c = msg.dict().find("c");
      if (c != nullptr && !c->is_array()) return;
      // A peer can be this far ahead. At turn 10 our lists reach turn 13; a peer that has played
      // 13 enters 14, sends its list for 17 (10 + 7) and only then waits for ours.
      if (t < now || t > now + 2 * DELAY + 1) return;
      store_turn(clan, t, c != nullptr ? *c : Value(Array()));
      return;
    }
    int64_t v = 0;
    if (!net_.is_host() || !int_at(msg, "v", v)) return;
    // A fingerprint needs its turn's lists, so none can come from beyond now + DELAY. The oldest
    // still on its way is now - DELAY: the list for turn 53 leaves a peer at turn 50, just before
    // its fingerprint of turn 50.
    if (t <= 0 || t % HASH_EVERY != 0 || t < now - DELAY || t > now + DELAY) return;
    note_hash(t, clan, v);
    return;
  }
  if (k == "resync") {
    if (slot != 0 || e <= epoch_) return;
    const Value* state = msg.dict().find("state");
    if (state == nullptr || !state->is_bytes()) return;
    if (session_.net_rebuild(state->bytes(), e)) {
      inert_ = true;
      stop_listening();
      return;
    }
    // Staying in the old epoch would stall everyone: leave the game.
    Console::line("net", "the host's battle could not be rebuilt here: leaving the game");
    inert_ = true;
    stop_listening();
    session_.end_network_game();
  }
}

// Compares once each clan in humans_ has reported; with clans 0, 1 and 2 human, two reports still
// wait. The reference is this machine's own value, or the latest one received when it only
// watches.
void Lockstep::note_hash(int64_t t, int clan, int64_t hash) {
  auto& known = hashes_[t];
  known[clan] = hash;
  size_t awaited = 0;
  for (const auto& [c, h] : known) awaited += humans_.count(c);
  if (awaited < humans_.size()) return;
  const auto own = known.find(my_clan_);
  const int64_t ref = own != known.end() ? own->second : hash;
  bool differ = false;
  for (const auto& [c, h] : known) {
    if (humans_.count(c) > 0 && h != ref) differ = true;
  }
  hashes_.erase(t);
  if (differ) resync_from_here(t);
}

void Lockstep::resync_from_here(int64_t t) {
  Console::line("net", "battles drifted apart at turn %lld: re-sending the battle", static_cast<long long>(t));
  const std::vector<uint8_t> payload = SaveGame::resync_payload(*game_);
  Value check;
  std::string reason;
  // Read back before sending, because the other machines must rebuild from these bytes or leave
  // the game. An early return here leaves the epoch and this match as they were.
  if (!SaveGame::decode_payload(payload, check, reason)) {
    Console::line("net", "the battle could not be captured (%s): no resync", reason.c_str());
    return;
  }
  Value msg;
  msg.set("k", Value("resync"));
  msg.set("e", Value(epoch_ + 1));
  msg.set("state", Value(Bytes(payload.begin(), payload.end())));
  const size_t size = BinaryCodec::encode(msg).size() + 1;  // and the relay's slot byte
  if (size > MAX_RESYNC) {
    Console::line("net", "the battle is too large to re-send (%zu bytes): no resync", size);
    return;
  }
  ++session_.resync_count();
  net_.send(msg);
  // This machine rebuilds from the very same bytes: it never keeps its match.
  if (session_.net_rebuild(payload, epoch_ + 1)) {
    inert_ = true;
    stop_listening();
  }
}

void Lockstep::on_left(int slot) {
  if (inert_) return;
  if (slot == 0) {
    host_gone();
    return;
  }
  const int clan = clan_of_slot(slot);
  if (clan < 0) return;
  // gone_ serves the handover in this Lockstep, while departed() outlives it, so that setup() of a
  // later epoch marks the slot as gone too.
  gone_.insert(slot);
  session_.departed().insert(slot);
  if (game_ != nullptr && game_->hud) {
    std::string who = net_.name_of(slot);
    if (who.empty()) who = "A player";
    game_->presenter().toast(strf("%s left: the AI takes over their clan", who.c_str()));
  }
}

void Lockstep::host_gone() {
  // The host's departure and a failed connection can both lead here; the banner and the timer are
  // started once.
  if (leaving_ || inert_) return;
  leaving_ = true;
  humans_.clear();
  if (game_ != nullptr && game_->hud) game_->presenter().banner("The host left the match", "Back to the menu...", 3.0);
  session_.go_title_after(3.0);
}

}  // namespace ewt

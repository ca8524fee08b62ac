#pragma once
// The single save slot: "savegame.txt" in the per-user folder, one SaveData
// record in the text form of Value. Class-level operations only.
//
//   capture   the running match as one plain record (main thread, one pass
//             over the registry; the record shares nothing with the match)
//   write     capture, then write through the one SaveWriter (in the
//             background for the autosave, waiting for the menu's save)
//   read      the slot's record, or an empty one for no usable save
//   restore   fills a match that Match::setup is building from a record
//   describe  the title screen's line for a record
//
// Trust: a record comes from a file or from a host's resync, so nothing in it
// is trusted. Every read is typed with a default; the top level is checked
// first (check), and a record whose identity keys are missing or mistyped,
// or whose clan list does not match its clan count, is refused as a whole.
// Entity records that are malformed, name an unknown kind or owner, stand
// off the map, or repeat an id are dropped one by one; `next_id` never ends
// below the largest id restored.
//
// Versions: VERSION is written; OLDEST_VERSION and newer are read (newer ones
// unchanged). Version 2 is migrated: "auto" reads as false and every house
// of the local clan makes peasants by itself. A save names the map
// generator it was made with; another generator would build another map
// from the same seed, so such a save reads as no save.
//
// The resync payload is the same record: BinaryCodec, then gzip; decoding
// caps the inflated size and checks the record like a file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/value.h"
#include "sim/match_hooks.h"
#include "sim/save/save_writer.h"

namespace ewt {

class Match;

class SaveGame {
 public:
  static constexpr int64_t VERSION = 3;
  static constexpr int64_t OLDEST_VERSION = 2;
  // Raise with every change to map generation that moves anything.
  static constexpr int64_t MAP_GENERATOR = 1;
  static constexpr const char* FILE_NAME = "savegame.txt";
  // Limits on what is read: a file or payload beyond them is no save.
  static constexpr size_t MAX_FILE = size_t{16} << 20;
  static constexpr size_t MAX_PAYLOAD = size_t{16} << 20;  // inflated resync record
  static constexpr int MAX_DEPTH = 12;                     // containers inside containers
  static constexpr size_t MAX_RECORDS = 50000;             // per entity list
  // Ids beyond this are refused, so next_id can never overflow.
  static constexpr int64_t MAX_ID = int64_t{1} << 40;

  // --- the slot ---
  static bool exists();
  // The checked record, or an empty value (see the header comment).
  static Value read();
  // read() on text already loaded (the same checks and migration).
  static Value parse(const std::string& text);
  // Removes the slot through the writer, after every write handed in before.
  // background: returns at once (end_match); otherwise waits.
  static void delete_save(bool background = true);
  static std::string describe(const Value& data);

  // --- saving ---
  static Value capture(const Match& m);
  // Captures now; background hands the record to the writer and reports
  // success at once, otherwise the result of the write itself.
  static SaveResult write(Match& m, bool background = false);
  // Why the match may not be saved now ("" when it may): over, the title's
  // background match, a network match, or a story step that forbids it.
  static std::string refusal(const Match& m);
  // The pause menu's save: the refusal, else a foreground write. The caller
  // shows the reason and stays in the match when it failed.
  static SaveResult save_game(Match& m);

  // --- loading ---
  // Top-level checks: identity keys present with their types, version,
  // map generator, clan count. False with a reason for a record to refuse.
  static bool check(const Value& data, std::string& reason);
  // Fills a match that setup is building (the restore hook). False, with
  // the match left as set-up made it, for a record that fails check().
  // `dropped` (optional) counts the entity records left out.
  static bool restore(Match& m, const Value& data, std::string* reason = nullptr, int* dropped = nullptr);

  // --- resync ---
  static std::vector<uint8_t> encode_payload(const Value& record);
  static std::vector<uint8_t> resync_payload(const Match& m) { return encode_payload(capture(m)); }
  // The checked record, or false with a reason.
  static bool decode_payload(const std::vector<uint8_t>& payload, Value& out, std::string& reason);

  // --- wiring ---
  // What a match's save_game and end_match reach (see install).
  class Slot final : public SaveSlotBase {
   public:
    void write(Match& match, bool background) override;
    std::string save_now(Match& match) override;
    void remove() override;
  };
  // Sets the restore hook and the save slot factory of a match to this slot.
  static void install(MatchHooks& hooks);
  // Finishes the writer's jobs and joins its thread (before the process ends).
  static void shutdown();
  // The folder the slot lives in (the per-user folder).
  static std::string folder();
};

}  // namespace ewt

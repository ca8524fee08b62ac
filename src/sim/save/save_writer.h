#pragma once
// The one writer of the save slot: a background thread that runs write and
// delete jobs strictly in the order they were handed in.
//
// Why one writer: an autosave still being written when the match ends must
// not rename its file after the ending deleted the slot, and a save from the
// pause menu during an autosave must not share the temporary file with it.
// With every job on one queue, a delete handed in after a write always runs
// after it (the delete wins), and two writes never overlap.
//
// A write turns the record into text (on the worker), writes it to
// "<name>.tmp" in the save's folder (made first), checks every write, the
// fsync and the close, and only then renames the temporary file over the
// save. Any failure removes the temporary file and leaves the old save as it
// was; the job's result carries the reason.
//
// The file layer is injectable so tests can make open, write, sync or close
// fail, or slow the writer down. Only the worker thread calls it.
//
// The destructor finishes the queued jobs and joins the thread; the shared
// writer is joined by shutdown() (and at the latest at process exit).
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/value.h"

namespace ewt {

// Plain file operations on whole paths. Handles are small non-negative ints.
class SaveFileLayer {
 public:
  virtual ~SaveFileLayer() = default;
  // Makes the folder (and its parents) when missing.
  virtual bool make_folder(const std::string& dir, std::string& reason) = 0;
  // Creates or truncates a file for writing; -1 (and a reason) on failure.
  virtual int open_write(const std::string& path, std::string& reason) = 0;
  // Writes every byte or fails.
  virtual bool write_all(int handle, const char* data, size_t size, std::string& reason) = 0;
  virtual bool sync(int handle, std::string& reason) = 0;
  virtual bool close(int handle, std::string& reason) = 0;
  // Replaces `to` by `from`.
  virtual bool rename(const std::string& from, const std::string& to, std::string& reason) = 0;
  // True when the file is gone afterwards (also when it never was there).
  virtual bool remove(const std::string& path) = 0;
};

// The real disk, through POSIX calls.
class PosixSaveFiles final : public SaveFileLayer {
 public:
  bool make_folder(const std::string& dir, std::string& reason) override;
  int open_write(const std::string& path, std::string& reason) override;
  bool write_all(int handle, const char* data, size_t size, std::string& reason) override;
  bool sync(int handle, std::string& reason) override;
  bool close(int handle, std::string& reason) override;
  bool rename(const std::string& from, const std::string& to, std::string& reason) override;
  bool remove(const std::string& path) override;
};

// What a finished job reports.
struct SaveResult {
  bool ok = false;
  std::string reason;  // empty when ok
};

class SaveWriter {
 public:
  // Null: the real disk.
  explicit SaveWriter(std::shared_ptr<SaveFileLayer> files = nullptr);
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Hands in a write of `record` (as text) to dir/name; returns at once.
  // The ticket orders the jobs; wait_for(ticket) gives its result.
  uint64_t write_async(const std::string& dir, const std::string& name, Value record);
  // Hands in a delete of dir/name; returns at once.
  uint64_t remove_async(const std::string& dir, const std::string& name);
  // The same, waiting for the job (and every job before it) to finish.
  SaveResult write(const std::string& dir, const std::string& name, Value record);
  SaveResult remove(const std::string& dir, const std::string& name);

  // --- small files written as they are (the settings file) ---
  // Hands in a write of `text` to dir/name, in the same safe way. When the
  // newest queued job (not yet started) is a text write of the same file, it
  // takes the new text instead, so a burst of changes costs one write.
  // `done` (optional) runs on the writer thread with the result.
  using Done = std::function<void(const SaveResult&)>;
  uint64_t write_text_async(const std::string& dir, const std::string& name, std::string text, Done done = {});

  // Waits until the job with this ticket has run and gives its result.
  SaveResult wait_for(uint64_t ticket);
  // Waits until every job handed in so far has run.
  void wait_idle();
  // Jobs handed in and not finished yet.
  size_t pending() const;
  // The result of the last job that ran.
  SaveResult last_result() const;

  // Waits for the queue to empty, then uses these files (null: the disk).
  void set_files(std::shared_ptr<SaveFileLayer> files);

  // Finishes every queued job and joins the thread. Later jobs start it again.
  void shutdown();

  // The writer every save of the game goes through.
  static SaveWriter& shared();

  // The text written for a record (the save file's form), checked to read back.
  static std::string text_of(const Value& record);

 private:
  struct Job {
    uint64_t ticket = 0;
    bool is_write = true;
    std::string dir;
    std::string name;
    Value record;
    bool raw = false;  // `text` is written as it is
    std::string text;
    Done done;
  };

  uint64_t push(Job job);
  void run();
  SaveResult run_job(const Job& job, SaveFileLayer& files);

  mutable std::mutex mutex_;
  std::condition_variable wake_;   // the worker: a job or the stop flag
  std::condition_variable done_;   // the waiters: a job finished
  std::deque<Job> jobs_;
  std::shared_ptr<SaveFileLayer> files_;
  uint64_t next_ticket_ = 1;
  uint64_t finished_ = 0;          // every ticket up to this one has run
  bool running_job_ = false;
  bool stop_ = false;
  SaveResult last_;
  std::deque<std::pair<uint64_t, SaveResult>> results_;  // recent results by ticket
  std::thread thread_;
};

}  // namespace ewt

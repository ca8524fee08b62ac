/*
 * Puts save and text files on disk through one lazily started worker thread fed by a queue.
 * Callers push jobs under the mutex and get a ticket; the worker takes them from the front, runs
 * each against the file layer without the lock, then publishes the result and wakes the waiters.
 * The blocking calls are the asynchronous ones followed by a wait on the ticket. Tickets and queue
 * order must agree, because a single number records how far the work has got.
 */
#include "sim/save/save_writer.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/text_codec.h"

namespace ewt {

namespace {

std::string error_text(int err) { return std::error_code(err, std::generic_category()).message(); }

// A ticket more than this many finished jobs old has lost its result, and wait_for then answers
// with a failure reason.
constexpr size_t KEEP_RESULTS = 64;

}  // namespace

// ---------------------------------------------------------------- the disk

bool PosixSaveFiles::make_folder(const std::string& dir, std::string& reason) {
  if (dir.empty()) {
    reason = "no folder for the save";
    return false;
  }
  // Creates each parent in turn. For "/a/b" the cuts fall at i=2 ("/a") and i=4 ("/a/b"); starting
  // at 1 keeps a leading slash from giving an empty path.
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i != dir.size() && dir[i] != '/') continue;
    const std::string part = dir.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = "cannot create folder " + part + ": " + error_text(errno);
      return false;
    }
  }
  // mkdir also reports EEXIST when a plain file has that name, so the final path is checked to be
  // a folder.
  struct stat st{};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    reason = dir + " is not a folder";
    return false;
  }
  return true;
}

int PosixSaveFiles::open_write(const std::string& path, std::string& reason) {
  // O_TRUNC clears a temporary file left by an interrupted run, O_NOFOLLOW fails if the last path
  // part is a symbolic link, and 0600 limits access to the owner.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) reason = "cannot create " + path + ": " + error_text(errno);
  return fd;
}

bool PosixSaveFiles::write_all(int handle, const char* data, size_t size, std::string& reason) {
  size_t done = 0;
  // write may accept fewer bytes than asked, so the loop continues from `done`; a call interrupted
  // by a signal is repeated.
  while (done < size) {
    const ssize_t n = ::write(handle, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = "cannot write the save: " + error_text(errno);
      return false;
    }
    if (n == 0) {
      reason = "cannot write the save: no progress";
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool PosixSaveFiles::sync(int handle, std::string& reason) {
  if (::fsync(handle) == 0) return true;
  reason = "cannot flush the save to disk: " + error_text(errno);
  return false;
}

bool PosixSaveFiles::close(int handle, std::string& reason) {
  if (::close(handle) == 0) return true;
  reason = "cannot close the save: " + error_text(errno);
  return false;
}

bool PosixSaveFiles::rename(const std::string& from, const std::string& to, std::string& reason) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    reason = "cannot replace the save: " + error_text(errno);
    return false;
  }
  // Make the rename itself durable.
  const size_t slash = to.rfind('/');
  if (slash != std::string::npos) {
    // For a file directly under the root, such as "/x", the slash is at 0 and substr would give an
    // empty path.
    const std::string dir = slash == 0 ? "/" : to.substr(0, slash);
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  return true;
}

bool PosixSaveFiles::remove(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

// ---------------------------------------------------------------- the writer

SaveWriter::SaveWriter(std::shared_ptr<SaveFileLayer> files)
    : files_(files ? std::move(files) : std::make_shared<PosixSaveFiles>()) {}

SaveWriter::~SaveWriter() { shutdown(); }

SaveWriter& SaveWriter::shared() {
  static SaveWriter writer;
  return writer;
}

std::string SaveWriter::text_of(const Value& record) { return TextCodec::encode(record, true) + "\n"; }

uint64_t SaveWriter::push(Job job) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Numbering and queueing happen under one lock, so tickets rise along the queue; wait_for relies
  // on this.
  job.ticket = next_ticket_++;
  const uint64_t ticket = job.ticket;
  jobs_.push_back(std::move(job));
  if (!thread_.joinable()) {
    stop_ = false;
    thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
  return ticket;
}

uint64_t SaveWriter::write_async(const std::string& dir, const std::string& name, Value record) {
  Job job;
  job.is_write = true;
  job.dir = dir;
  job.name = name;
  job.record = std::move(record);
  return push(std::move(job));
}

uint64_t SaveWriter::remove_async(const std::string& dir, const std::string& name) {
  Job job;
  job.is_write = false;
  job.dir = dir;
  job.name = name;
  return push(std::move(job));
}

uint64_t SaveWriter::write_text_async(const std::string& dir, const std::string& name, std::string text, Done done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!jobs_.empty()) {
      Job& last = jobs_.back();
      // A running job has already left the queue, so only a waiting one can be changed. Looking at
      // the newest job alone keeps the order with other jobs. Both callers then share one ticket,
      // and an empty `done` keeps the earlier callback.
      if (last.raw && last.dir == dir && last.name == name) {
        last.text = std::move(text);
        if (done) last.done = std::move(done);
        return last.ticket;
      }
    }
  }
  Job job;
  job.is_write = true;
  job.raw = true;
  job.dir = dir;
  job.name = name;
  job.text = std::move(text);
  job.done = std::move(done);
  return push(std::move(job));
}

SaveResult SaveWriter::write(const std::string& dir, const std::string& name, Value record) {
  return wait_for(write_async(dir, name, std::move(record)));
}

SaveResult SaveWriter::remove(const std::string& dir, const std::string& name) {
  return wait_for(remove_async(dir, name));
}

SaveResult SaveWriter::wait_for(uint64_t ticket) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Must not be called from a `done` callback for that job or a later one: finished_ moves on only
  // after the callback returns, so the wait would never end.
  done_.wait(lock, [&] { return finished_ >= ticket; });
  for (const auto& [t, result] : results_) {
    if (t == ticket) return result;
  }
  SaveResult gone;
  gone.reason = "the result of that save is no longer kept";
  return gone;
}

void SaveWriter::wait_idle() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Fixed before waiting, so jobs handed in meanwhile do not prolong the wait.
  const uint64_t last = next_ticket_ - 1;
  done_.wait(lock, [&] { return finished_ >= last; });
}

size_t SaveWriter::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size() + (running_job_ ? 1u : 0u);
}

SaveResult SaveWriter::last_result() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_;
}

void SaveWriter::set_files(std::shared_ptr<SaveFileLayer> files) {
  wait_idle();
  std::lock_guard<std::mutex> lock(mutex_);
  files_ = files ? std::move(files) : std::make_shared<PosixSaveFiles>();
}

void SaveWriter::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) return;
    stop_ = true;
  }
  wake_.notify_one();
  // Joined without the mutex, which the worker needs to drain the queue and publish results.
  thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  thread_ = std::thread();
  stop_ = false;
}

void SaveWriter::run() {
  pthread_setname_np(pthread_self(), "autosave");
  for (;;) {
    Job job;
    std::shared_ptr<SaveFileLayer> files;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      // A stop request with jobs still queued falls through and runs them first.
      if (jobs_.empty()) return;  // stop asked and nothing left to do
      job = std::move(jobs_.front());
      jobs_.pop_front();
      running_job_ = true;
      // The job holds its own reference, so the layer outlives a swap in set_files.
      files = files_;
    }
    SaveResult result = run_job(job, *files);
    // The record is freed here, before anyone is told the job is done.
    job.record = Value();
    job.text.clear();
    // Called without the lock, so a callback may hand in another job.
    if (job.done) job.done(result);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_job_ = false;
      finished_ = job.ticket;
      last_ = result;
      results_.emplace_back(job.ticket, std::move(result));
      while (results_.size() > KEEP_RESULTS) results_.pop_front();
    }
    done_.notify_all();
  }
}

SaveResult SaveWriter::run_job(const Job& job, SaveFileLayer& files) {
  SaveResult r;
  const std::string target = job.dir + "/" + job.name;
  if (!job.is_write) {
    r.ok = files.remove(target);
    if (!r.ok) r.reason = "cannot delete the save";
    return r;
  }
  if (!files.make_folder(job.dir, r.reason)) return r;
  const std::string tmp = target + ".tmp";
  const std::string text = job.raw ? job.text : text_of(job.record);
  const int h = files.open_write(tmp, r.reason);
  if (h < 0) return r;  // nothing was created: the old save stands
  std::string reason;
  bool ok = files.write_all(h, text.data(), text.size(), reason);
  // The data is flushed before the rename, so the save's name does not come to point at contents
  // still only in memory.
  if (ok) ok = files.sync(h, reason);
  std::string close_reason;
  // Closes even after a failed write, so the handle is not leaked; the earlier error stays as the
  // reason.
  const bool closed = files.close(h, close_reason);
  if (ok && !closed) {
    ok = false;
    reason = close_reason;
  }
  if (ok) ok = files.rename(tmp, target, reason);
  if (!ok) {
    files.remove(tmp);
    r.reason = reason;
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace ewt

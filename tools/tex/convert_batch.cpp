// Workers take the next job from a counter in shared memory and report "started", "done" and
// "failed" records through one pipe; a record is shorter than PIPE_BUF, so records never interleave.
// A worker that dies mid-job leaves a "started" record without an end, and that job is failed.
#include "tools/tex/convert_batch.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>

#include "tools/tex/convert_file.h"
#include "tools/tex/refusal_report.h"
#include "tools/tex/resource_device.h"

namespace zentu::tex {
namespace {

// The head before the message is the kind letter, the pid, the job index, three spaces and the
// closing newline.
constexpr size_t kMaxMessage = 2048;  // with the record's head, below PIPE_BUF

// Writes one line "K pid job message". Newlines in the message become spaces, so the reader can
// split records on '\n'. The message is cut to kMaxMessage so the whole record goes out in a
// single write, which is retried only when a signal interrupts it.
void WriteRecord(int fd, char kind, size_t job, std::string message) {
  for (char& c : message) {
    if (c == '\n') c = ' ';
  }
  if (message.size() > kMaxMessage) message.resize(kMaxMessage);
  const std::string record = std::string(1, kind) + ' ' + std::to_string(getpid()) + ' ' +
                             std::to_string(job) + ' ' + message + '\n';
  ssize_t written;
  do {
    written = write(fd, record.data(), record.size());
  } while (written < 0 && errno == EINTR);
}

[[noreturn]] void Work(const std::vector<ConvertJob>& jobs, const ConvertOptions& options,
                       std::atomic<size_t>* next, int fd) {
  // Each worker creates its own device after the fork. If creation fails, the worker still claims
  // jobs and fails each one with the device's result, so no job is left waiting for it.
  ResourceDevice device;
  const HRESULT hr = device.Create();
  for (;;) {
    // The counter lives in memory shared by every process, so fetch_add gives each index to
    // exactly one worker. Once the index passes the end, that worker stops.
    const size_t job = next->fetch_add(1);
    if (job >= jobs.size()) break;
    // The start record goes out before the conversion, so the parent knows which job to blame if
    // this process dies inside ConvertFile.
    WriteRecord(fd, 'S', job, {});
    const std::string failure = SUCCEEDED(hr)
                                    ? ConvertFile(device.Get(), jobs[job].in, jobs[job].out, options)
                                    : "no graphics device: " + ResultName(hr);
    WriteRecord(fd, failure.empty() ? 'D' : 'F', job, failure);
  }
  // _exit skips the exit handlers and destructors copied from the parent. Stdio buffers are
  // flushed by hand first; the records themselves use raw write and need no flush.
  std::fflush(nullptr);
  _exit(0);
}

// Explains how a worker ended while holding a job. A signal gives its strsignal text and number; a
// normal exit gives the status it left with.
std::string StopText(int status) {
  if (WIFSIGNALED(status)) {
    const char* name = strsignal(WTERMSIG(status));
    return std::string("the worker converting it stopped: ") + (name ? name : "signal") + " (signal " +
           std::to_string(WTERMSIG(status)) + ")";
  }
  return "the worker converting it ended with status " + std::to_string(WEXITSTATUS(status)) +
         " before it was done";
}

// Draws only when err is a terminal. The '\r' makes each Show overwrite the same line, and End
// erases that line before the summary is printed.
class Progress {
 public:
  Progress(std::FILE* err, size_t total) : err_(err), total_(total), shown_(isatty(fileno(err))) {}
  void Show(size_t done, size_t failed) {
    if (!shown_) return;
    std::fprintf(err_, "\r%zu of %zu files done%s", done, total_,
                 failed ? (", " + std::to_string(failed) + " failed").c_str() : "");
    std::fflush(err_);
  }
  void End() {
    if (shown_) std::fputs("\r\033[K", err_);
  }

 private:
  std::FILE* err_;
  size_t total_;
  bool shown_;
};

}  // namespace

// Counts the CPUs in the affinity mask first, so a restricted process gets fewer workers. It falls
// back to the online processor count, then to 1.
unsigned UsableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

int RunBatch(const std::vector<ConvertJob>& jobs, const ConvertOptions& options, unsigned workers,
             std::FILE* out, std::FILE* err) {
  if (jobs.empty()) return 0;
  if (workers == 0) workers = 1;
  // There are never more workers than jobs: 3 jobs on 8 cores start 3 workers.
  if (workers > jobs.size()) workers = static_cast<unsigned>(jobs.size());

  // An anonymous shared mapping is inherited by every forked child, so parent and workers see one
  // counter.
  void* shared =
      mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of any program a worker might exec.
  if (shared == MAP_FAILED || pipe2(fds, O_CLOEXEC) != 0) {
    std::fprintf(err, "zentu-tex: cannot start workers: %s\n", std::strerror(errno));
    return 1;
  }
  // Placement new starts the counter at 0 inside the mapping.
  auto* next = new (shared) std::atomic<size_t>(0);
  std::fflush(nullptr);  // no buffered text is copied into the workers

  std::vector<pid_t> pids;
  for (unsigned w = 0; w < workers; ++w) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      // Work never returns, so the child never reaches the parent's code below.
      Work(jobs, options, next, fds[1]);
    }
    if (pid < 0) {
      std::fprintf(err, "zentu-tex: cannot start a worker: %s\n", std::strerror(errno));
      // Workers already started still drain every job. If none started, every job is reported
      // below as never taken.
      break;
    }
    pids.push_back(pid);
  }
  // The parent must drop its write end; otherwise read would never return 0 after the last worker
  // exits, and the loop would never end.
  close(fds[1]);

  // Each job's end: "" done, a message failed; jobs never ended are failed below.
  std::vector<std::string> failure(jobs.size());
  std::vector<bool> ended(jobs.size(), false);
  std::map<pid_t, size_t> running;  // worker -> the job it started last
  size_t done = 0, failed = 0;
  Progress progress(err, jobs.size());
  progress.Show(0, 0);
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // A read can stop in the middle of a record, so bytes wait in pending until their newline
    // arrives.
    pending.append(buffer, static_cast<size_t>(n));
    size_t line;
    while ((line = pending.find('\n')) != std::string::npos) {
      char kind = 0;
      long pid = 0;
      size_t job = 0;
      int used = 0;
      // %n records where the message starts and does not count toward the return value. For
      // example, "F 1234 7 cannot load: x\n" gives kind F, pid 1234, job 7, and used pointing at
      // "cannot". A record whose job index is out of range is dropped.
      if (std::sscanf(pending.c_str(), "%c %ld %zu %n", &kind, &pid, &job, &used) >= 3 && job < jobs.size()) {
        if (kind == 'S') {
          running[static_cast<pid_t>(pid)] = job;
        } else {
          ended[job] = true;
          // An end record clears the worker's entry, so its later exit is not taken for a death
          // mid-job.
          running.erase(static_cast<pid_t>(pid));
          if (kind == 'F') {
            failure[job] = pending.substr(static_cast<size_t>(used), line - static_cast<size_t>(used));
            ++failed;
          }
          ++done;
          progress.Show(done, failed);
        }
      }
      // The consumed line is removed whether it parsed or not.
      pending.erase(0, line + 1);
    }
  }
  close(fds[0]);

  for (const pid_t pid : pids) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const auto r = running.find(pid);
    // A worker whose last start has no end died holding that job. Its wait status becomes the
    // job's failure text.
    if (r != running.end() && !ended[r->second]) {
      ended[r->second] = true;
      failure[r->second] = StopText(status);
      ++failed;
      ++done;
    }
  }
  munmap(shared, sizeof(std::atomic<size_t>));
  for (size_t j = 0; j < jobs.size(); ++j) {
    if (!ended[j]) {  // no worker could start, or every worker died before taking it
      failure[j] = "not converted: no worker took it";
      ++failed;
    }
  }
  progress.End();

  // Every counted failure, whether reported, caused by a dead worker, or never taken, is
  // subtracted here.
  const size_t converted = jobs.size() - failed;
  if (failed) {
    std::fprintf(err, "zentu-tex: %zu of %zu files failed:\n", failed, jobs.size());
    for (size_t j = 0; j < jobs.size(); ++j) {
      if (!failure[j].empty() || !ended[j])
        std::fprintf(err, "  %s: %s\n", jobs[j].in.c_str(), failure[j].c_str());
    }
  }
  // The count of workers is the number actually forked, which can be fewer than asked for.
  std::fprintf(out, "converted %zu of %zu files with %zu worker%s\n", converted, jobs.size(), pids.size(),
               pids.size() == 1 ? "" : "s");
  return failed ? 1 : 0;
}

}  // namespace zentu::tex

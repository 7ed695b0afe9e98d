/*
 * Runs a program, captures its output and error in memory and collects its exit status. runCommand
 * opens two pipes, spawns the child with the write ends as descriptors 1 and 2, closes its own
 * copies, reads until both streams end and then waits for the child. A failure before the child
 * exists leaves started false and puts the reason in err, which describe words differently from a
 * nonzero exit.
 */
#include "tests/support/Command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace quillet::fixture {

namespace {

// Closes a descriptor on scope exit so no early return leaks one.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int* put() { return &fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// O_CLOEXEC keeps the original pipe descriptors out of the child; dup2 clears the flag on the
// copies made for 1 and 2. Both Fds must be empty, since put lets the old value be overwritten
// without closing it.
bool makePipe(Fd& readEnd, Fd& writeEnd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  *readEnd.put() = fds[0];
  *writeEnd.put() = fds[1];
  return true;
}

}  // namespace

std::string CommandResult::describe(const std::vector<std::string>& argv) const {
  std::string line;
  for (const std::string& arg : argv) {
    if (!line.empty()) line += ' ';
    line += arg;
  }
  if (!started) return "could not run: " + line + (err.empty() ? "" : " (" + err + ")");
  std::string text = line + " exited with " + std::to_string(exitCode);
  if (!err.empty()) text += ": " + err;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

CommandResult runCommand(const std::vector<std::string>& argv) {
  CommandResult result;
  if (argv.empty()) {
    result.err = "empty command";
    return result;
  }
  Fd outRead, outWrite, errRead, errWrite;
  if (!makePipe(outRead, outWrite) || !makePipe(errRead, errWrite)) {
    result.err = std::string("pipe: ") + std::strerror(errno);
    return result;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, errWrite.get(), 2);

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  // posix_spawnp returns the error number instead of setting errno, so the value is kept for
  // strerror.
  int spawnError = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child holds its own copies; ours must go or the reads below never see end of file.
  outWrite.reset();
  errWrite.reset();
  if (spawnError != 0) {
    result.err = std::strerror(spawnError);
    return result;
  }
  result.started = true;

  // Both pipes are drained together: a tool that fills one while we block on the other
  // would otherwise deadlock.
  pollfd fds[2] = {{outRead.get(), POLLIN, 0}, {errRead.get(), POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hangup also sets revents, so read still runs and its 0 ends that stream.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips negative descriptors, so a finished stream is no longer watched; outRead or
        // errRead still closes it.
        fds[i].fd = -1;
        --open;
      }
    }
  }

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace quillet::fixture

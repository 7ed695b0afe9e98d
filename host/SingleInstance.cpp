#include "host/SingleInstance.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quillet {

namespace {

constexpr std::size_t kMaxRequest = 4096;

// Abstract names start with a NUL byte and are not NUL-terminated.
socklen_t MakeAddress(const std::string& name, sockaddr_un* address) {
  std::memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  const std::size_t n = std::min(name.size(), sizeof(address->sun_path) - 1);
  std::memcpy(address->sun_path + 1, name.data(), n);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

SingleInstance::~SingleInstance() {
  if (listener_ >= 0) close(listener_);
}

std::string SingleInstance::NameFor(unsigned uid, const std::string& folder) {
  // Folders can be long; a 64-bit FNV-1a hash keeps the name short.
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : folder) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[64];
  std::snprintf(text, sizeof(text), "quillet-%u-%016llx", uid,
                static_cast<unsigned long long>(hash));
  return text;
}

SingleInstance::Claim SingleInstance::TryClaim(const std::string& name,
                                               const std::string& open_file) {
  // Twice: the first owner may end between our bind and our connect.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return Claim::kFailed;
    sockaddr_un address;
    socklen_t length = MakeAddress(name, &address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
      if (listen(fd, 4) != 0) {
        close(fd);
        return Claim::kFailed;
      }
      if (listener_ >= 0) close(listener_);
      listener_ = fd;
      return Claim::kFirst;
    }
    const int error = errno;
    close(fd);
    if (error != EADDRINUSE) return Claim::kFailed;
    if (Send(name, open_file)) return Claim::kOtherRunning;
  }
  return Claim::kFailed;
}

bool SingleInstance::Send(const std::string& name, const std::string& open_file) {
  // A name with a line break would split into two requests.
  if (open_file.find('\n') != std::string::npos || open_file.size() > kMaxRequest - 16) {
    return false;
  }
  Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.fd < 0) return false;
  sockaddr_un address;
  socklen_t length = MakeAddress(name, &address);
  if (connect(fd.fd, reinterpret_cast<sockaddr*>(&address), length) != 0) return false;
  std::string request = "raise\n";
  if (!open_file.empty()) request += "open " + open_file + "\n";
  return WriteAll(fd.fd, request);
}

bool SingleInstance::Poll(std::vector<std::string>* requests) {
  if (listener_ < 0) return false;
  bool any = false;
  for (;;) {
    Fd client(accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
    if (client.fd < 0) break;
    // Abstract sockets carry no file permissions: anyone on the machine can
    // connect, so only requests from our own user count.
    ucred peer{};
    socklen_t peer_length = sizeof(peer);
    if (getsockopt(client.fd, SOL_SOCKET, SO_PEERCRED, &peer, &peer_length) != 0 ||
        peer.uid != getuid()) {
      continue;
    }
    std::string text;
    char chunk[512];
    // The sender writes its few bytes and closes at once; a silent peer
    // must not stall the event loop for long.
    while (text.size() < kMaxRequest) {
      pollfd p{client.fd, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) break;
      ssize_t n = recv(client.fd, chunk, sizeof(chunk), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(chunk, static_cast<std::size_t>(n));
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string::npos) break;  // an unterminated tail is dropped
      std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      if (line == "raise" || (line.rfind("open ", 0) == 0 && line.size() > 5 &&
                              line.find('\0') == std::string::npos)) {
        requests->push_back(line);
        any = true;
      }
    }
  }
  return any;
}

}  // namespace quillet

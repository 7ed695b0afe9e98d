#pragma once

#include <string>
#include <vector>

namespace quillet {

// Keeps one running program per user and program folder through a Unix
// socket in the abstract namespace. The first start listens; a later start
// finds the listener, asks it to come forward (and to open a file, if it was
// given one) and ends. Requests from other users are refused.
class SingleInstance {
 public:
  enum class Claim { kFirst, kOtherRunning, kFailed };

  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // The socket name for a user id and program folder (at most 107 bytes).
  static std::string NameFor(unsigned uid, const std::string& folder);

  // kFirst: this process now listens under `name`. kOtherRunning: another
  // process listens and has been sent `open_file` (may be empty: just come
  // forward). kFailed: no socket could be made (the program may run).
  Claim TryClaim(const std::string& name, const std::string& open_file);

  // Takes the requests that arrived since the last call, without waiting.
  // Each is "raise" or "open PATH". False when there were none.
  bool Poll(std::vector<std::string>* requests);

  // Sends one request to the process listening under `name`; false when none
  // listens or the request could not be delivered.
  static bool Send(const std::string& name, const std::string& open_file);

 private:
  int listener_ = -1;
};

}  // namespace quillet

// The search form: a query typed on the on-screen keyboard, next and previous buttons, a
// progress bar and a stop button. The search runs in slices on the desktop's timer ticks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/TextSearch.h"
#include "toolkit/windows/Dialog.h"

namespace quillet {

class Document;
class EditBox;
class Label;
class ProgressBar;
class Timer;

class FindForm : public Dialog {
 public:
  // Processor time one tick may spend searching, and the tick period.
  static constexpr int32_t kSliceMs = 8;
  static constexpr uint32_t kTickMs = 20;
  // Rounds over more pages than this show their progress.
  static constexpr int32_t kProgressPages = 20;

  explicit FindForm(const DescriptionNode& node);
  ~FindForm() override;

  void Load(const DescriptionNode& node) override;
  Service* CreateService(const char* name) override;

  // Starts looking for the typed text from the current page (from the last hit when the
  // text is the same), or does nothing when nothing is typed or no book is open.
  void Find(SearchDirection direction);
  // Stops a running search; the reader stays where it is.
  void Stop();
  bool Searching() const;

  EditBox* Edit() const { return edit_; }
  Label* Status() const { return status_; }
  ProgressBar* Progress() const { return progress_; }
  const TextSearch* Search() const { return search_.get(); }

 private:
  static void OnTick(void* owner, Timer& timer);
  // One slice of the search; shows a hit on its page (kept in the page history).
  void Work();
  void SetStatus(const std::string& text);
  void FindNext() { Find(SearchDirection::kForward); }
  void FindPrevious() { Find(SearchDirection::kBackward); }

  EditBox* edit_ = nullptr;
  Label* status_ = nullptr;
  ProgressBar* progress_ = nullptr;
  Timer* timer_ = nullptr;
  std::unique_ptr<TextSearch> search_;
  Document* document_ = nullptr;  // the book search_ reads
  std::string query_;
  std::string status_text_;  // the label borrows it
};

}  // namespace quillet

/*
 * Runs a text search over the open book in short slices, so that the form stays responsive
 * meanwhile. Find either continues the TextSearch held in search_ or builds a new one, then starts
 * the timer; ticks arrive through OnTick in Work, which steps the search and stops the timer once
 * it is no longer running. Work reports the outcome through SetStatus and has the reader show a
 * hit. Because search_ reads document_, Work compares that pointer with the reader's document
 * before it takes a step.
 */
#include "viewer/FindForm.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "toolkit/widgets/EditBox.h"
#include "toolkit/widgets/Label.h"
#include "toolkit/widgets/ProgressBar.h"
#include "toolkit/widgets/WidgetSupport.h"
#include "toolkit/windows/Timer.h"
#include "viewer/BackForm.h"
#include "viewer/Reader.h"
#include "viewer/ViewerApplication.h"

namespace quillet {
namespace {

constexpr const char* kNextService = "FindNext";
constexpr const char* kPreviousService = "FindPrevious";
constexpr const char* kStopService = "Stop";

// Null when there is no application; Find then does nothing and Work drops its search.
Reader* TheReader() {
  ViewerApplication* app = ViewerApplication::Instance();
  return app ? app->GetReader() : nullptr;
}

}  // namespace

FindForm::FindForm(const DescriptionNode& node) : Dialog(node) {}

FindForm::~FindForm() {
  if (timer_) timer_->Release();
}

void FindForm::Load(const DescriptionNode& node) {
  Dialog::Load(node);
  edit_ = dynamic_cast<EditBox*>(FindWindow("FindEdit", nullptr));
  status_ = dynamic_cast<Label*>(FindWindow("FindStatus", nullptr));
  progress_ = dynamic_cast<ProgressBar*>(FindWindow("FindProgress", nullptr));
  if (status_) status_->SetCaption("");
  if (progress_) progress_->Hide();
  // OnTick is static, so the form passes itself as the owner pointer that OnTick casts back.
  timer_ = new Timer(kTickMs, false, OnTick, this);
}

Service* FindForm::CreateService(const char* name) {
  if (name && std::strcmp(name, kNextService) == 0)
    return AddService(new MemberService<FindForm>(kNextService, this, &FindForm::FindNext));
  if (name && std::strcmp(name, kPreviousService) == 0)
    return AddService(new MemberService<FindForm>(kPreviousService, this, &FindForm::FindPrevious));
  if (name && std::strcmp(name, kStopService) == 0)
    return AddService(new MemberService<FindForm>(kStopService, this, &FindForm::Stop));
  // Names not matched above go to the base class, so the dialog's own services stay reachable.
  return Dialog::CreateService(name);
}

bool FindForm::Searching() const {
  return search_ && search_->state() == TextSearch::State::kRunning && timer_ &&
         timer_->IsRunning();
}

void FindForm::SetStatus(const std::string& text) {
  // Copied before the label gets the pointer: callers pass temporaries, which are gone once this
  // call returns.
  status_text_ = text;
  if (!status_) return;
  status_->SetCaption(status_text_.c_str());
  // The label paints no background of its own: the form is painted again under it.
  Invalidate();
}

void FindForm::Find(SearchDirection direction) {
  Reader* reader = TheReader();
  Document* document = reader ? reader->GetDocument() : nullptr;
  const std::string query = edit_ ? edit_->Text() : "";
  // Returning before anything is changed leaves an earlier search and its status as they were. The
  // folded text is tested because a query can be non-empty and still fold to nothing.
  if (!document || reader->PageCount() == 0 || FoldSearchText(query).empty()) return;
  // The same text in the same book goes on from the last hit; anything else starts anew
  // on the current page.
  if (search_ && document == document_ && query == query_ && search_->hit().page >= 0 &&
      search_->state() != TextSearch::State::kEmpty) {
    search_->Continue(direction);
  } else {
    reader->ClearMark();
    // Replaces the old search, even one still running. document_ and query_ are stored with it
    // because the next Find compares them to decide between going on and starting anew.
    search_ = std::make_unique<TextSearch>(*document, query, reader->CurrentPage(), direction);
    document_ = document;
    query_ = query;
  }
  SetStatus("Searching...");
  if (progress_) {
    progress_->SetTotal(search_->pages_in_round());
    progress_->SetPosition(0);
    // With the limit at 20, a round of 20 pages keeps the bar hidden and one of 21 shows it.
    if (search_->pages_in_round() > kProgressPages)
      progress_->Show();
    else
      progress_->Hide();
  }
  if (timer_) timer_->Start();
}

void FindForm::Stop() {
  // Without this check a finished search would have its result, such as "Not found", overwritten
  // by "Stopped".
  if (!Searching()) return;
  search_->Cancel();
  if (timer_) timer_->Stop();
  if (progress_) progress_->Hide();
  SetStatus("Stopped");
}

void FindForm::OnTick(void* owner, Timer&) {
  static_cast<FindForm*>(owner)->Work();
}

void FindForm::Work() {
  Reader* reader = TheReader();
  // The reader may have changed books since the last tick. The search is dropped before any step
  // could read the old document.
  if (!search_ || !reader || reader->GetDocument() != document_) {
    if (timer_) timer_->Stop();
    search_.reset();
    document_ = nullptr;
    return;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSliceMs);
  TextSearch::State state = search_->state();
  while (state == TextSearch::State::kRunning) {
    state = search_->Step();
    // The clock is read after a step, so a tick makes at least one step, and a long step can
    // overrun the slice.
    if (std::chrono::steady_clock::now() >= end) break;
  }
  if (progress_) progress_->SetPosition(search_->pages_done());
  // The timer is still running here, so the next tick takes up the search where this one left it.
  if (state == TextSearch::State::kRunning) return;
  if (timer_) timer_->Stop();
  if (progress_) progress_->Hide();
  if (state == TextSearch::State::kFound) {
    const int32_t page = search_->hit().page;
    // Pages count from 0 inside the program: a hit on page 4 reads "Page 5".
    SetStatus("Page " + std::to_string(page + 1) + (search_->wrapped() ? " (wrapped)" : ""));
    // The hit is shown above the form where the page area leaves room for it.
    int32_t covered = 0;
    ViewerApplication* app = ViewerApplication::Instance();
    // If the page area ends at 800 and the form's top is at 600, 200 rows are covered. A form that
    // starts below the area gives a negative difference, which is raised to 0.
    if (BackForm* form = app ? app->MainForm() : nullptr; form && IsOpen())
      covered = std::max(form->Area().bottom - GetScreenRect().origin.y, 0);
    reader->ShowHit(search_->hit(), covered);
  } else if (state == TextSearch::State::kNotFound) {
    // A hit page of 0 or more means that this search had found something earlier, so only further
    // matches are lacking.
    SetStatus(search_->hit().page >= 0 ? "No more matches" : "Not found");
  }
}

}  // namespace quillet

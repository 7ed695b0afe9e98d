// The first-in, first-out queue of calls that events make to services.
#pragma once

#include <deque>

#include "toolkit/runtime/HeapObject.h"

namespace quillet {

class Service;

// Owned by the desktop. Every Event::Fire appends its calls and then drains
// the queue, so calls run once each and in the order they were queued, also
// when a service fires further events. Calls whose service or argument is
// destroyed meanwhile are removed before they run.
class DeferredCallQueue : public HeapObject {
 public:
  struct Call {
    Service* service;
    void* argument;  // untyped, not owned
  };

  DeferredCallQueue() = default;
  DeferredCallQueue(const DeferredCallQueue&) = delete;
  DeferredCallQueue& operator=(const DeferredCallQueue&) = delete;

  void Append(Service* service, void* argument);
  // Runs calls until the queue is empty; a nested Run (a service firing an
  // event) drains the same queue.
  void Run();
  // Removes the calls whose service RefersTo(object) or whose argument is object.
  void RemoveReferringTo(const void* object);
  // Removes the calls of service or with it as argument.
  void RemoveService(const Service* service);
  bool IsEmpty() const { return calls_.empty(); }
  size_t Count() const { return calls_.size(); }

 private:
  std::deque<Call> calls_;
};

}  // namespace quillet

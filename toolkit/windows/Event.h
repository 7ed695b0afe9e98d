// Named outputs of windows and the services connected to them.
#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"

namespace quillet {

class Service;

// An event calls its connected services through the desktop's queue of
// deferred calls, so that a service may fire further events, destroy windows
// or open modal forms. Owned by its window; connections are not owned and are
// undone by whichever side is destroyed first.
class Event : public HeapObject {
 public:
  // name is borrowed.
  explicit Event(const char* name);
  // Disconnects from every service and drops the deferred calls it queued.
  virtual ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Appends service to the connections and this event to the service's
  // events; a null service does nothing.
  void Connect(Service* service);
  // Queues a call (service, argument) for every connected service that is not
  // blocked and runs the queue. False when blocked or without connections.
  bool Fire(void* argument);
  bool Fire() { return Fire(nullptr); }
  // Counting: firing does nothing until as many Unblock as Block calls.
  void Block() { ++block_count_; }
  void Unblock() {
    if (block_count_ > 0) --block_count_;
  }
  bool IsBlocked() const { return block_count_ != 0; }

  const char* Name() const { return name_; }
  const PtrArray<Service>& Connections() const { return connections_; }

 private:
  friend class Service;
  const char* name_;
  int32_t block_count_ = 0;
  PtrArray<Service> connections_{false};
};

}  // namespace quillet

// Complete wherever an event is: PtrArray<Service> may delete its elements.
// The two headers include each other, so both classes are defined by the end
// of any file that uses either.
#include "toolkit/windows/Service.h"

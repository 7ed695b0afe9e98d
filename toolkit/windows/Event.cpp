/*
 * Links events to services and fires them. Each link is recorded on both sides, so the destructor
 * detaches the event from its services and drops queued calls that refer to it. Fire queues calls
 * on the desktop, or invokes the services directly when there is none.
 */
#include "toolkit/windows/Event.h"

#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Service.h"

namespace quillet {

Event::Event(const char* name) : name_(name) {}

Event::~Event() {
  for (uint16_t i = 0; i < connections_.Count(); ++i) connections_[i]->events_.Detach(this);
  connections_.Clear();
  if (Desktop* desktop = Desktop::Current()) desktop->Calls().RemoveReferringTo(this);
}

void Event::Connect(Service* service) {
  if (!service) return;
  if (!connections_.Add(service)) return;
  // Undoes the first half when the second fails, so no one-sided link remains.
  if (!service->events_.Add(this)) connections_.Detach(service);
}

bool Event::Fire(void* argument) {
  if (block_count_ != 0 || connections_.IsEmpty()) return false;
  Desktop* desktop = Desktop::Current();
  if (!desktop) {
    // Without a desktop there is no queue: call the services in order.
    const PtrArray<Service> services(connections_);
    for (uint16_t i = 0; i < services.Count(); ++i)
      if (!services[i]->IsBlocked()) services[i]->Invoke(argument);
    return true;
  }
  DeferredCallQueue& calls = desktop->Calls();
  for (uint16_t i = 0; i < connections_.Count(); ++i)
    if (!connections_[i]->IsBlocked()) calls.Append(connections_[i], argument);
  // Runs after the loop, so handlers that change the connections cannot disturb it.
  calls.Run();
  return true;
}

}  // namespace quillet

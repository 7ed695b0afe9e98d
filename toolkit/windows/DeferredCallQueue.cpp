/*
 * Runs queued service calls in order and drops those tied to an object that is going away.
 */
#include "toolkit/windows/DeferredCallQueue.h"

#include <algorithm>

#include "toolkit/windows/Service.h"

namespace quillet {

void DeferredCallQueue::Append(Service* service, void* argument) {
  if (service) calls_.push_back(Call{service, argument});
}

void DeferredCallQueue::Run() {
  while (!calls_.empty()) {
    const Call call = calls_.front();
    // Copied and removed before the call, because Invoke may append, remove or run queued calls
    // itself.
    calls_.pop_front();
    call.service->Invoke(call.argument);
  }
}

void DeferredCallQueue::RemoveReferringTo(const void* object) {
  std::erase_if(calls_, [object](const Call& call) {
    return call.argument == object || call.service->RefersTo(object);
  });
}

void DeferredCallQueue::RemoveService(const Service* service) {
  std::erase_if(calls_, [service](const Call& call) {
    return call.service == service || call.argument == service;
  });
}

}  // namespace quillet

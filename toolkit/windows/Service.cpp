/*
 * Runs an operation on a window, form or desktop when a service is invoked. By default the Invoke
 * that takes an argument drops it and calls the plain one, which the kinds with a target override.
 */
#include "toolkit/windows/Service.h"

#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Event.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Window.h"
#include "toolkit/windows/WindowNames.h"

namespace quillet {

Service::Service(const char* name) : name_(name) {}

Service::~Service() {
  // The events still list this service among their connections and would otherwise keep a pointer
  // to a destroyed object.
  for (uint16_t i = 0; i < events_.Count(); ++i) events_[i]->connections_.Detach(this);
  events_.Clear();
  if (Desktop* desktop = Desktop::Current()) desktop->Calls().RemoveService(this);
}

bool Service::RefersTo(const void* object) const {
  return object == this;
}

void Service::Invoke(void*) {
  Invoke();
}

void Service::Invoke() {}

bool WindowService::RefersTo(const void* object) const {
  return object == target_ || Service::RefersTo(object);
}

void WindowService::Invoke() {
  if (target_ && operation_) (target_->*operation_)();
}

bool FormService::RefersTo(const void* object) const {
  // The form is matched by its Window address, because a void pointer no longer converts between
  // the two types.
  return object == static_cast<const Window*>(target_) || Service::RefersTo(object);
}

void FormService::Invoke() {
  if (target_ && operation_) (target_->*operation_)();
}

ShutdownService::ShutdownService(Desktop* desktop) : Service(kServiceShutDown), desktop_(desktop) {}

bool ShutdownService::RefersTo(const void* object) const {
  return object == desktop_ || Service::RefersTo(object);
}

void ShutdownService::Invoke() {
  if (desktop_) desktop_->ShutDown();
}

}  // namespace quillet

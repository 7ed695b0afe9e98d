// Named inputs of windows, and the toolkit's kinds of them.
#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"
// Complete wherever a service is: PtrArray<Event> may delete its elements.
#include "toolkit/windows/Event.h"

namespace quillet {

class Desktop;
class Form;
class Window;

// Something an event can call. Destroying a service disconnects it from its
// events and removes the deferred calls that refer to it.
class Service : public HeapObject {
 public:
  // name is borrowed.
  explicit Service(const char* name);
  virtual ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // True for the service itself; kinds with a target also for their target.
  virtual bool RefersTo(const void* object) const;
  // Calls Invoke() by default.
  virtual void Invoke(void* argument);
  // Nothing by default.
  virtual void Invoke();

  // Counting: a blocked service is skipped when an event fires.
  void Block() { ++block_count_; }
  void Unblock() {
    if (block_count_ > 0) --block_count_;
  }
  bool IsBlocked() const { return block_count_ != 0; }

  const char* Name() const { return name_; }
  const PtrArray<Event>& Events() const { return events_; }

 private:
  friend class Event;
  const char* name_;
  int32_t block_count_ = 0;
  PtrArray<Event> events_{false};
};

// Calls one operation of a window (the argument is not used).
class WindowService : public Service {
 public:
  using Operation = void (Window::*)();
  WindowService(const char* name, Window* target, Operation operation)
      : Service(name), target_(target), operation_(operation) {}
  bool RefersTo(const void* object) const override;
  void Invoke() override;
  Window* Target() const { return target_; }

 private:
  Window* target_;
  Operation operation_;
};

// Calls one member operation of a form.
class FormService : public Service {
 public:
  using Operation = void (Form::*)();
  FormService(const char* name, Form* target, Operation operation)
      : Service(name), target_(target), operation_(operation) {}
  bool RefersTo(const void* object) const override;
  void Invoke() override;
  Form* Target() const { return target_; }

 private:
  Form* target_;
  Operation operation_;
};

// The desktop's "ShutDown": ends every running loop.
class ShutdownService : public Service {
 public:
  explicit ShutdownService(Desktop* desktop);
  bool RefersTo(const void* object) const override;
  void Invoke() override;

 private:
  Desktop* desktop_;
};

}  // namespace quillet

// Console text services: named services that console clients connect to by
// typed commands and exchange lines with.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/runtime/HeapObject.h"

namespace quillet {

class ConsoleClient;
class TextService;
class TextServiceRegistry;

// One client talking to one service. Held by the registry; the lines the
// service sent wait in the queue until the desktop's ticks deliver them, one
// per tick.
class TextConnection {
 public:
  TextConnection(ConsoleClient* client, TextService* service)
      : client_(client), service_(service) {}

  ConsoleClient* Client() const { return client_; }
  TextService* Service() const { return service_; }
  const std::deque<std::string>& Queue() const { return queue_; }

 private:
  friend class TextService;
  friend class TextServiceRegistry;
  ConsoleClient* client_;
  TextService* service_;
  std::deque<std::string> queue_;
};

// A named text service. The application owns it and adds it to the
// registry; destroying it drops its connections (their clients are told
// Disconnected).
class TextService : public HeapObject {
 public:
  // name and description are borrowed.
  TextService(const char* name, const char* description);
  virtual ~TextService();
  TextService(const TextService&) = delete;
  TextService& operator=(const TextService&) = delete;

  // A line the client typed while connected; nothing by default.
  virtual void Receive(TextConnection& connection, const char* line);

  // Queues line for every connection of this service.
  void Send(const char* line);
  // Queues line for one connection.
  void Send(TextConnection& connection, const char* line);

  const char* Name() const { return name_; }
  const char* Description() const { return description_; }
  // The connections of this service (owned by the registry).
  std::vector<TextConnection*> Connections() const;

 private:
  const char* name_;
  const char* description_;
};

// The console side. Typed lines: "connect NAME" connects (dropping the
// current connection), "disconnect" disconnects, anything else goes to the
// connected service.
class ConsoleClient : public HeapObject {
 public:
  // name is borrowed.
  explicit ConsoleClient(const char* name);
  // Drops the current connection (without calling Disconnected).
  virtual ~ConsoleClient();
  ConsoleClient(const ConsoleClient&) = delete;
  ConsoleClient& operator=(const ConsoleClient&) = delete;

  // Nothing by default.
  virtual void Connected();
  virtual void Disconnected();
  // A line for the user (a service's line, or "service not found").
  virtual void Print(const char* text);

  // Handles one typed line (see the class comment).
  void HandleLine(const char* line);

  const char* Name() const { return name_; }
  TextConnection* Connection() const { return connection_; }

 private:
  friend class TextServiceRegistry;
  const char* name_;
  TextConnection* connection_ = nullptr;  // owned by the registry
};

// One per process, created by the desktop (Current()). Does not own the
// services or clients; owns the connections.
class TextServiceRegistry : public HeapObject {
 public:
  TextServiceRegistry();
  ~TextServiceRegistry();
  TextServiceRegistry(const TextServiceRegistry&) = delete;
  TextServiceRegistry& operator=(const TextServiceRegistry&) = delete;

  // The desktop's registry, or null.
  static TextServiceRegistry* Current();

  // Adds service (borrowed; it removes itself when destroyed). A service
  // already listed is not added twice.
  void AddService(TextService* service);
  void RemoveService(TextService* service);
  // First service whose name equals name, or null.
  TextService* Find(const char* name) const;
  // A new connection (owned by the registry).
  TextConnection* Connect(ConsoleClient* client, TextService* service);
  // Destroys the connection.
  void Disconnect(TextConnection* connection);
  // Delivers the first queued line of every connection to its client.
  void Tick();

  const std::vector<TextService*>& Services() const { return services_; }
  const std::vector<std::unique_ptr<TextConnection>>& Connections() const { return connections_; }

 private:
  std::vector<TextService*> services_;
  std::vector<std::unique_ptr<TextConnection>> connections_;
  TextServiceRegistry* previous_;
};

}  // namespace quillet

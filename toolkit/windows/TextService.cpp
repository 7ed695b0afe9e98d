/*
 * Carries text lines between console clients and named services over connections that the registry
 * owns. A typed line enters through HandleLine, which carries out connect and disconnect commands
 * itself and hands other lines to the connected service. Replies take a slower way back: Send puts
 * them in the connection's queue, and Tick prints them later. A client holds a plain pointer to
 * its connection, so whoever removes a connection must see that this pointer is cleared too.
 */
#include "toolkit/windows/TextService.h"

#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

TextServiceRegistry* current_registry = nullptr;

constexpr char kConnect[] = "connect";
constexpr char kDisconnect[] = "disconnect";
constexpr char kNotFound[] = "service not found";

// The words of line, split at runs of spaces.
std::vector<std::string> Words(const char* line) {
  std::vector<std::string> words;
  const char* p = line;
  while (*p) {
    while (*p == ' ') ++p;
    const char* start = p;
    while (*p && *p != ' ') ++p;
    // Trailing spaces leave p equal to start and add no empty word: "connect  echo " gives
    // "connect" and "echo".
    if (p > start) words.emplace_back(start, p);
  }
  return words;
}

}  // namespace

// --- TextService ------------------------------------------------------------------

TextService::TextService(const char* name, const char* description)
    : name_(name), description_(description) {}

// Connected clients lose their connection here and get their Disconnected call while the service
// is being destroyed.
TextService::~TextService() {
  if (TextServiceRegistry* registry = TextServiceRegistry::Current()) {
    registry->RemoveService(this);
  }
}

void TextService::Receive(TextConnection&, const char*) {}

void TextService::Send(const char* line) {
  for (TextConnection* connection : Connections()) Send(*connection, line);
}

void TextService::Send(TextConnection& connection, const char* line) {
  // Null is queued as an empty line, which still takes up one Tick.
  connection.queue_.emplace_back(line ? line : "");
}

std::vector<TextConnection*> TextService::Connections() const {
  std::vector<TextConnection*> mine;
  if (TextServiceRegistry* registry = TextServiceRegistry::Current())
    for (const auto& connection : registry->Connections())
      if (connection->Service() == this) mine.push_back(connection.get());
  return mine;
}

// --- ConsoleClient ------------------------------------------------------------------

ConsoleClient::ConsoleClient(const char* name) : name_(name) {}

ConsoleClient::~ConsoleClient() {
  TextServiceRegistry* registry = TextServiceRegistry::Current();
  // Disconnected() is not called on this path, as the client itself is going away.
  if (connection_ && registry) registry->Disconnect(connection_);
  connection_ = nullptr;
}

void ConsoleClient::Connected() {}
void ConsoleClient::Disconnected() {}
void ConsoleClient::Print(const char*) {}

void ConsoleClient::HandleLine(const char* line) {
  if (!line) return;
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return;
  TextServiceRegistry* registry = TextServiceRegistry::Current();
  // Words after the service name are ignored. A bare "connect" is no command and goes to the
  // connected service like other text.
  if (words[0] == kConnect && words.size() >= 2) {
    TextService* service = registry ? registry->Find(words[1].c_str()) : nullptr;
    // This return comes before the old connection is touched, so a mistyped name does not cost the
    // client its present service.
    if (!service) {
      Print(kNotFound);
      return;
    }
    if (connection_) {
      registry->Disconnect(connection_);
      connection_ = nullptr;
      Disconnected();
    }
    connection_ = registry->Connect(this, service);
    Connected();
    return;
  }
  // The word must stand alone: "disconnect now" is passed on to the service.
  if (words.size() == 1 && words[0] == kDisconnect) {
    if (!connection_) return;
    if (registry) registry->Disconnect(connection_);
    connection_ = nullptr;
    Disconnected();
    return;
  }
  // The service gets the line as typed, with its spaces, not the split words.
  if (connection_) connection_->Service()->Receive(*connection_, line);
}

// --- TextServiceRegistry ------------------------------------------------------------

TextServiceRegistry::TextServiceRegistry() : previous_(current_registry) {
  current_registry = this;
}

TextServiceRegistry::~TextServiceRegistry() {
  // Clients may outlive the registry, so their pointers are cleared before the connections are
  // freed; they are not notified.
  for (const auto& connection : connections_) connection->Client()->connection_ = nullptr;
  connections_.clear();
  if (current_registry == this) current_registry = previous_;
}

TextServiceRegistry* TextServiceRegistry::Current() {
  return current_registry;
}

void TextServiceRegistry::AddService(TextService* service) {
  if (service && std::find(services_.begin(), services_.end(), service) == services_.end())
    services_.push_back(service);
}

void TextServiceRegistry::RemoveService(TextService* service) {
  // The service leaves the list first, so a client that tries to reconnect from Disconnected() can
  // no longer find it.
  std::erase(services_, service);
  // Collect first: Disconnected may type further lines.
  std::vector<ConsoleClient*> clients;
  for (auto it = connections_.begin(); it != connections_.end();) {
    if ((*it)->Service() == service) {
      ConsoleClient* client = (*it)->Client();
      client->connection_ = nullptr;
      clients.push_back(client);
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
  for (ConsoleClient* client : clients) client->Disconnected();
}

TextService* TextServiceRegistry::Find(const char* name) const {
  if (!name) return nullptr;
  // When two services share a name, the one added first is found.
  for (TextService* service : services_)
    if (service->Name() && std::strcmp(service->Name(), name) == 0) return service;
  return nullptr;
}

TextConnection* TextServiceRegistry::Connect(ConsoleClient* client, TextService* service) {
  connections_.push_back(std::make_unique<TextConnection>(client, service));
  return connections_.back().get();
}

void TextServiceRegistry::Disconnect(TextConnection* connection) {
  // Lines still queued are lost with the connection. The client's pointer is left for the caller
  // to clear; a pointer not in the list changes nothing.
  std::erase_if(connections_, [connection](const std::unique_ptr<TextConnection>& c) {
    return c.get() == connection;
  });
}

void TextServiceRegistry::Tick() {
  // Print may connect or disconnect: walk a snapshot and check each one is still held.
  std::vector<TextConnection*> snapshot;
  for (const auto& connection : connections_) snapshot.push_back(connection.get());
  for (TextConnection* connection : snapshot) {
    const bool held = std::any_of(connections_.begin(), connections_.end(),
                                  [connection](const auto& c) { return c.get() == connection; });
    // The held test must come first, because an earlier Print in this loop may have freed the
    // connection.
    if (!held || connection->queue_.empty()) continue;
    // The line is moved out and popped before Print, which may destroy the connection and its
    // queue. Each connection prints at most one line per Tick, so three queued lines need three
    // calls.
    const std::string line = std::move(connection->queue_.front());
    connection->queue_.pop_front();
    connection->Client()->Print(line.c_str());
  }
}

}  // namespace quillet

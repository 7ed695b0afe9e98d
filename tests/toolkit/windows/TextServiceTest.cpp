// Console text services: typed commands, connections and one line per
// connection per desktop tick.
#include <gtest/gtest.h>

#include "tests/toolkit/windows/WindowsTestSupport.h"
#include "toolkit/windows/TextService.h"

namespace quillet::test {
namespace {

// Records everything the console is told.
class RecordingClient : public ConsoleClient {
 public:
  // The log is borrowed and has to outlive the client.
  explicit RecordingClient(Log* log) : ConsoleClient("console"), log_(log) {}
  void Connected() override { log_->push_back("connected"); }
  void Disconnected() override { log_->push_back("disconnected"); }
  void Print(const char* text) override { log_->push_back(std::string("print ") + text); }

 private:
  Log* log_;
};

// Echoes every received line back in upper case, twice.
class EchoService : public TextService {
 public:
  EchoService(const char* name, Log* log) : TextService(name, "echoes lines"), log_(log) {}
  // Two replies to one line leave a queue behind, which lets the tests watch it drain over several
  // ticks.
  void Receive(TextConnection& connection, const char* line) override {
    log_->push_back(std::string(Name()) + " got " + line);
    std::string upper(line);
    // std::toupper is undefined for negative values, which a plain char may hold, hence the
    // unsigned char step.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Send(connection, upper.c_str());
    Send(connection, "again");
  }

 private:
  Log* log_;
};

class TextServiceTest : public DesktopTest {
 protected:
  TextServiceRegistry& registry() { return *desktop().TextServices(); }
  Log log_;
};

TEST_F(TextServiceTest, CommandsConnectSendAndDisconnect) {
  EchoService echo("echo", &log_);
  registry().AddService(&echo);
  // Registering the same service twice must leave a single entry, as the size check at the end
  // shows.
  registry().AddService(&echo);
  RecordingClient client(&log_);

  // The first four lines, up to the bare "connect", leave no trace in the log. "nowhere" gives the
  // not found message, and the word after "echo" is ignored. The final "hi" and "disconnect" come
  // when no connection is left and are silent.
  const char* lines[] = {"",
                         "   ",
                         "hello",
                         "connect",
                         "connect nowhere",
                         "connect   echo  extra",
                         "  hi there ",
                         "disconnect",
                         "hi",
                         "disconnect"};
  for (const char* line : lines) client.HandleLine(line);
  // Received text keeps its outer spaces: one space from the log format plus the two typed ones
  // precede "hi". The echoes are missing because no tick runs here.
  EXPECT_EQ(log_,
            (Log{"print service not found", "connected", "echo got   hi there ", "disconnected"}));
  EXPECT_EQ(client.Connection(), nullptr);
  EXPECT_EQ(registry().Services().size(), 1u);
}

TEST_F(TextServiceTest, OneLinePerConnectionPerTick) {
  EchoService echo("echo", &log_);
  registry().AddService(&echo);
  // Declared before the clients so that it is destroyed after them.
  Log second_log;
  RecordingClient first(&log_), second(&second_log);
  first.HandleLine("connect echo");
  second.HandleLine("connect echo");
  // Without a connection argument the line goes to both clients. The first client's queue then
  // holds "news", "ABC" and "again", the second's only "news".
  echo.Send("news");
  first.HandleLine("abc");
  // Drops the "connected" entries and "echo got abc", which was logged during HandleLine without
  // waiting for a tick.
  log_.clear();
  second_log.clear();
  desktop().Tick(10, 10);
  EXPECT_EQ(log_, (Log{"print news"}));
  EXPECT_EQ(second_log, (Log{"print news"}));
  // Two of these three ticks deliver "ABC" and "again"; the last finds both queues empty and must
  // add nothing.
  desktop().Tick(10, 10);
  desktop().Tick(10, 10);
  desktop().Tick(10, 10);
  EXPECT_EQ(log_, (Log{"print news", "print ABC", "print again"}));
  EXPECT_EQ(second_log, (Log{"print news"}));
}

TEST_F(TextServiceTest, ReconnectingAndDestroyingEitherSide) {
  // On the heap so that the service can be destroyed while its client is still connected.
  auto* echo = new EchoService("echo", &log_);
  EchoService other("other", &log_);
  registry().AddService(echo);
  registry().AddService(&other);
  RecordingClient client(&log_);
  client.HandleLine("connect echo");
  // Connecting while connected ends the old connection first, so one remains, not two.
  client.HandleLine("connect other");
  EXPECT_EQ(log_, (Log{"connected", "disconnected", "connected"}));
  EXPECT_EQ(registry().Connections().size(), 1u);

  client.HandleLine("connect echo");
  // Still queued when the service is deleted; the tick afterwards must not print it.
  echo->Send("pending");
  log_.clear();
  delete echo;  // its connection goes, and the client is told
  EXPECT_EQ(log_, (Log{"disconnected"}));
  EXPECT_EQ(client.Connection(), nullptr);
  EXPECT_TRUE(registry().Connections().empty());
  desktop().Tick(10, 10);
  EXPECT_EQ(log_, (Log{"disconnected"}));

  {
    // Now the client goes first, with "bye" still waiting. Its destruction has to remove the
    // connection, or the next tick would deliver to a dead object.
    RecordingClient short_lived(&log_);
    short_lived.HandleLine("connect other");
    other.Send("bye");
  }
  EXPECT_TRUE(registry().Connections().empty());
  // Nothing is asserted after this tick; it only has to complete with the client gone.
  desktop().Tick(10, 10);
}

}  // namespace
}  // namespace quillet::test

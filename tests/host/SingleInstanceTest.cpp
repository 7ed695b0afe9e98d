/*
 * Checks how several starts of the program settle on one running instance. The first object to
 * claim a name owns it until destroyed; a later claim on that name fails and leaves its request
 * with the owner, which collects it through Poll. Separate SingleInstance objects in one process
 * play the parts of separate starts.
 */
#include "host/SingleInstance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

std::string UniqueName(const char* tag) {
  // The process id keeps test runs going on at the same time from claiming each other's names, and
  // the tag does so for the tests within a run.
  return SingleInstance::NameFor(getuid(),
                                 std::string("/test/") + tag + "/" + std::to_string(getpid()));
}

TEST(SingleInstance, SecondStartReachesTheFirst) {
  const std::string name = UniqueName("second");
  SingleInstance first;
  ASSERT_EQ(first.TryClaim(name, ""), SingleInstance::Claim::kFirst);
  std::vector<std::string> requests;
  EXPECT_FALSE(first.Poll(&requests));

  SingleInstance second;
  EXPECT_EQ(second.TryClaim(name, "/books/a b.djvu"), SingleInstance::Claim::kOtherRunning);
  SingleInstance third;
  EXPECT_EQ(third.TryClaim(name, ""), SingleInstance::Claim::kOtherRunning);
  ASSERT_TRUE(first.Poll(&requests));
  // Requests come out in order of arrival. A claim with a file sends raise and then open, one with
  // an empty file only raise, and the space in the path survives.
  EXPECT_EQ(requests, (std::vector<std::string>{"raise", "open /books/a b.djvu", "raise"}));
}

TEST(SingleInstance, NamesSeparateFoldersAndUsers) {
  EXPECT_NE(SingleInstance::NameFor(1000, "/a"), SingleInstance::NameFor(1000, "/b"));
  EXPECT_NE(SingleInstance::NameFor(1000, "/a"), SingleInstance::NameFor(1001, "/a"));
  // Even the largest 32-bit user id with a 5000-character folder must give a bounded name.
  EXPECT_LE(SingleInstance::NameFor(4294967295u, std::string(5000, 'x')).size(), 107u);

  SingleInstance a, b;
  EXPECT_EQ(a.TryClaim(UniqueName("a"), ""), SingleInstance::Claim::kFirst);
  EXPECT_EQ(b.TryClaim(UniqueName("b"), ""), SingleInstance::Claim::kFirst);
}

TEST(SingleInstance, NameIsFreeAgainWhenTheFirstEnds) {
  const std::string name = UniqueName("ends");
  {
    // The inner scope destroys the owner, which releases the name before the second claim.
    SingleInstance first;
    ASSERT_EQ(first.TryClaim(name, ""), SingleInstance::Claim::kFirst);
  }
  SingleInstance again;
  EXPECT_EQ(again.TryClaim(name, ""), SingleInstance::Claim::kFirst);
}

TEST(SingleInstance, FileNamesThatWouldSplitARequestAreNotSent) {
  const std::string name = UniqueName("split");
  SingleInstance first;
  ASSERT_EQ(first.TryClaim(name, ""), SingleInstance::Claim::kFirst);
  // The line break would turn one file name into two requests, so Send refuses it and the owner
  // receives nothing.
  EXPECT_FALSE(SingleInstance::Send(name, "a.djvu\nopen /etc/passwd"));
  std::vector<std::string> requests;
  EXPECT_FALSE(first.Poll(&requests));
}

}  // namespace
}  // namespace quillet

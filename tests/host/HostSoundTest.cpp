// Sound through the headless host: the null device returns buffers on the
// virtual clock and the notices reach the players on the main thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/HostTestSupport.h"
#include "toolkit/runtime/HostVolume.h"
#include "toolkit/runtime/VfsFolder.h"
#include "toolkit/sound/SoundPlayer.h"
#include "toolkit/sound/SoundSource.h"
#include "toolkit/sound/SoundSystem.h"
#include "toolkit/sound/WaveSound.h"

namespace quillet {
namespace {

// A PCM WAV of `bytes` sample bytes: 22050 Hz, 16-bit, mono.
void WriteWave(const std::string& path, std::uint32_t bytes) {
  std::vector<std::uint8_t> v(44 + bytes, 0);
  auto put = [&](std::size_t at, std::uint32_t x, int n) {
    for (int i = 0; i < n; ++i) v[at + i] = (x >> (8 * i)) & 0xFF;
  };
  put(22, 1, 2);
  put(24, 22050, 4);
  put(34, 16, 2);
  put(40, bytes, 4);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size()));
}

class HostSound : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "host_sound";
    std::filesystem::create_directories(dir_);
    WriteWave(dir_ + "/one_second.wav", 44100);
    WriteWave(dir_ + "/short.wav", 4410);
  }
  // The sound `name` over `file`, from a set built over the test folder.
  SoundResource* Sound(HostVolume& volume, const char* name, const char* file) {
    auto* set = new SoundSet("S");
    set->Add(new WaveSound(name, volume.Root()->FindFile(file)));
    SoundSystem::Instance()->AddSet(set);
    return SoundSystem::Instance()->FindSound(name);
  }
  std::string dir_;
};

TEST_F(HostSound, BuffersComeBackOnTheVirtualClock) {
  HeadlessHost h("wait 500\nwait 600\nquit\n");
  HostVolume volume(dir_.c_str());
  SoundResource* sound = Sound(volume, "Long", "one_second.wav");
  SoundSystem* system = SoundSystem::Instance();
  system->Play(sound, false);
  ASSERT_EQ(system->ActiveCount(), 1);
  EXPECT_EQ(system->Active(0)->Queued(), 4);

  // Five buffers of 200 ms: after 500 ms two have come back and been refilled.
  while (h.host->TickCount() < 500) h.host->WaitEvent();
  ASSERT_EQ(system->ActiveCount(), 1);
  EXPECT_EQ(system->Active(0)->Queued(), 3);  // the fifth and last is queued
  while (h.host->WaitEvent().kind != InputEventKind::kQuit) {
  }
  EXPECT_GE(h.host->TickCount(), 1000u);
  EXPECT_EQ(system->ActiveCount(), 0);
  EXPECT_EQ(sound->LockCount(), 0);
  EXPECT_EQ(h.backend->NullSound().OpenOutputs(), 0);
}

TEST_F(HostSound, BackgroundSwitchDrainsThroughDelay) {
  HeadlessHost h("wait 1000\nquit\n");
  HostVolume volume(dir_.c_str());
  SoundResource* a = Sound(volume, "Short", "short.wav");
  SoundResource* b = Sound(volume, "Long", "one_second.wav");
  SoundSystem* system = SoundSystem::Instance();
  system->SetBackground(a);
  ASSERT_EQ(system->ActiveCount(), 1);
  const std::uint32_t before = h.host->TickCount();
  system->SetBackground(b);
  // The stopped player's buffers came back through Delay's 10 ms steps.
  EXPECT_GE(h.host->TickCount(), before + 10);
  EXPECT_LT(h.host->TickCount(), before + SoundSystem::kDrainLimitMs);
  ASSERT_EQ(system->ActiveCount(), 1);
  EXPECT_EQ(system->Active(0)->Source()->Sound(), b);
  EXPECT_EQ(a->LockCount(), 0);
}

}  // namespace
}  // namespace quillet

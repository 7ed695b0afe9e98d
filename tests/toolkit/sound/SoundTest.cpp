/*
 * Plays WAV and Ogg Vorbis files through SoundSystem into a fake wave device and checks the bytes,
 * buffer sizes, active players and lock counts that result. A test writes its files into a private
 * folder, wraps them in sound objects over a HostVolume of that folder and calls Play, Stop or
 * SetBackground. The device records what is queued and holds each buffer until ReturnOne, Drain or
 * Deliver passes it to SoundSystem::BufferDone, so the test decides when playback moves on. Files
 * have to be written before the first sound is created, because the volume is built once and then
 * kept.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/runtime/BlockStore.h"
#include "toolkit/runtime/DescriptionFile.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/runtime/HostVolume.h"
#include "toolkit/runtime/VfsFolder.h"
#include "toolkit/sound/SoundPlayer.h"
#include "toolkit/sound/SoundSource.h"
#include "toolkit/sound/SoundSystem.h"
#include "toolkit/sound/VorbisSound.h"
#include "toolkit/sound/WaveSound.h"

namespace quillet {
namespace {

// A wave device for tests: outputs keep their queued buffers until the test
// hands them back, in order, as the host would on a buffer-done notice.
class FakeDevice : public WaveDevice {
 public:
  // An output enters itself in device->outputs when it is built and leaves when it is destroyed.
  // The device never deletes one, so an empty list shows that the outputs were closed by the code
  // under test.
  struct Output : WaveOutput {
    FakeDevice* device;
    std::uint32_t serial;
    WaveFormat format;
    std::vector<WaveBuffer*> queued;
    Output(FakeDevice* d, std::uint32_t s, const WaveFormat& f) : device(d), serial(s), format(f) {
      device->outputs.push_back(this);
    }
    ~Output() override {
      auto& v = device->outputs;
      v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    bool Queue(WaveBuffer* b) override {
      queued.push_back(b);
      // The bytes are copied at queue time because a returned buffer may be refilled with other
      // data. `played` is therefore in queue order and includes buffers that were never handed
      // back.
      device->played.insert(device->played.end(), b->data, b->data + b->length);
      device->lengths.push_back(b->length);
      return true;
    }
    // Reset does not call BufferDone itself; it turns the queued buffers into notices that wait
    // for Deliver. Between the two, a stopped player still counts as active, which several tests
    // rely on. A notice carries the serial and not the output, since the output may be gone by the
    // time it is delivered.
    void Reset() override {
      for (WaveBuffer* b : queued) device->notices.push_back({serial, b});
      queued.clear();
    }
  };

  WaveOutput* Open(const WaveFormat& format, std::uint32_t serial) override {
    // Recorded before the refusal, so a test can tell a failed open from one that was never tried.
    opened.push_back(format);
    if (refuse) return nullptr;
    return new Output(this, serial, format);
  }
  // The host's Delay: delivers the notices that are on their way.
  void Idle(std::uint32_t) override {
    // Counted even when nothing is delivered, so a test can measure how long the system was
    // willing to wait.
    ++idles;
    if (deliver_on_idle) Deliver();
  }

  // Hands back the oldest queued buffer of output `index`.
  bool ReturnOne(std::size_t index = 0) {
    if (index >= outputs.size() || outputs[index]->queued.empty()) return false;
    Output* o = outputs[index];
    WaveBuffer* b = o->queued.front();
    // The buffer leaves the queue before BufferDone runs, because that call may queue the same
    // buffer again or destroy the output. `o` must not be used after it.
    o->queued.erase(o->queued.begin());
    SoundSystem::Instance()->BufferDone(o->serial, b);
    return true;
  }
  // Hands back buffers until every output is empty (or a limit is hit).
  void Drain() {
    // Only output 0 is served; when it is destroyed, the next one moves to index 0. The loop also
    // stops when output 0 has nothing queued. The limit of 10000 is for looping sounds, whose
    // buffers are refilled each time they come back.
    for (int i = 0; i < 10000 && !outputs.empty(); ++i) {
      if (!ReturnOne(0)) break;
    }
  }
  void Deliver() {
    std::vector<std::pair<std::uint32_t, WaveBuffer*>> now;
    // BufferDone may close outputs and so add notices. Swapping the list out first keeps the loop
    // valid, and anything added meanwhile waits for the next Deliver.
    now.swap(notices);
    for (auto& n : now) SoundSystem::Instance()->BufferDone(n.first, n.second);
  }

  std::vector<WaveFormat> opened;
  std::vector<Output*> outputs;
  std::vector<std::uint8_t> played;
  std::vector<std::uint32_t> lengths;
  std::vector<std::pair<std::uint32_t, WaveBuffer*>> notices;
  bool refuse = false;
  // False imitates a device that never gives its buffers back.
  bool deliver_on_idle = true;
  int idles = 0;
};

std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  // i * 7 alone would repeat every 256 bytes. The i / 251 term shifts later stretches, so byte 0
  // is 0 but byte 256 is 1, and data taken from the wrong place shows up in a comparison.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return v;
}

// Stores the low 16 bits, low byte first as RIFF wants. The vector must already reach past at + 1,
// since nothing is appended.
void Put16(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
  v[at] = x & 0xFF;
  v[at + 1] = (x >> 8) & 0xFF;
}
void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = (x >> (8 * i)) & 0xFF;
}

// A canonical 44-byte-header PCM WAV; `claimed` is the data length the
// header states (normally samples.size()).
std::vector<std::uint8_t> Wav(const std::vector<std::uint8_t>& samples, std::uint32_t claimed,
                              int rate = 22050, int channels = 1, int bits = 16) {
  std::vector<std::uint8_t> v(44, 0);
  std::copy_n("RIFF", 4, v.begin());
  // The RIFF length leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data. A claimed
  // length of 0xFFFFFFFF wraps this sum to 35, which makes the header contradict itself as well as
  // the file.
  Put32(v, 4, 36 + claimed);
  std::copy_n("WAVEfmt ", 8, v.begin() + 8);
  Put32(v, 16, 16);
  Put16(v, 20, 1);
  Put16(v, 22, channels);
  Put32(v, 24, rate);
  // Derived from the arguments, so 22050 Hz, mono, 16 bits gives 44100 bytes per second. Zero
  // channels or a zero rate give zero here too.
  Put32(v, 28, rate * channels * bits / 8);
  // Whole-number division: 16-bit mono gives 2, 12-bit mono gives 1.
  Put16(v, 32, channels * bits / 8);
  Put16(v, 34, bits);
  std::copy_n("data", 4, v.begin() + 36);
  Put32(v, 40, claimed);
  v.insert(v.end(), samples.begin(), samples.end());
  return v;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    dir_ = testing::TempDir() + "sound_" + std::to_string(::getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    store_ = std::make_unique<BlockStore>();
    system_ = std::make_unique<SoundSystem>(&device_);
  }
  void TearDown() override {
    // The system goes first because its sounds were given files of the volume and strings of
    // names_. Left to the members' own destruction order, names_ and volume_ would go before
    // system_.
    system_.reset();
    volume_.reset();
    store_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Call this before the first Root() or Sound() of a test. The folder part of `name` must already
  // exist.
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // The volume over the test folder, read after the files are written.
  VfsFolder& Root() {
    if (!volume_) volume_.reset(new HostVolume(dir_.c_str()));
    return *volume_->Root();
  }
  // A WaveSound over file `name`, owned by a set of the system.
  template <class Kind>
  Kind* Sound(const std::string& name) {
    VfsFile* file = Root().FindFile(name.c_str());
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_NE(file, nullptr) << name;
    // The sound is given a bare pointer to the name. Each string has its own heap object, so the
    // pointer stays good when names_ grows; short strings stored directly in the vector would
    // move.
    names_.push_back(std::make_unique<std::string>(name));
    auto* sound = new Kind(names_.back()->c_str(), file);
    // Each call makes a new set, and they are all named "Test", so tests use the returned pointer
    // and do not look these sounds up by name.
    auto* set = new SoundSet("Test");
    set->Add(sound);
    system_->AddSet(set);
    return sound;
  }

  std::string dir_;
  FakeDevice device_;
  std::unique_ptr<BlockStore> store_;
  std::unique_ptr<SoundSystem> system_;
  std::unique_ptr<HostVolume> volume_;
  std::vector<std::unique_ptr<std::string>> names_;
};

TEST_F(SoundTest, MonoWaveAt22050QueuesFourBuffersOf8820AndPlaysEveryByteOnce) {
  const std::vector<std::uint8_t> samples = Pattern(44100);  // one second
  Write("click.wav", Wav(samples, 44100));
  WaveSound* sound = Sound<WaveSound>("click.wav");
  system_->Play(sound, false);

  ASSERT_EQ(device_.opened.size(), 1u);
  const WaveFormat& f = device_.opened[0];
  EXPECT_EQ(f.channels, 1);
  EXPECT_EQ(f.rate, 22050u);
  EXPECT_EQ(f.bits, 16);
  EXPECT_EQ(f.block_align, 2);
  EXPECT_EQ(f.bytes_per_second, 44100u);
  ASSERT_EQ(system_->ActiveCount(), 1);
  SoundPlayer* player = system_->Active(0);
  // 8820 bytes are 200 ms at 44100 bytes per second. Four buffers take 35280 bytes at once, and
  // the last 8820 can only follow when the first buffer comes back.
  EXPECT_EQ(player->BufferSize(), 8820u);
  EXPECT_EQ(player->Queued(), 4);
  EXPECT_EQ(device_.lengths, (std::vector<std::uint32_t>(4, 8820)));
  EXPECT_EQ(sound->LockCount(), 1);

  device_.Drain();
  EXPECT_EQ(device_.played, samples);
  // The data ends exactly at a buffer's end, so this also shows that no empty sixth buffer is
  // queued.
  EXPECT_EQ(device_.lengths, (std::vector<std::uint32_t>(5, 8820)));  // 5 x 8820 = 44100
  EXPECT_EQ(system_->ActiveCount(), 0);
  EXPECT_TRUE(device_.outputs.empty());
  EXPECT_EQ(sound->LockCount(), 0);
  EXPECT_EQ(sound->Data(), nullptr);
}

TEST_F(SoundTest, LoopingShortSoundFillsEveryBufferByRewinding) {
  const std::vector<std::uint8_t> samples = Pattern(1000);
  Write("tick.wav", Wav(samples, 1000));
  WaveSound* sound = Sound<WaveSound>("tick.wav");
  system_->Play(sound, true);
  ASSERT_EQ(system_->ActiveCount(), 1);
  // 4 buffers from Play and 6 refills make the 10 expected below. One buffer holds the sound 8
  // times plus 820 bytes, so the next must carry on at byte 820 and not start afresh.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(device_.ReturnOne());
  EXPECT_EQ(device_.lengths, (std::vector<std::uint32_t>(10, 8820)));
  for (std::size_t i = 0; i < device_.played.size(); ++i) {
    ASSERT_EQ(device_.played[i], samples[i % 1000]) << i;
  }

  system_->Stop(sound);
  // Stop only marks the player as finished. It stays in the active list, and the sound stays
  // locked, until the device has returned the buffers.
  EXPECT_TRUE(system_->Active(0)->Finished());
  device_.Deliver();
  EXPECT_EQ(system_->ActiveCount(), 0);
  EXPECT_EQ(sound->LockCount(), 0);
}

TEST_F(SoundTest, WaveWhoseHeaderDisagreesWithItsFilePlaysOnlyWhatTheFileHolds) {
  struct Case {
    const char* name;
    std::size_t held;       // sample bytes in the file
    std::uint32_t claimed;  // data length in the header
    std::size_t played;
  } cases[] = {
      {"claims_more.wav", 300, 100000, 300},
      {"claims_less.wav", 300, 100, 100},
      {"claims_huge.wav", 20, 0xFFFFFFFF, 20},
      {"odd.wav", 301, 301, 301},
  };
  // All files are written before the loop that plays them, since the first Sound() call fixes the
  // volume.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.name, Wav(Pattern(c.held), c.claimed));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The device collects bytes over the whole test, so each case starts from an empty record.
    device_.played.clear();
    system_->Play(Sound<WaveSound>(c.name), false);
    device_.Drain();
    const std::vector<std::uint8_t> expected = Pattern(c.held);
    EXPECT_EQ(device_.played,
              std::vector<std::uint8_t>(expected.begin(), expected.begin() + c.played));
    EXPECT_EQ(system_->ActiveCount(), 0);
  }
}

TEST_F(SoundTest, UnusableWavesPlayNothingAndStayUnlocked) {
  std::vector<std::uint8_t> bits12 = Wav(Pattern(100), 100, 22050, 1, 12);
  std::vector<std::uint8_t> no_channels = Wav(Pattern(100), 100, 22050, 0, 16);
  std::vector<std::uint8_t> no_rate = Wav(Pattern(100), 100, 0, 1, 16);
  std::vector<std::uint8_t> short_header = Wav(Pattern(0), 0);
  // 30 bytes end inside the format fields, before the bits per sample at offset 34.
  short_header.resize(30);
  Write("bits12.wav", bits12);
  Write("nochannels.wav", no_channels);
  Write("norate.wav", no_rate);
  Write("short.wav", short_header);
  Write("empty.wav", {});
  for (const char* name :
       {"bits12.wav", "nochannels.wav", "norate.wav", "short.wav", "empty.wav"}) {
    SCOPED_TRACE(name);
    WaveSound* sound = Sound<WaveSound>(name);
    // Asks for a loop, so a wave that was wrongly accepted would stay active and be noticed.
    system_->Play(sound, true);
    EXPECT_EQ(system_->ActiveCount(), 0);
    EXPECT_EQ(sound->LockCount(), 0);
  }
  // These waves are turned down before the device is asked for an output, unlike the refusal in
  // OutputThatCannotOpenDropsTheSource.
  EXPECT_TRUE(device_.opened.empty());
}

TEST_F(SoundTest, LoopingEmptySoundFinishesInsteadOfSpinning) {
  Write("silent.wav", Wav({}, 0));
  WaveSound* sound = Sound<WaveSound>("silent.wav");
  // Rewinding a sound without samples never yields a byte, so filling a buffer has to give up
  // after a rewind that brings nothing.
  system_->Play(sound, true);
  EXPECT_EQ(system_->ActiveCount(), 0);
  EXPECT_TRUE(device_.played.empty());
  EXPECT_EQ(sound->LockCount(), 0);
}

TEST_F(SoundTest, OutputThatCannotOpenDropsTheSource) {
  Write("a.wav", Wav(Pattern(100), 100));
  WaveSound* sound = Sound<WaveSound>("a.wav");
  device_.refuse = true;
  system_->Play(sound, false);
  // The open was tried once and refused; the lock taken for playing must still be given back.
  EXPECT_EQ(device_.opened.size(), 1u);
  EXPECT_EQ(system_->ActiveCount(), 0);
  EXPECT_EQ(sound->LockCount(), 0);
}

TEST_F(SoundTest, DisabledSystemAndNoSoundPlayNothing) {
  Write("a.wav", Wav(Pattern(100), 100));
  WaveSound* sound = Sound<WaveSound>("a.wav");
  system_->SetOption(0);
  system_->Play(sound, false);
  system_->Play(nullptr, false);
  EXPECT_TRUE(device_.opened.empty());
  system_->SetOption(1);
  system_->Play(sound, false);
  EXPECT_EQ(device_.opened.size(), 1u);
}

TEST_F(SoundTest, NoticesForAPlayerThatIsGoneAreIgnored) {
  Write("a.wav", Wav(Pattern(20000), 20000));
  WaveSound* sound = Sound<WaveSound>("a.wav");
  system_->Play(sound, false);
  ASSERT_EQ(system_->ActiveCount(), 1);
  // Both values are read while the player is alive, because they are used after it has gone.
  const std::uint32_t serial = system_->Active(0)->Serial();
  WaveBuffer* stale = device_.outputs[0]->queued[0];
  system_->Stop(sound);
  device_.Deliver();
  EXPECT_EQ(system_->ActiveCount(), 0);
  // The serial no longer matches a player, so the notice has to be dropped on that alone, without
  // looking at the buffer.
  system_->BufferDone(serial, stale);  // must not touch the freed buffer
  system_->BufferDone(0, nullptr);
}

TEST_F(SoundTest, BackgroundSwitchWaitsForTheOldPlayerToDrain) {
  Write("a.wav", Wav(Pattern(1000), 1000));
  Write("b.wav", Wav(Pattern(2000), 2000));
  WaveSound* a = Sound<WaveSound>("a.wav");
  WaveSound* b = Sound<WaveSound>("b.wav");
  system_->SetBackground(a);
  ASSERT_EQ(system_->ActiveCount(), 1);
  SoundPlayer* first = system_->Active(0);
  EXPECT_TRUE(first->Loop());
  system_->SetBackground(a);  // already playing: nothing happens
  EXPECT_EQ(system_->ActiveCount(), 1);
  EXPECT_EQ(system_->Active(0), first);

  // The switch stops the old player and then idles. The fake device's Idle delivers the pending
  // notices, so `a` is drained and unlocked before this call returns.
  system_->SetBackground(b);
  EXPECT_GE(device_.idles, 1);
  ASSERT_EQ(system_->ActiveCount(), 1);
  EXPECT_EQ(system_->Active(0)->Source()->Sound(), b);
  EXPECT_EQ(system_->Background(), b);
  EXPECT_EQ(a->LockCount(), 0);

  // A device that never gives its buffers back cannot hang the switch.
  device_.deliver_on_idle = false;
  device_.idles = 0;
  system_->SetBackground(a);
  // Each Idle call counts as 10 ms of waiting, so the limit is reached after kDrainLimitMs / 10
  // calls, and the new background then starts anyway.
  EXPECT_EQ(device_.idles, static_cast<int>(SoundSystem::kDrainLimitMs / 10));
  ASSERT_EQ(system_->ActiveCount(), 1);
  EXPECT_EQ(system_->Active(0)->Source()->Sound(), a);
  EXPECT_EQ(b->LockCount(), 0);
  system_->SetBackground(nullptr);
  EXPECT_EQ(system_->ActiveCount(), 0);
}

TEST_F(SoundTest, SetsLoadFromDescriptionsAndFindSoundResolvesNames) {
  std::filesystem::create_directories(dir_ + "/ui");
  Write("ui/Click.wav", Wav(Pattern(10), 10));
  Write("ui/other.wav", Wav(Pattern(10), 10));
  Write("ui/Silence.wav", Wav(Pattern(10), 10));
  Write("Beep.wav", Wav(Pattern(10), 10));
  Write("Click.wav", Wav(Pattern(10), 10));
  DescriptionRegistry descriptions;
  // Ui reads from the folder "ui", Root names no folder and uses the top one, and Lost names a
  // folder that does not exist but still counts as a set. Click is in both Ui and Root, so the
  // lookups below can tell a qualified name from a plain one.
  ASSERT_TRUE(descriptions.AddFile(DescriptionFile::FromText(
      "Ui:SoundSet(ui) { Click:Wave; Pop:Wave(\"other.wav\"); Silence:Wave; Gone:Wave; "
      "Pic:DIBitmap; }\n"
      "Root:SoundSet { Beep:Wave; Click:Wave; }\n"
      "Lost:SoundSet(nowhere) { Click:Wave; }\n")));
  system_->LoadSets(descriptions, Root());
  ASSERT_EQ(system_->SetCount(), 3);

  SoundResource* ui_click = system_->FindSound("Ui.Click");
  SoundResource* root_click = system_->FindSound("Root.Click");
  ASSERT_NE(ui_click, nullptr);
  ASSERT_NE(root_click, nullptr);
  EXPECT_NE(ui_click, root_click);
  EXPECT_EQ(system_->FindSound("Click"), ui_click);  // first set in load order
  EXPECT_NE(system_->FindSound("Pop"), nullptr);
  EXPECT_NE(system_->FindSound("Beep"), nullptr);
  EXPECT_EQ(system_->FindSound("Ui.Beep"), nullptr);
  EXPECT_EQ(system_->FindSound("Gone"), nullptr);  // no file
  EXPECT_EQ(system_->FindSound("Pic"), nullptr);   // not a sound type
  EXPECT_EQ(system_->FindSound("Nope.Click"), nullptr);
  EXPECT_EQ(system_->FindSound("Silence"), nullptr);  // even though a set holds one
  EXPECT_EQ(system_->FindSound(""), nullptr);
  EXPECT_EQ(system_->FindSound(nullptr), nullptr);
  EXPECT_EQ(system_->FindSound("click"), nullptr);  // case-sensitive

  // There is no Pop.wav, so this can only play if the set took the file name "other.wav" from the
  // description.
  system_->Play(system_->FindSound("Pop"), false);
  device_.Drain();
  EXPECT_EQ(device_.played, Pattern(10));
}

// Ogg Vorbis fixtures are made with the Debian encoder from a WAV the test writes.
class VorbisTest : public SoundTest {
 protected:
  // Both names are relative to dir_. False means that oggenc could not be run or reported an
  // error.
  bool Encode(const std::string& wav, const std::string& ogg) {
    const std::string command =
        "oggenc -Q -o '" + dir_ + "/" + ogg + "' '" + dir_ + "/" + wav + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  void SetUp() override {
    // The base runs first so that its members exist and the folder is cleaned up even when the
    // test is skipped.
    SoundTest::SetUp();
    if (std::system("command -v oggenc >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "oggenc (vorbis-tools) is not installed; scripts/setup installs it";
    }
  }
};

std::vector<std::uint8_t> Sine(int samples, int channels) {
  std::vector<std::uint8_t> v(static_cast<std::size_t>(samples) * channels * 2);
  for (int i = 0; i < samples; ++i) {
    for (int c = 0; c < channels; ++c) {
      // Each channel gets its own pitch, so swapped or mixed channels would not match. A peak of
      // 8000 stays well inside the 16-bit range.
      const auto s = static_cast<std::int16_t>(8000 * std::sin(i * (0.05 + 0.02 * c)));
      // Channels are interleaved: in stereo, sample 1 of channel 1 starts at byte (1 * 2 + 1) * 2
      // = 6.
      const std::size_t at = (static_cast<std::size_t>(i) * channels + c) * 2;
      v[at] = static_cast<std::uint8_t>(s & 0xFF);
      v[at + 1] = static_cast<std::uint8_t>((s >> 8) & 0xFF);
    }
  }
  return v;
}

TEST_F(VorbisTest, DecodesToTheEncodedLength) {
  struct Case {
    int samples, channels, rate;
  } cases[] = {{11025, 1, 22050}, {4410, 2, 44100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    const std::string base = "tone" + std::to_string(c.channels);
    const std::vector<std::uint8_t> pcm = Sine(c.samples, c.channels);
    Write(base + ".wav", Wav(pcm, static_cast<std::uint32_t>(pcm.size()), c.rate, c.channels));
    ASSERT_TRUE(Encode(base + ".wav", base + ".ogg"));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    const std::string base = "tone" + std::to_string(c.channels);
    const std::vector<std::uint8_t> pcm = Sine(c.samples, c.channels);
    VorbisSound* sound = Sound<VorbisSound>(base + ".ogg");
    // The source created below takes over this lock and releases it when destroyed, which is why
    // the test never unlocks the sound itself.
    ASSERT_TRUE(sound->Lock());
    ASSERT_NE(sound->Decoder(), nullptr);
    std::unique_ptr<SoundSource> source(sound->CreateSource());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Rate(), static_cast<std::uint32_t>(c.rate));
    EXPECT_EQ(source->Channels(), c.channels);
    EXPECT_EQ(source->Bits(), 16);
    const std::uint32_t expected = static_cast<std::uint32_t>(c.samples * c.channels * 2);
    EXPECT_EQ(source->Length(), expected);
    // Reads ask for 3000 bytes at a time, even when all expected bytes have arrived, so the buffer
    // needs room beyond `expected`.
    std::vector<std::uint8_t> decoded(expected + 4096);
    std::uint32_t total = 0, got = 0;
    while ((got = source->Read(decoded.data() + total, 3000)) > 0) total += got;
    EXPECT_EQ(total, expected);
    EXPECT_FALSE(source->AtEnd());
    // Decoded samples follow the tone closely (lossy, but not noise).
    double error = 0;
    for (std::uint32_t i = 0; i + 1 < expected; i += 2) {
      const auto want = static_cast<std::int16_t>(pcm[i] | pcm[i + 1] << 8);
      const auto have = static_cast<std::int16_t>(decoded[i] | decoded[i + 1] << 8);
      error += std::abs(want - have);
    }
    // The mean difference per 16-bit value must stay under 400, which is 5 percent of the tone's
    // peak of 8000.
    EXPECT_LT(error / (expected / 2), 400.0);

    source->Rewind();
    EXPECT_EQ(source->Read(decoded.data(), 100), 100u);
    source.reset();  // unlocks once
    EXPECT_EQ(sound->LockCount(), 0);
    EXPECT_EQ(sound->Decoder(), nullptr);
  }
}

TEST_F(VorbisTest, PlaysThroughThePlayerAndLoops) {
  // 2205 samples are 4410 bytes, half a buffer, so in the looping part below each 8820-byte buffer
  // takes two passes.
  const std::vector<std::uint8_t> pcm = Sine(2205, 1);  // 100 ms at 22050 Hz
  Write("short.wav", Wav(pcm, static_cast<std::uint32_t>(pcm.size())));
  ASSERT_TRUE(Encode("short.wav", "short.ogg"));
  VorbisSound* sound = Sound<VorbisSound>("short.ogg");
  system_->Play(sound, false);
  device_.Drain();
  // Only the size is compared, because the lossy encoding changes the sample values.
  EXPECT_EQ(device_.played.size(), pcm.size());
  EXPECT_EQ(system_->ActiveCount(), 0);
  EXPECT_EQ(sound->LockCount(), 0);

  device_.lengths.clear();
  system_->Play(sound, true);
  ASSERT_EQ(system_->ActiveCount(), 1);
  EXPECT_EQ(device_.lengths, (std::vector<std::uint32_t>(4, 8820)));
  system_->Stop(sound);
  device_.Deliver();
  EXPECT_EQ(system_->ActiveCount(), 0);
}

TEST_F(VorbisTest, DamagedStreamsPlayNothing) {
  const std::vector<std::uint8_t> pcm = Sine(22050, 1);
  Write("good.wav", Wav(pcm, static_cast<std::uint32_t>(pcm.size())));
  ASSERT_TRUE(Encode("good.wav", "good.ogg"));
  std::ifstream in(dir_ + "/good.ogg", std::ios::binary);
  std::vector<std::uint8_t> ogg((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  ASSERT_GT(ogg.size(), 200u);
  // 40 bytes break off inside the first Ogg page, before the Vorbis identification header is
  // complete.
  Write("head.ogg", std::vector<std::uint8_t>(ogg.begin(), ogg.begin() + 40));
  Write("junk.ogg", Pattern(5000));
  Write("empty.ogg", {});
  std::vector<std::uint8_t> cut(ogg.begin(), ogg.begin() + ogg.size() / 2);
  Write("half.ogg", cut);
  for (const char* name : {"head.ogg", "junk.ogg", "empty.ogg"}) {
    SCOPED_TRACE(name);
    VorbisSound* sound = Sound<VorbisSound>(name);
    system_->Play(sound, true);
    EXPECT_EQ(system_->ActiveCount(), 0);
    EXPECT_EQ(sound->LockCount(), 0);
  }
  // Half a stream is refused or plays what decodes; either way it ends.
  device_.played.clear();
  VorbisSound* half = Sound<VorbisSound>("half.ogg");
  // Looping is on, yet the damaged stream must not start over: repeated passes would carry
  // `played` beyond the full length and leave the player active when Drain reaches its limit.
  system_->Play(half, true);
  device_.Drain();
  EXPECT_LT(device_.played.size(), pcm.size());
  EXPECT_EQ(system_->ActiveCount(), 0);
  EXPECT_EQ(half->LockCount(), 0);
}

}  // namespace
}  // namespace quillet

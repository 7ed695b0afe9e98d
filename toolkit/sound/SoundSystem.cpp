/*
 * Owns the sound sets, lists the active players and routes buffer notices to them by serial. Play
 * locks a sound, has it make a source and gives that to a new player; the lock travels with the
 * source and is released when the player deletes it. Players enter and leave the active list
 * themselves, so a call that reaches a player's Start or BufferDone may shorten the list.
 */
#include "toolkit/sound/SoundSystem.h"

#include <cstring>

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/runtime/String.h"
#include "toolkit/runtime/VfsFolder.h"
#include "toolkit/sound/SoundResource.h"
#include "toolkit/sound/SoundSource.h"
#include "toolkit/sound/VorbisSound.h"
#include "toolkit/sound/WaveSound.h"

namespace quillet {

namespace {
SoundSystem* gSoundSystem = nullptr;
}

// The flag makes a list delete its items: sets_ owns its sets, while active_ only refers to
// players.
SoundSystem::SoundSystem(WaveDevice* device) : device_(device), sets_(true), active_(false) {
  gSoundSystem = this;
}

SoundSystem::~SoundSystem() {
  for (std::uint16_t i = 0; i < active_.Count(); ++i) active_.Item(i)->Stop();
  // Players take themselves off the list as they go.
  while (SoundPlayer* p = active_.Item(0)) delete p;
  background_ = nullptr;
  // Sets go after the players, since deleting a player's source still unlocks its sound.
  sets_.Clear();
  if (gSoundSystem == this) gSoundSystem = nullptr;
}

SoundSystem* SoundSystem::Instance() {
  return gSoundSystem;
}

SoundPlayer* SoundSystem::CreatePlayer(SoundSource* source, bool loop) {
  if (!source) return nullptr;
  // Serial 0 is never used, so a cleared notice never matches.
  if (next_serial_ == 0) ++next_serial_;
  // After serial 4294967295 the counter wraps to 0, which the test above turns into 1.
  auto* player = new SoundPlayer(this, source, loop, next_serial_++);
  if (!player) {
    delete source;
    return nullptr;
  }
  if (player->OpenFailed()) {
    delete player;  // deletes the source
    return nullptr;
  }
  return player;
}

void SoundSystem::AddSet(SoundSet* set) {
  if (set && !sets_.Add(set)) delete set;
}

void SoundSystem::LoadSets(const DescriptionRegistry& descriptions, VfsFolder& root) {
  PtrArray<DescriptionNode> entries;
  descriptions.AllOfType("SoundSet", false, entries);
  for (std::uint16_t e = 0; e < entries.Count(); ++e) {
    DescriptionNode* entry = entries.Item(e);
    auto* set = new SoundSet(entry->Name());
    if (!set) continue;
    AddSet(set);
    // AddSet deletes a set it cannot store, so the pointer is only compared here to learn whether
    // the set survived.
    if (sets_.IndexOf(set) < 0) continue;
    VfsFolder* folder = entry->ValueCount() > 0 ? root.FindFolder(entry->Value(0)) : &root;
    // The set stays registered, without sounds, when its folder is missing.
    if (!folder) continue;
    for (std::uint16_t c = 0; c < entry->ChildCount(); ++c) {
      DescriptionNode* child = entry->Child(c);
      const bool wave = child->TypeIs("Wave");
      if (!wave && !child->TypeIs("Vorbis")) continue;
      String file_name;
      if (child->ValueCount() > 0) {
        file_name = child->Value(0);
      } else {
        file_name = child->Name();
        file_name.Append(wave ? ".wav" : ".ogg");
      }
      VfsFile* file = file_name.Text() ? folder->FindFile(file_name.Text()) : nullptr;
      if (!file) continue;
      SoundResource* sound = wave ? static_cast<SoundResource*>(new WaveSound(child->Name(), file))
                                  : new VorbisSound(child->Name(), file);
      set->Add(sound);
    }
  }
}

SoundResource* SoundSystem::FindSound(const char* name) const {
  if (!name || !*name || std::strcmp(name, "Silence") == 0) return nullptr;
  // The first dot splits the name: "Ui.click.low" asks set "Ui" for "click.low". The first set
  // with that name decides, and no later set is tried.
  if (const char* dot = std::strchr(name, '.')) {
    const std::size_t n = static_cast<std::size_t>(dot - name);
    for (std::uint16_t i = 0; i < sets_.Count(); ++i) {
      SoundSet* set = sets_.Item(i);
      if (set->Name() && std::strlen(set->Name()) == n && std::memcmp(set->Name(), name, n) == 0) {
        return set->Find(dot + 1);
      }
    }
    return nullptr;
  }
  for (std::uint16_t i = 0; i < sets_.Count(); ++i) {
    if (SoundResource* s = sets_.Item(i)->Find(name)) return s;
  }
  return nullptr;
}

void SoundSystem::Play(SoundResource* sound, bool loop) {
  if (!enabled_ || !sound) return;
  // The result can be ignored: a failed load shows as a null source, and the lock counts either
  // way, so the Unlock below balances it.
  sound->Lock();
  SoundSource* source = sound->CreateSource();
  if (!source) {
    sound->Unlock();
    return;
  }
  // No Unlock is needed on failure, because CreatePlayer then deletes the source, which unlocks
  // the sound.
  if (SoundPlayer* player = CreatePlayer(source, loop)) player->Start();
}

SoundPlayer* SoundSystem::PlayerOf(const SoundResource* sound) const {
  if (!sound) return nullptr;
  for (std::uint16_t i = 0; i < active_.Count(); ++i) {
    SoundPlayer* p = active_.Item(i);
    if (p->Source() && p->Source()->Sound() == sound) return p;
  }
  return nullptr;
}

void SoundSystem::Stop(SoundResource* sound) {
  if (SoundPlayer* p = PlayerOf(sound)) p->Stop();
}

void SoundSystem::SetBackground(SoundResource* sound) {
  SoundPlayer* current = PlayerOf(background_);
  // A player that is finished but still draining does not count as playing, so the same sound is
  // started anew.
  if (sound && sound == background_ && current && !current->Finished()) return;
  if (current) {
    current->Stop();
    // The stopped player's buffers come back through notices; a device that
    // never returns them must not hang the program, so the wait is bounded.
    for (std::uint32_t waited = 0; PlayerOf(background_) && waited < kDrainLimitMs; waited += 10) {
      if (device_) device_->Idle(10);
    }
    if (SoundPlayer* stuck = PlayerOf(background_)) delete stuck;
  }
  // Remembered even while sound is disabled and Play does nothing.
  background_ = sound;
  Play(sound, true);
}

void SoundSystem::BufferDone(std::uint32_t player_serial, void* buffer) {
  for (std::uint16_t i = 0; i < active_.Count(); ++i) {
    SoundPlayer* p = active_.Item(i);
    if (p->Serial() == player_serial) {
      p->BufferDone(static_cast<WaveBuffer*>(buffer));
      // Leaves at once, as the call may have deleted the player and changed the list.
      return;
    }
  }
}

void SoundSystem::AddActive(SoundPlayer* player) {
  active_.Add(player);
}

void SoundSystem::RemoveActive(SoundPlayer* player) {
  active_.Detach(player);
}

void SoundSystem::DeletePlayer(SoundPlayer* player) {
  delete player;
}

}  // namespace quillet

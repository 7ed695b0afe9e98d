#pragma once

#include <cstdint>

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"
#include "toolkit/sound/SoundPlayer.h"
#include "toolkit/sound/SoundSet.h"
#include "toolkit/sound/WaveDevice.h"

namespace quillet {

class DescriptionRegistry;
class SoundResource;
class SoundSource;
class VfsFolder;

// The process's sound machinery: the sound sets, the players now playing
// and the background sound. One per process (Instance()).
class SoundSystem : public HeapObject {
 public:
  // The longest SetBackground waits for the old background player, in ms.
  static constexpr std::uint32_t kDrainLimitMs = 2000;

  // `device` (not owned, may be null: nothing plays) is the host's wave
  // output. Enabled at start, no background sound.
  explicit SoundSystem(WaveDevice* device);
  // Stops every active player, then deletes the remaining players and the
  // sets; clears Instance().
  virtual ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  // True: this system can play.
  virtual bool IsAvailable() { return true; }
  // The enabled flag (1: Play plays, 0: Play does nothing).
  virtual std::uint8_t Option() { return enabled_; }
  virtual void SetOption(std::uint8_t value) { enabled_ = value; }
  // A player for `source` (ownership passes to the player), or null when no
  // output channel could be opened (the source is then deleted).
  virtual SoundPlayer* CreatePlayer(SoundSource* source, bool loop);

  // The system while it lives, else null.
  static SoundSystem* Instance();

  // Takes ownership of `set` (deleted when the list is full).
  void AddSet(SoundSet* set);
  // Makes a set of every top-level "SoundSet" entry, in order: its folder is
  // value 0 below `root` (not deep), else `root`; each "Wave" child becomes a
  // WaveSound and each "Vorbis" child a VorbisSound, whose file is the
  // child's value 0, else its name + ".wav" / ".ogg", in that folder (not
  // deep). Children of other types, and sounds whose file is missing, are
  // left out. Names are referenced: the descriptions must stay loaded.
  void LoadSets(const DescriptionRegistry& descriptions, VfsFolder& root);
  std::uint16_t SetCount() const { return sets_.Count(); }
  // "Silence" or null: none. "Set.Sound": the sound in that set; otherwise
  // the first sound of that name in any set, in load order. Null if none.
  SoundResource* FindSound(const char* name) const;

  // Plays `sound` once or looping; nothing when disabled or `sound` is null.
  void Play(SoundResource* sound, bool loop);
  // Stops the active player whose source belongs to `sound`.
  void Stop(SoundResource* sound);
  // Makes `sound` (may be null) the looping background sound, after the old
  // one has stopped and drained; nothing if it already plays.
  void SetBackground(SoundResource* sound);
  SoundResource* Background() const { return background_; }

  // A buffer notice from the host, on the main thread: handed to the active
  // player with that serial; ignored when that player is gone.
  void BufferDone(std::uint32_t player_serial, void* buffer);

  WaveDevice* Device() const { return device_; }
  std::uint16_t ActiveCount() const { return active_.Count(); }
  SoundPlayer* Active(std::uint16_t index) const { return active_.Item(index); }
  // The active player playing `sound`, or null.
  SoundPlayer* PlayerOf(const SoundResource* sound) const;

  // Used by SoundPlayer: joining and leaving the active list, and deleting
  // a player that has finished.
  void AddActive(SoundPlayer* player);
  void RemoveActive(SoundPlayer* player);
  void DeletePlayer(SoundPlayer* player);

 private:
  WaveDevice* device_;
  PtrArray<SoundSet> sets_;
  PtrArray<SoundPlayer> active_;
  std::uint8_t enabled_ = 1;
  SoundResource* background_ = nullptr;
  std::uint32_t next_serial_ = 1;
};

}  // namespace quillet

// A profile body as the world reads it, into a record and in full into a world of two levels
// and a tooltip: a body it refuses leaves the record and the world as they were, and one it
// takes keeps every index within the game and writes back to itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ByteStream.h"
#include "FuzzSupport.h"
#include "GameData.h"
#include "ProfileFile.h"
#include "ProfileFileWriter.h"
#include "SharedInfos.h"

namespace {

std::string RecordBytes(const SaveSlotRecord& record, DWORD levels) {
  ByteStream out;
  WriteProfileRecord(&out, record, levels);
  return out.Bytes();
}

std::string WorldBytes(ProfileWorld& world) {
  ByteStream out;
  WriteProfileWorldFields(&out, world.fields);
  return out.Bytes() + world.states + "|" + world.progress;
}

}  // namespace

// Byte 0: bit 0 a full read, bit 1 forced; the rest: the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool full = data[0] & 1, force = data[0] & 2;
  ProfileWorld world;
  SaveSlotRecord& record = world.m_pSharedInfos->m_pGameData->m_saveSlots[0][0];
  const std::string recordBefore = RecordBytes(record, world.levels);
  const std::string worldBefore = WorldBytes(world);
  ByteStream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const HRESULT result = world.LoadProfile(&in, &record, full, force);
  if (result != 0) {
    FUZZ_CHECK(RecordBytes(record, world.levels) == recordBefore);
    FUZZ_CHECK(WorldBytes(world) == worldBefore);
    return 0;
  }
  const ProfileWorldFields& f = world.fields;
  FUZZ_CHECK(f.nCurrentLevel >= -1 && f.nCurrentLevel < (int)world.levels);
  FUZZ_CHECK(f.nSelectedLevel >= -1 && f.nSelectedLevel < (int)world.levels);
  FUZZ_CHECK(f.nWaitingStringIndex >= -1 && f.nIngameStringIndex >= -1 && f.nLevelTextIndex >= -1);
  if (!full) FUZZ_CHECK(WorldBytes(world) == worldBefore);

  // What was taken writes back to a body that reads the same.
  ByteStream written;
  FUZZ_CHECK(world.SaveProfileData(&written, &record) == 0);
  ProfileWorld again;
  SaveSlotRecord& back = again.m_pSharedInfos->m_pGameData->m_saveSlots[0][0];
  ByteStream reread(written.Bytes());
  FUZZ_CHECK(again.LoadProfile(&reread, &back, true, true) == 0);
  FUZZ_CHECK(RecordBytes(back, again.levels) == RecordBytes(record, world.levels));
  FUZZ_CHECK(WorldBytes(again) == WorldBytes(world));
  return 0;
}

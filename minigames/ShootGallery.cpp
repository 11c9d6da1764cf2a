/*
 * Runs a shooting gallery whose targets appear, stay and leave in a fixed number of slots, and
 * reads its level data. The level is read before a definition, whose kinds are checked against its
 * positions. SetLevel comes before Reset, which sizes the slots, and Restore accepts only that
 * size. A frame counts down to the next spawn, steps the slots, then the score entries; points
 * from targets and clicks reach the score only when their entry runs out, and that is where a win
 * or loss is found. The gallery keeps pointers to the level and the definition, so both must
 * outlive its use of them.
 */
#include "ShootGallery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ResultCodes.h"
#include "Stream.h"

namespace {

const float kTicksPerSecond = 30.0f;
// Tries of one target to find a place clear of the others.
const int kPlaceTries = 3;
// Draws of a position or a slot before a try gives up.
const int kMaxDraws = 1024;
// Bytes of one position and one centre in the file.
const DWORD kPositionSize = 8;
const DWORD kCentreSize = 12;
const DWORD kSlotSize = 16;

// The phase step of one frame for a time in seconds; a time of 0 (or less) passes at once.
float PhaseStep(float fFrameFactor, float fSeconds) {
  // A phase spans 0 to 1, so a step of 2 takes it past either end in one frame. The negated test
  // also catches a NaN.
  if (!(fSeconds > 0.0f) || !std::isfinite(fSeconds)) return 2.0f;
  // With a frame factor of 1 and 2 seconds the step is 1/60, so the phase takes about 60 frames.
  return fFrameFactor / kTicksPerSecond / fSeconds;
}

bool ReadVec3(CStream* pStream, Vec3* v) {
  return ReadValue(pStream, &v->x) && ReadValue(pStream, &v->y) && ReadValue(pStream, &v->z);
}

// The unused fields are still read, as the stream must move past them to reach the next field.
bool ReadKind(CStream* pStream, ShootKind* k) {
  BYTE unusedByte = 0;
  float unusedFloat = 0.0f;
  return ReadValue(pStream, &k->m_nUnhitPoints) && ReadValue(pStream, &k->m_nHitPoints) &&
         ReadValue(pStream, &k->m_byBurst) && ReadValue(pStream, &k->m_wHitSound) &&
         ReadValue(pStream, &k->m_fAppearSeconds) && ReadValue(pStream, &k->m_fLeaveSeconds) &&
         ReadValue(pStream, &k->m_nTutorialText) && ReadValue(pStream, &unusedByte) &&
         ReadValue(pStream, &unusedFloat) && ReadValue(pStream, &unusedByte) &&
         ReadValue(pStream, &k->m_byTutorialPosition);
}

bool ReadGridAndTimes(CStream* pStream, ShootDefinition* d) {
  int unused = 0;
  if (!ReadValue(pStream, &d->m_bGridMode) || !ReadValue(pStream, &d->m_byGridColumns) ||
      !ReadValue(pStream, &d->m_byGridRows) || !ReadValue(pStream, &d->m_fGridOffsetY) ||
      !pStream->Read(d->m_szTexture, 1, SHOOT_NAME_SIZE))
    return false;
  d->m_szTexture[SHOOT_NAME_SIZE - 1] = 0;
  return ReadValue(pStream, &d->m_bySpawnMin) && ReadValue(pStream, &d->m_bySpawnMax) &&
         ReadValue(pStream, &d->m_bySpawnBound) && ReadValue(pStream, &d->m_byDisplayMin) &&
         ReadValue(pStream, &d->m_byDisplayMax) && ReadValue(pStream, &unused) &&
         ReadValue(pStream, &d->m_nNextParam) && ReadValue(pStream, &d->m_nNextLevel) && ReadValue(pStream, &unused);
}

bool ReadScoring(CStream* pStream, ShootDefinition* d) {
  return ReadValue(pStream, &d->m_nTargetScore) && ReadValue(pStream, &d->m_nSolvePoints) &&
         ReadValue(pStream, &d->m_nLoseThreshold) && ReadValue(pStream, &d->m_fSolveLifeSeconds) &&
         ReadValue(pStream, &d->m_wButtonSound) && ReadValue(pStream, &d->m_wMissSound) &&
         ReadValue(pStream, &d->m_wWinSound);
}

// Reads the kinds, then one kind number for each position of the level. Both cross references are
// checked here, so the level must already be read. A count of 0 fails as soon as the level has a
// position, because no kind number can be below it.
bool ReadKinds(CStream* pStream, const ShootLevel& level, ShootDefinition* d) {
  BYTE count = 0;
  if (!ReadValue(pStream, &count)) return false;
  d->m_kinds.resize(count);
  for (ShootKind& kind : d->m_kinds)
    if (!ReadKind(pStream, &kind) || kind.m_byTutorialPosition >= level.m_positions.size()) return false;
  d->m_positionKinds.resize(level.m_positions.size());
  for (BYTE& kind : d->m_positionKinds)
    if (!ReadValue(pStream, &kind) || kind >= count) return false;
  return true;
}

}  // namespace

// The size is checked before the resize, so a wrong count does not lead to a huge allocation. The
// slots' values are taken unchecked; Restore is what refuses bad ones.
bool ReadShootSlots(CStream* pStream, size_t nCount, std::vector<ShootTarget>* pSlots) {
  if (!StreamHolds(pStream, (DWORD)nCount, kSlotSize)) return false;
  pSlots->resize(nCount);
  for (ShootTarget& slot : *pSlots) {
    BYTE unused[3];
    if (!ReadValue(pStream, &slot.m_byPosition) || !pStream->Read(unused, 1, 3) || !ReadValue(pStream, &slot.m_fPhase) ||
        !ReadValue(pStream, &slot.m_byDisplaySeconds) || !pStream->Read(unused, 1, 3) ||
        !ReadValue(pStream, &slot.m_nState))
      return false;
  }
  return true;
}

// Three filler bytes follow each of the two single bytes, which makes the 16 bytes per slot that
// ReadShootSlots expects.
bool WriteShootSlots(CStream* pStream, const std::vector<ShootTarget>& slots) {
  const BYTE unused[3] = {0, 0, 0};
  for (const ShootTarget& slot : slots)
    if (!WriteValue(pStream, slot.m_byPosition) || !pStream->Write(unused, 1, 3) || !WriteValue(pStream, slot.m_fPhase) ||
        !WriteValue(pStream, slot.m_byDisplaySeconds) || !pStream->Write(unused, 1, 3) ||
        !WriteValue(pStream, slot.m_nState))
      return false;
  return true;
}

HRESULT ReadShootLevel(CStream* pStream, ShootLevel* pLevel) {
  DWORD count = 0;
  if (!ReadValue(pStream, &count) || count > SHOOT_MAX_POSITIONS ||
      !StreamHolds(pStream, count, kPositionSize + kCentreSize))
    return K_FAIL;
  pLevel->m_positions.resize(count);
  for (ShootPosition& p : pLevel->m_positions)
    if (!ReadValue(pStream, &p.m_nGroup) || !ReadValue(pStream, &p.m_bEnabled)) return K_FAIL;
  // The centres form a second array behind all the groups and flags, hence a second pass over the
  // same positions.
  for (ShootPosition& p : pLevel->m_positions)
    if (!ReadVec3(pStream, &p.m_vCentre)) return K_FAIL;
  return ReadValue(pStream, &pLevel->m_fScoreX) && ReadValue(pStream, &pLevel->m_fScoreY) ? K_OK : K_FAIL;
}

HRESULT ReadShootDefinition(CStream* pStream, const ShootLevel& level, ShootDefinition* pDefinition) {
  ShootDefinition& d = *pDefinition;
  if (!ReadGridAndTimes(pStream, &d) || !ReadScoring(pStream, &d) || !ReadKinds(pStream, level, &d) ||
      !ReadLevelText(pStream, &d.m_retryText) || !ReadValue(pStream, &d.m_wHintsGiven))
    return K_FAIL;
  return K_OK;
}

// Lays the grid slots out row by row in screen coordinates, or leaves none when grid mode is off.
// It must run again whenever the zoom or a size changes, as the results are stored.
void PlaceShootGrid(ShootDefinition* d, float fZoomX, float fZoomY, float fBackgroundWidth, float fBackgroundHeight,
                    float fMenubarWidth) {
  d->m_gridSlots.clear();
  if (!d->m_bGridMode) return;
  const int columns = d->m_byGridColumns, rows = d->m_byGridRows;
  // Dividing by one more than the columns leaves a full step free at both sides: 800 wide with 3
  // columns at zoom 1 gives a step of 200 and slots at 200, 400 and 600, before the menu bar's
  // width is added.
  const float stepX = fBackgroundWidth / (columns + 1) * fZoomX;
  const float stepY = fBackgroundHeight / (rows + 1) * fZoomY;
  d->m_gridSlots.resize((size_t)columns * rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      d->m_gridSlots[(size_t)c + (size_t)r * columns] = {(c + 1) * stepX + fMenubarWidth,
                                                         fZoomY * d->m_fGridOffsetY + (r + 1) * stepY, 0.0f};
}

CShootGallery::CShootGallery()
    : m_nScore(0), m_bWon(false), m_fSpawnTimer(0.0f), m_pLevel(nullptr), m_pDefinition(nullptr) {}

void CShootGallery::SetLevel(const ShootLevel* pLevel, std::vector<Shape> shapes) {
  m_pLevel = pLevel;
  m_shapes = std::move(shapes);
}

// Grid mode has one slot per grid cell, otherwise there is one per position of the level. Pending
// entries are dropped without being counted.
void CShootGallery::Reset(const ShootDefinition* pDefinition) {
  m_pDefinition = pDefinition;
  size_t count = 0;
  if (pDefinition && pDefinition->m_bGridMode)
    count = (size_t)pDefinition->m_byGridColumns * pDefinition->m_byGridRows;
  else if (m_pLevel)
    count = m_pLevel->m_positions.size();
  m_slots.assign(count, ShootTarget{SHOOT_EMPTY_SLOT, 0.0f, 0, eTargetAppearing});
  m_entries.clear();
  m_fSpawnTimer = SHOOT_FIRST_SPAWN_TICKS;
  m_nScore = 0;
  m_bWon = false;
}

// Every slot is checked before any is taken over, so a refused record leaves the gallery as it
// was. Empty slots skip the checks, and the negated range test also refuses a NaN phase. The score
// is not restored here.
bool CShootGallery::Restore(const std::vector<ShootTarget>& slots) {
  if (!m_pLevel || slots.size() != m_slots.size()) return false;
  for (const ShootTarget& slot : slots) {
    if (slot.m_byPosition == SHOOT_EMPTY_SLOT) continue;
    if (slot.m_byPosition >= m_pLevel->m_positions.size() || slot.m_nState < eTargetAppearing ||
        slot.m_nState > eTargetHit || !(slot.m_fPhase >= 0.0f && slot.m_fPhase <= 1.0f))
      return false;
  }
  m_slots = slots;
  return true;
}

// Scales a 32-bit draw to the range 0 to 1. Rounding to float can turn the very largest draws into
// 1 itself.
float CShootGallery::Fraction() { return m_random ? (float)(m_random() * (1.0 / 4294967296.0)) : 0.0f; }

// Takes the high half of a 64-bit product, which stays below n: with n = 10 a draw of 0x80000000
// gives 5. For n = 0 the answer is 0, so callers that use it as an index still compare it with the
// count.
DWORD CShootGallery::Below(DWORD n) { return m_random ? (DWORD)(((uint64_t)m_random() * n) >> 32) : 0; }

// Goes from the slot to its position and from there to the kind. Null means that a link of this
// chain is missing, and callers then leave the slot alone.
const ShootKind* CShootGallery::KindOf(int nSlot) const {
  if (!m_pDefinition || nSlot < 0 || (size_t)nSlot >= m_slots.size()) return nullptr;
  const BYTE position = m_slots[nSlot].m_byPosition;
  if (position >= m_pDefinition->m_positionKinds.size()) return nullptr;
  const BYTE kind = m_pDefinition->m_positionKinds[position];
  return kind < m_pDefinition->m_kinds.size() ? &m_pDefinition->m_kinds[kind] : nullptr;
}

// A grid slot is already a screen place, so the camera is added only to a position's own centre.
// Outside grid mode the slot number must be valid, as it is not checked.
Vec3 CShootGallery::TargetPlace(int nSlot, const Vec3& camera) const {
  if (m_pDefinition && m_pDefinition->m_bGridMode && (size_t)nSlot < m_pDefinition->m_gridSlots.size())
    return m_pDefinition->m_gridSlots[nSlot];
  const BYTE position = m_slots[nSlot].m_byPosition;
  if (!m_pLevel || position >= m_pLevel->m_positions.size()) return {0.0f, 0.0f, 0.0f};
  const Vec3& centre = m_pLevel->m_positions[position].m_vCentre;
  return {centre.x + camera.x, centre.y + camera.y, 0.0f};
}

// How far grid mode moves a target from its position's own centre to its slot; zero outside grid
// mode. Click uses it to go the other way.
Vec3 CShootGallery::GridShift(int nSlot) const {
  if (!m_pDefinition || !m_pDefinition->m_bGridMode || (size_t)nSlot >= m_pDefinition->m_gridSlots.size() || !m_pLevel)
    return {0.0f, 0.0f, 0.0f};
  const BYTE position = m_slots[nSlot].m_byPosition;
  if (position >= m_pLevel->m_positions.size()) return {0.0f, 0.0f, 0.0f};
  const Vec3& slot = m_pDefinition->m_gridSlots[nSlot];
  const Vec3& centre = m_pLevel->m_positions[position].m_vCentre;
  return {slot.x - centre.x, slot.y - centre.y, slot.z - centre.z};
}

bool CShootGallery::Overlaps(int nPosition) const {
  if ((size_t)nPosition >= m_shapes.size()) return false;
  const Shape& mine = m_shapes[nPosition];
  for (const ShootTarget& slot : m_slots) {
    if (slot.m_byPosition == SHOOT_EMPTY_SLOT || slot.m_byPosition >= m_shapes.size()) continue;
    const Shape& other = m_shapes[slot.m_byPosition];
    const float dx = mine.vCentre.x - other.vCentre.x, dy = mine.vCentre.y - other.vCentre.y,
                dz = mine.vCentre.z - other.vCentre.z;
    // The larger radius is the limit, not the sum: with radii 40 and 30 a distance of 35 overlaps,
    // 45 does not. A position that is already in use has distance 0 to itself, so with a radius
    // above 0 it is not chosen twice.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < std::fmax(mine.fRadius, other.fRadius)) return true;
  }
  return false;
}

// Draws until an enabled position comes up. The limit on draws keeps a level with few enabled ones
// from holding up the frame; -1 means none was found. The level must be set.
int CShootGallery::DrawEnabledPosition() {
  const DWORD count = (DWORD)m_pLevel->m_positions.size();
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    const DWORD position = Below(count);
    if (position < count && m_pLevel->m_positions[position].m_bEnabled) return (int)position;
  }
  return -1;
}

int CShootGallery::DrawEmptySlot() {
  const DWORD count = (DWORD)m_slots.size();
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    const DWORD slot = Below(count);
    if (slot < count && m_slots[slot].m_byPosition == SHOOT_EMPTY_SLOT) return (int)slot;
  }
  return -1;
}

// Places a random number of new targets in empty slots and sets the time to the next spawn.
void CShootGallery::Spawn() {
  if (!m_pDefinition || !m_pLevel) return;
  const ShootDefinition& d = *m_pDefinition;
  DWORD empty = 0;
  for (const ShootTarget& slot : m_slots) empty += slot.m_byPosition == SHOOT_EMPTY_SLOT;
  // Set before any early return, so the next spawn waits its full time even when nothing can be
  // placed. Minimum 2, maximum 4 and a fraction of 0.5 give 3 seconds, or 90 ticks.
  m_fSpawnTimer = (d.m_bySpawnMin + Fraction() * (d.m_bySpawnMax - d.m_bySpawnMin)) * kTicksPerSecond;
  // The bound itself is not reached: a bound of 4 gives 0 to 3 targets, so a spawn may place none.
  DWORD targets = Below(d.m_bySpawnBound);
  if (targets > empty) targets = empty;
  bool anyEnabled = false;
  for (const ShootPosition& position : m_pLevel->m_positions) anyEnabled |= position.m_bEnabled != 0;
  // Without an enabled position every try would use up all its draws for nothing.
  if (!anyEnabled) return;
  for (DWORD t = 0; t < targets; ++t) {
    for (int attempt = 0; attempt < kPlaceTries; ++attempt) {
      const int position = DrawEnabledPosition();
      const int slot = position < 0 ? -1 : DrawEmptySlot();
      // A failed draw or an overlap costs one try; after the last one this target is dropped and
      // the next gets its turn.
      if (slot < 0 || Overlaps(position)) continue;
      ShootTarget& target = m_slots[slot];
      target.m_byPosition = (BYTE)position;
      // Whole seconds only: minimum 2, maximum 4 and a fraction of 0.75 give 3.5, stored as 3.
      target.m_byDisplaySeconds = (BYTE)std::floor(d.m_byDisplayMin + Fraction() * (d.m_byDisplayMax - d.m_byDisplayMin));
      target.m_nState = eTargetAppearing;
      target.m_fPhase = 0.0f;
      break;
    }
  }
}

// The state at the time of the call selects the points, so it must be set first and the slot must
// still hold its position. The points go into a floating entry that lasts the kind's leave time,
// not straight into the score.
int CShootGallery::ScoreTarget(int nSlot, const Vec3& camera) {
  const ShootKind* kind = KindOf(nSlot);
  if (!kind) return 0;
  const int state = m_slots[nSlot].m_nState;
  const int points = state == eTargetLeaving ? kind->m_nUnhitPoints : state == eTargetHit ? kind->m_nHitPoints : 0;
  if (points == 0) return 0;
  const Vec3 place = TargetPlace(nSlot, camera);
  m_entries.push_back({1.0f, kind->m_fLeaveSeconds, {place.x, place.y, 0.0f}, points});
  return points;
}

// The solve points travel as an entry too, so a win through them is found by StepEntries like any
// other.
void CShootGallery::AddSolveScore(const Vec3& position) {
  if (!m_pDefinition || m_pDefinition->m_nSolvePoints == 0) return;
  m_entries.push_back({1.0f, m_pDefinition->m_fSolveLifeSeconds, position, m_pDefinition->m_nSolvePoints});
}

void CShootGallery::StepSlots(float fFrameFactor, bool bExitsState, const Vec3& camera) {
  for (size_t i = 0; i < m_slots.size(); ++i) {
    ShootTarget& slot = m_slots[i];
    const ShootKind* kind = KindOf((int)i);
    if (slot.m_byPosition == SHOOT_EMPTY_SLOT || !kind) continue;
    switch (slot.m_nState) {
      case eTargetAppearing:
        slot.m_fPhase += PhaseStep(fFrameFactor, kind->m_fAppearSeconds);
        // Each state starts from a fixed phase and any overshoot is dropped. Appearing climbs from
        // 0 to 1, being shown counts from 1 down to 0 over the display time, and leaving starts
        // again at 1.
        if (slot.m_fPhase > 1.0f) slot.m_nState = eTargetShown, slot.m_fPhase = 1.0f;
        break;
      case eTargetShown:
        slot.m_fPhase -= PhaseStep(fFrameFactor, slot.m_byDisplaySeconds);
        if (slot.m_fPhase < 0.0f) slot.m_nState = eTargetLeaving, slot.m_fPhase = 1.0f;
        break;
      // Leaving and hit targets both fade out here over the kind's leave time.
      default:
        slot.m_fPhase -= PhaseStep(fFrameFactor, kind->m_fLeaveSeconds);
        if (slot.m_fPhase < 0.0f) {
          // A hit target was scored by Click already, so only one that left unhit scores now. This
          // has to precede the emptying of the slot, which removes the position the points are
          // looked up by.
          if (slot.m_nState == eTargetLeaving && !bExitsState) ScoreTarget((int)i, camera);
          slot.m_byPosition = SHOOT_EMPTY_SLOT;
        }
        break;
    }
  }
}

// True means that the walk over the entries must stop. The outcome counts only then, since it is
// set to lost even when the answer is false. The target is tested first, so a win takes precedence
// over the loss threshold.
bool CShootGallery::CheckWin(ShootOutcome* pOutcome) {
  if (m_nScore >= m_pDefinition->m_nTargetScore) {
    // The win is told once; the entry that brought it stays, as the walk stops on it.
    *pOutcome = m_bWon ? eShootNothing : eShootWon;
    m_bWon = true;
    return true;
  }
  *pOutcome = eShootLost;
  return m_nScore <= m_pDefinition->m_nLoseThreshold;
}

// Ages the entries and counts those that ran out. While the state is being left, points are still
// counted but neither win nor loss is reported.
ShootOutcome CShootGallery::StepEntries(float fFrameFactor, bool bExitsState) {
  for (size_t i = 0; i < m_entries.size();) {
    ShootScoreEntry& entry = m_entries[i];
    entry.m_fLife -= PhaseStep(fFrameFactor, entry.m_fLifeSeconds);
    if (!(entry.m_fLife < 0.0f)) {
      ++i;
      continue;
    }
    const long long score = (long long)m_nScore + entry.m_nPoints;
    m_nScore = (int)std::min<long long>(std::max<long long>(score, INT32_MIN), m_pDefinition->m_nTargetScore);
    // An entry that ends the walk is not erased and runs out again next frame; with its points at
    // 0 it cannot count twice.
    entry.m_nPoints = 0;
    // A win or a loss ends the walk; a loss leaves the reset to the level.
    ShootOutcome outcome = eShootNothing;
    if (!bExitsState && CheckWin(&outcome)) return outcome;
    // The next entry moves into this index, so i is not advanced.
    m_entries.erase(m_entries.begin() + (long)i);
  }
  return eShootNothing;
}

// Slots are stepped before entries, so an entry made by a target leaving in this frame ages in the
// same frame. While the state is being left nothing new spawns, but what is there still runs out.
ShootOutcome CShootGallery::Frame(float fFrameFactor, bool bExitsState, const Vec3& camera) {
  if (!m_pDefinition) return eShootNothing;
  if (!bExitsState) {
    m_fSpawnTimer -= fFrameFactor;
    if (m_fSpawnTimer < 0.0f) Spawn();
  }
  StepSlots(fFrameFactor, bExitsState, camera);
  return StepEntries(fFrameFactor, bExitsState);
}

// Hits the first slot in index order whose target lies under the point, and answers its number or
// -1. Targets already hit are passed over, so one target cannot score twice.
int CShootGallery::Click(float x, float y, const Vec3& camera, const HitTest& hitTest) {
  if (!m_pLevel) return -1;
  for (size_t i = 0; i < m_slots.size(); ++i) {
    ShootTarget& slot = m_slots[i];
    if (slot.m_byPosition == SHOOT_EMPTY_SLOT || slot.m_nState == eTargetHit || slot.m_byPosition >= m_shapes.size())
      continue;
    const Vec3 centre = TargetPlace((int)i, camera);
    const float dx = x - centre.x, dy = y - centre.y, dz = centre.z;
    // The circle is a cheap first test; the hit test, when given, then decides on the target's
    // group.
    if (!(std::sqrt(dx * dx + dy * dy + dz * dz) < m_shapes[slot.m_byPosition].fRadius)) continue;
    const Vec3 shift = GridShift((int)i);
    // The point is moved back to where the group itself lies: with a slot at (300, 200) and a
    // centre at (100, 50), a click at (310, 205) is tested at (110, 55).
    const Vec3 point = {x - shift.x, y - shift.y, -shift.z};
    if (hitTest && !hitTest(m_pLevel->m_positions[slot.m_byPosition].m_nGroup, point)) continue;
    // A shown target's phase is its remaining display time, so it is set to full before the fade.
    // One hit while appearing at 0.4 fades out from 0.4.
    if (slot.m_nState == eTargetShown) slot.m_fPhase = 1.0f;
    slot.m_nState = eTargetHit;
    ScoreTarget((int)i, camera);
    return (int)i;
  }
  return -1;
}

// Finds the n-th kind, from 0, that has a tutorial text. n counts down only at such kinds: with
// texts 5, -1, 7 and n = 1 the answer is kind 2.
int CShootGallery::TutorialKind(int n) const {
  if (!m_pDefinition || n < 0) return -1;
  for (size_t k = 0; k < m_pDefinition->m_kinds.size(); ++k)
    if (m_pDefinition->m_kinds[k].m_nTutorialText != -1 && n-- == 0) return (int)k;
  return -1;
}

// TutorialKind finds a kind for every n from 0 to one below this count.
int CShootGallery::TutorialKindCount() const {
  int count = 0;
  if (m_pDefinition)
    for (const ShootKind& kind : m_pDefinition->m_kinds) count += kind.m_nTutorialText != -1;
  return count;
}

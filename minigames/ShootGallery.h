// The rules of the shooting gallery, apart from any drawing: the level's target positions and
// each param's kinds and timings as the level file stores them, the slots that targets appear
// in, their phases, the floating score entries, the win and the retry.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "Level.h"
#include "MathTypes.h"

class CStream;

#define SHOOT_EMPTY_SLOT 255u
// A slot's position index is a byte with one value for empty.
#define SHOOT_MAX_POSITIONS 255u
#define SHOOT_NAME_SIZE 260
// The first spawn after a reset, in ticks.
#define SHOOT_FIRST_SPAWN_TICKS 30.0f

enum ShootTargetState { eTargetAppearing = 0, eTargetShown = 1, eTargetLeaving = 2, eTargetHit = 3 };

// A slot, 16 bytes in the profile.
struct ShootTarget {
  BYTE m_byPosition;  // SHOOT_EMPTY_SLOT for none
  // Alpha while appearing and leaving, the display time left while shown.
  float m_fPhase;
  BYTE m_byDisplaySeconds;
  int m_nState;
};

struct ShootScoreEntry {
  float m_fLife;  // 1 at creation
  float m_fLifeSeconds;
  Vec3 m_vPosition;
  int m_nPoints;
};

struct ShootPosition {
  int m_nGroup;  // sub-object of the level model that is the target here
  int m_bEnabled;
  Vec3 m_vCentre;
};

// The level-wide part of the file.
struct ShootLevel {
  std::vector<ShootPosition> m_positions;
  float m_fScoreX;
  float m_fScoreY;
};

struct ShootKind {
  int m_nUnhitPoints;
  int m_nHitPoints;
  BYTE m_byBurst;
  WORD m_wHitSound;
  float m_fAppearSeconds;
  // Also the life of the kind's score entries.
  float m_fLeaveSeconds;
  int m_nTutorialText;  // -1: no page
  BYTE m_byTutorialPosition;
};

// One param's part of the file.
struct ShootDefinition {
  BYTE m_bGridMode;
  BYTE m_byGridColumns;
  BYTE m_byGridRows;
  float m_fGridOffsetY;
  char m_szTexture[SHOOT_NAME_SIZE];  // always terminated
  BYTE m_bySpawnMin, m_bySpawnMax;
  // A spawn makes 0 to bound - 1 targets.
  BYTE m_bySpawnBound;
  BYTE m_byDisplayMin, m_byDisplayMax;
  int m_nNextParam;
  int m_nNextLevel;
  int m_nTargetScore;
  int m_nSolvePoints;
  int m_nLoseThreshold;
  float m_fSolveLifeSeconds;
  WORD m_wButtonSound, m_wMissSound, m_wWinSound;
  std::vector<ShootKind> m_kinds;
  // The kind of each position.
  std::vector<BYTE> m_positionKinds;
  LevelText m_retryText;
  WORD m_wHintsGiven;
  // Not in the file: where the grid's slots lie on the screen.
  std::vector<Vec3> m_gridSlots;
};

// The level-wide part: 0x80000001 at a short read or more positions than a slot can name.
HRESULT ReadShootLevel(CStream* pStream, ShootLevel* pLevel);
// One param's part: 0x80000001 at a short read, a position's kind that is not one of the
// param's, or a kind's tutorial position that is not one of the level's.
HRESULT ReadShootDefinition(CStream* pStream, const ShootLevel& level, ShootDefinition* pDefinition);
// Slots as the profile keeps them, 16 bytes each; false at a short read or write.
bool ReadShootSlots(CStream* pStream, size_t nCount, std::vector<ShootTarget>* pSlots);
bool WriteShootSlots(CStream* pStream, const std::vector<ShootTarget>& slots);

// The grid's slots from the fit zooms, the background's size and the menubar's width (0 when
// hidden): columns + 1 and rows + 1 equal steps, the rows shifted by the grid offset.
void PlaceShootGrid(ShootDefinition* pDefinition, float fZoomX, float fZoomY, float fBackgroundWidth,
                    float fBackgroundHeight, float fMenubarWidth);

// What a frame or a click brought about, for the level to answer with sounds and texts.
enum ShootOutcome { eShootNothing = 0, eShootWon = 1, eShootLost = 2 };

class CShootGallery {
 public:
  // The source of 32-bit random numbers; a fraction is draw / 2^32.
  typedef std::function<DWORD()> RandomSource;
  // The pick shape of a position's target: the sub-object's centre and radius.
  struct Shape {
    Vec3 vCentre;
    float fRadius;
  };
  // The hit test of a position's group at a point, the level's own.
  typedef std::function<bool(int nGroup, const Vec3& point)> HitTest;

  CShootGallery();

  void SetLevel(const ShootLevel* pLevel, std::vector<Shape> shapes);
  void SetRandomSource(RandomSource random) { m_random = std::move(random); }

  // Empty slots for the param (the grid's, else one per position), the first spawn in 30
  // ticks, no score, no entries, not won.
  void Reset(const ShootDefinition* pDefinition);
  // A profile's slots; false when their count is not the param's or one names a position,
  // state or phase the param cannot have.
  bool Restore(const std::vector<ShootTarget>& slots);

  // One frame: the spawn timer (not in the exits state), the slots' phases, then the score
  // entries, whose expiry counts their points and decides the win or the loss. Camera is the
  // scene camera's translation.
  ShootOutcome Frame(float fFrameFactor, bool bExitsState, const Vec3& camera);
  void Spawn();
  // The slot hit by a click at (x, y), now fading as hit and scored, or -1.
  int Click(float x, float y, const Vec3& camera, const HitTest& hitTest);
  // The solve button's points as an entry at the given place; nothing for 0 points.
  void AddSolveScore(const Vec3& position);
  // The points of a slot that left unhit or was hit, as a new entry; 0 for none.
  int ScoreTarget(int nSlot, const Vec3& camera);

  // Where a slot's target is on the screen: its grid slot, else its position's centre moved
  // by the camera.
  Vec3 TargetPlace(int nSlot, const Vec3& camera) const;
  // The shift of a slot's group from its own place to its grid slot (0 outside grid mode).
  Vec3 GridShift(int nSlot) const;
  const ShootKind* KindOf(int nSlot) const;
  // The kind a tutorial page past the fixed ones shows: the (n + 1)-th kind with a text, or -1.
  int TutorialKind(int n) const;
  int TutorialKindCount() const;

  const ShootDefinition* Definition() const { return m_pDefinition; }
  const ShootLevel* Level() const { return m_pLevel; }

  std::vector<ShootTarget> m_slots;
  std::vector<ShootScoreEntry> m_entries;
  int m_nScore;
  bool m_bWon;
  float m_fSpawnTimer;

 private:
  float Fraction();
  DWORD Below(DWORD n);
  bool Overlaps(int nPosition) const;
  int DrawEnabledPosition();
  int DrawEmptySlot();
  void StepSlots(float fFrameFactor, bool bExitsState, const Vec3& camera);
  ShootOutcome StepEntries(float fFrameFactor, bool bExitsState);
  // True when the score decides the param (a win, told once, or a loss).
  bool CheckWin(ShootOutcome* pOutcome);

  const ShootLevel* m_pLevel;
  const ShootDefinition* m_pDefinition;
  std::vector<Shape> m_shapes;
  RandomSource m_random;
};

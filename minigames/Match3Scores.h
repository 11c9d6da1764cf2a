// The floating score entries of a match-three param: points rise from the score text and are
// counted into the score, which never passes the target, when their life runs out.
#pragma once

#include <windows.h>

#include "List.h"
#include "MathTypes.h"

struct Match3Score {
  // 1 at creation, counting down to below 0.
  float m_fLife;
  Vec3 m_vPosition;
  int m_nPoints;
};

class CMatch3Scores {
 public:
  CMatch3Scores();
  ~CMatch3Scores();
  CMatch3Scores(const CMatch3Scores&) = delete;
  CMatch3Scores& operator=(const CMatch3Scores&) = delete;

  void SetTarget(int nTarget) { m_nTarget = nTarget; }
  // An entry of the points at that position; false when out of memory (the points are then
  // counted at once).
  bool Add(int nPoints, const Vec3& vPosition);
  // One frame of every entry: life falls by the frame over the entry life in seconds. An
  // entry whose life ran out is counted into the score and freed; answers how many were.
  int Advance(float fFrameFactor, float fEntryLifeSeconds);
  // The score with every pending entry counted, as a save keeps it.
  int ScoreWithPending() const;
  void FreeEntries();
  bool HasEntries() const { return m_listEntries.m_pFirst != nullptr; }

  int m_nScore;
  int m_nTarget;
  CList m_listEntries;

 private:
  void Count(int nPoints);
};

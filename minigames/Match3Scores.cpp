/*
 * Holds points back as list entries until their life runs out, then adds them to a score kept
 * between the smallest int and the target. The list stores bare pointers that this class owns: an
 * entry is deleted when it is counted, or by FreeEntries without being counted. The target starts
 * at 0, so it must be set before points are counted, or any gain is cut to 0.
 */
#include "Match3Scores.h"

#include <cstdint>
#include <new>

CMatch3Scores::CMatch3Scores() : m_nScore(0), m_nTarget(0) {}

CMatch3Scores::~CMatch3Scores() { FreeEntries(); }

void CMatch3Scores::Count(int nPoints) {
  // The sum is made in 64 bits so that it cannot overflow before the limits are applied.
  long long score = (long long)m_nScore + nPoints;
  if (score > m_nTarget) score = m_nTarget;
  if (score < INT32_MIN) score = INT32_MIN;
  m_nScore = (int)score;
}

bool CMatch3Scores::Add(int nPoints, const Vec3& vPosition) {
  Match3Score* entry = new (std::nothrow) Match3Score{1.0f, vPosition, nPoints};
  if (!entry || m_listEntries.AddTail(entry) != 0) {
    delete entry;
    Count(nPoints);
    return false;
  }
  return true;
}

int CMatch3Scores::Advance(float fFrameFactor, float fEntryLifeSeconds) {
  int counted = 0;
  for (void* p = m_listEntries.GetFirst(); p;) {
    Match3Score* entry = static_cast<Match3Score*>(p);
    // An entry life that is no time at all ends the entry at once.
    if (fEntryLifeSeconds > 0.0f)
      entry->m_fLife -= fFrameFactor / 30.0f / fEntryLifeSeconds;
    else
      entry->m_fLife = -1.0f;
    if (!(entry->m_fLife < 0.0f)) {
      p = m_listEntries.GetNext();
      continue;
    }
    Count(entry->m_nPoints);
    entry->m_nPoints = 0;
    delete entry;
    p = m_listEntries.RemoveCurrent();
    ++counted;
  }
  return counted;
}

int CMatch3Scores::ScoreWithPending() const {
  long long score = m_nScore;
  for (const ListNode* node = m_listEntries.m_pFirst; node; node = node->pNext) {
    score += static_cast<const Match3Score*>(node->pValue)->m_nPoints;
    // The limit applies after each entry, as in Count: with target 100 and score 90, entries of
    // +20 and -5 give 100, then 95.
    if (score > m_nTarget) score = m_nTarget;
    if (score < INT32_MIN) score = INT32_MIN;
  }
  return (int)score;
}

void CMatch3Scores::FreeEntries() {
  for (void* p = m_listEntries.GetFirst(); p; p = m_listEntries.RemoveCurrent()) delete static_cast<Match3Score*>(p);
}

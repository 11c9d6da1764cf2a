// Boards from rows of letters ('a' the first kind; lower case settled, upper case still
// falling) with cells of 10 x 10 at the screen's origin, and random sources for them.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "Match3Board.h"
#include "Match3Definition.h"

// A standard generator reseeded from its own sequence of seeds.
class SeededRandom : public CMatch3Random {
 public:
  explicit SeededRandom(DWORD seed = 1) : m_nextSeed(seed), m_engine(seed) {}
  void Reseed() override { m_engine.seed(m_nextSeed++); }
  DWORD Next() override { return (DWORD)m_engine(); }

 private:
  DWORD m_nextSeed;
  std::mt19937 m_engine;
};

// Answers the given draws in turn, then 0.
class ScriptedRandom : public CMatch3Random {
 public:
  void Reseed() override { ++reseeds; }
  DWORD Next() override { return next < draws.size() ? draws[next++] : 0; }
  std::vector<DWORD> draws;
  size_t next = 0;
  int reseeds = 0;
};

// The draw that makes RandomBelow(n) answer i.
inline DWORD DrawFor(int i, int n) { return (DWORD)((((unsigned long long)i << 32) + (unsigned long long)n - 1) / n); }

class Match3BoardFixture : public testing::Test {
 protected:
  static constexpr float kCell = 10.0f;

  void Build(const std::vector<std::string>& rows, DWORD flags = MATCH3_MOVE_EXCHANGE, int kinds = 6, int first = 0) {
    board.SetRules({(int)rows[0].size(), (int)rows.size(), first, kinds, flags});
    board.SetCellSize(kCell, kCell);
    board.SetOrigin(0.0f, 0.0f);
    for (int r = 0; r < (int)rows.size(); ++r)
      for (int c = 0; c < (int)rows[r].size(); ++c) {
        const char letter = rows[(size_t)r][(size_t)c];
        Match3Cell& cell = board.Cell(c, r);
        cell.m_nKind = (short)(first + (std::tolower(letter) - 'a'));
        cell.m_nState = std::isupper(letter) ? eCellFalling : eCellSettled;
      }
  }
  // The board's kinds as rows of letters.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> rows;
    for (int r = 0; r < board.Rows(); ++r) {
      std::string row;
      for (int c = 0; c < board.Columns(); ++c)
        row += (char)('a' + board.Cell(c, r).m_nKind - board.Rules().m_nFirstKind);
      rows.push_back(row);
    }
    return rows;
  }
  // The cells in a state, as 'x' in rows of '.'.
  std::vector<std::string> States(int state) const {
    std::vector<std::string> rows;
    for (int r = 0; r < board.Rows(); ++r) {
      std::string row;
      for (int c = 0; c < board.Columns(); ++c) row += board.Cell(c, r).m_nState == state ? 'x' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<std::string> Hints() const {
    std::vector<std::string> rows;
    for (int r = 0; r < board.Rows(); ++r) {
      std::string row;
      for (int c = 0; c < board.Columns(); ++c) row += board.Cell(c, r).m_bHint ? 'x' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  // Runs frames of one frame factor until the board is idle; false when it never is.
  bool RunToIdle(std::vector<Match3Outcome>* pOutcomes = nullptr, int maxFrames = 10000) {
    for (int i = 0; i < maxFrames && board.IsAnimating(); ++i) {
      Match3Outcome outcome = board.Advance(1.0f);
      if (pOutcomes && (outcome.m_nMarked || outcome.m_bNoMove)) pOutcomes->push_back(outcome);
    }
    return !board.IsAnimating();
  }
  // The cell centre on the screen.
  static float Centre(int i) { return ((float)i + 0.5f) * kCell; }

  ScriptedRandom scripted;
  CMatch3Board board{&scripted};
};

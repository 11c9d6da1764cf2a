/*
 * Plays one mini-game level in repeated passes: look at the live board, make at most one move,
 * look again. PlayMiniGameLevel runs the passes and picks a Move helper by the level's type; the
 * helper returns false to stop the run and reports through pMoved whether it clicked or dragged. A
 * pass without any input has to hand the game a frame, because the world advances only on the
 * game's turn. Board places become virtual-screen points by adding the scene camera's translation,
 * and the driver turns those into client pixels.
 */
#include "PlayThroughMiniGames.h"

#include <gtest/gtest.h>


#include "GameData.h"
#include "LevelJigsaw.h"
#include "LevelKinds.h"
#include "LevelMatch3.h"
#include "LevelShoot.h"
#include "LevelSliding.h"
#include "PlayThroughScene.h"
#include "Screenshot.h"
#include "SharedInfos.h"
#include "math/3DMath.h"
#include "minigames/SlidingWay.h"
#include "menu/MenuDialog.h"

namespace {

const int kStepFrames = 600;

// The cross-fade counts as over when there is no screenshot or its alpha is down to zero.
bool Settled(CHiddenObjectsWorld& w) {
  return w.m_nNextState == eStateNone && !w.m_bInputBlocked && (!w.m_pScreenshot || w.m_pScreenshot->m_fAlpha <= 0.0f);
}

// Where the scene camera has moved the board's places to.
Vec3 Camera(CHiddenObjectsWorld& w) {
  Vec3 t = {0.0f, 0.0f, 0.0f};
  w.m_pSharedInfos->m_p3DMath->MatrixGetTranslation(&t, &w.m_pSharedInfos->m_pGameData->m_matSceneCamera);
  return t;
}

// The type decides the cast, so a level of another kind reads as not won instead of being cast
// wrongly.
bool Won(CLevel* level) {
  switch (level->m_nType) {
    case eTypeLevelMatch3:
      return static_cast<CLevelMatch3*>(level)->IsWon();
    case eTypeLevelSliding:
      return static_cast<CLevelSliding*>(level)->m_bWon != 0;
    case eTypeLevelShoot:
      return static_cast<CLevelShoot*>(level)->m_gallery.m_bWon;
    case eTypeLevelJigsaw:
      return static_cast<CLevelJigsaw*>(level)->m_board.m_bSolved != 0;
    default:
      return false;
  }
}

// An exchange of two neighbours that lines up three, once the board is still: both clicked.
bool MoveMatch3(PlayThroughDriver& d, CLevelMatch3* game, bool* pMoved) {
  const CMatch3Board& board = game->m_board;
  if (game->IsWon() || board.IsAnimating()) return true;
  const Vec3 camera = Camera(d.World());
  // Adding one half aims at the cell's middle: with 8 columns, cell 10 is column 2, row 1, so its
  // centre lies 2.5 widths and 1.5 heights from the board's origin.
  auto centre = [&](int cell) {
    return d.ClientPoint((cell % board.Columns() + 0.5f) * board.CellWidth() + board.OriginX() + camera.x,
                         (cell / board.Columns() + 0.5f) * board.CellHeight() + board.OriginY() + camera.y);
  };
  for (int s = 0; s < board.CellCount(); ++s)
    for (int f : {s + 1, s + board.Columns()}) {
      // The right neighbour must not wrap: with 8 columns, cell 7 plus 1 is cell 8, which starts
      // the next row. Below the last row the index runs past CellCount.
      if (f >= board.CellCount() || (f == s + 1 && f % board.Columns() == 0) || !board.ExchangeMakesRun(s, f)) continue;
      *pMoved = true;
      return d.Click(centre(s)) && d.Click(centre(f));
    }
  // No exchange found is not a failure: pMoved stays unset, so the caller gives the game a frame
  // and looks again.
  return true;
}

// That move as a drag of the block from the middle of its cell.
bool MoveSliding(PlayThroughDriver& d, CLevelSliding* game, bool* pMoved) {
  if (game->m_bWon || game->m_board.m_bSolved) return true;
  int cell = -1, dc = 0, dr = 0;
  // The first move is worked out afresh from the present board on each call, so no plan is carried
  // between passes.
  if (!FirstSlidingMove(game->m_board, &cell, &dc, &dr)) {
    ADD_FAILURE() << "the sliding board has no way to its goal";
    return false;
  }
  const Vec3 camera = Camera(d.World());
  const int columns = game->m_board.Columns();
  const float x = (cell % columns + 0.5f) * game->m_fCellWidth + game->m_fBoardX + camera.x;
  const float y = (cell / columns + 0.5f) * game->m_fCellHeight + game->m_fBoardY + camera.y;
  *pMoved = true;
  // dc and dr are in cells: 1 and 0 end the drag one cell width to the right in the same row.
  return d.Drag(d.ClientPoint(x, y), d.ClientPoint(x + dc * game->m_fCellWidth, y + dr * game->m_fCellHeight), 6);
}

// A target that scores, up and not yet hit, shot at its middle.
bool MoveShoot(PlayThroughDriver& d, CLevelShoot* game, bool* pMoved) {
  CShootGallery& gallery = game->m_gallery;
  if (gallery.m_bWon) return true;
  const Vec3 camera = Camera(d.World());
  for (int slot = 0; slot < (int)gallery.m_slots.size(); ++slot) {
    const ShootTarget& t = gallery.m_slots[slot];
    const ShootKind* kind = gallery.KindOf(slot);
    if (t.m_byPosition == SHOOT_EMPTY_SLOT || t.m_nState != eTargetShown || !kind || kind->m_nHitPoints <= 0) continue;
    const Vec3 at = gallery.TargetPlace(slot, camera);
    *pMoved = true;
    return d.Click(d.ClientPoint(at.x, at.y));
  }
  return true;
}

// The piece that belongs at the first place not yet right, exchanged with what lies there.
bool MoveJigsaw(PlayThroughDriver& d, CLevelJigsaw* game, bool* pMoved) {
  CJigsawBoard& board = game->m_board;
  if (board.m_bSolved || board.IsAnimating()) return true;
  const Vec3 camera = Camera(d.World());
  auto place = [&](int k) {
    return d.ClientPoint((k % board.m_nColumns + 0.5f) * board.m_fCellWidth + game->m_fBoardX + camera.x,
                         (k / board.m_nColumns + 0.5f) * board.m_fCellHeight + game->m_fBoardY + camera.y);
  };
  for (int k = 0; k < board.PlaceCount(); ++k) {
    // Places holding their own piece are left alone. With pieces 0, 2, 1, place 1 is the first
    // wrong one and its piece lies at place 2, so place 2 is clicked, then place 1.
    if (board.m_aPieces[k].m_wPiece == k) continue;
    for (int j = 0; j < board.PlaceCount(); ++j)
      if (board.m_aPieces[j].m_wPiece == k) {
        *pMoved = true;
        return d.Click(place(j)) && d.Click(place(k));
      }
  }
  return true;
}

}  // namespace

bool IsMiniGameLevel(DWORD nType) {
  return nType == eTypeLevelMatch3 || nType == eTypeLevelSliding || nType == eTypeLevelShoot || nType == eTypeLevelJigsaw;
}

bool PlayMiniGameLevel(PlayThroughDriver& d, MiniGamePlayRecord* pRecord) {
  const int level = d.World().m_nCurrentLevel;
  CLevel* game = d.World().CurrentLevel();
  pRecord->moves[level] = 0;
  for (int step = 0; step < 3000; ++step) {
    CHiddenObjectsWorld& w = d.World();
    // Tested before game is used, since that pointer was fetched once for this level. True means
    // the level was left, not that it was won; the record tells that.
    if (w.m_nCurrentLevel != level || w.m_nState < eStateStartLevel) return true;
    if (Won(game)) pRecord->won[level] = true;
    bool read = false;
    if (!ReadShownText(d, &read)) return false;
    if (read) continue;
    POINT next;
    if (w.m_nState == eStateObjective && Settled(w) &&
        d.PickableNode(w.m_pMenuDialog->m_pNavButtons, NAV_NEXT, &next)) {
      // The finished picture seen, the player goes on.
      if (!d.Click(next)) return false;
      continue;
    }
    bool moved = false, ok = true;
    if (w.m_nState == eStatePlay && Settled(w)) {
      switch (game->m_nType) {
        case eTypeLevelMatch3:
          ok = MoveMatch3(d, static_cast<CLevelMatch3*>(game), &moved);
          break;
        case eTypeLevelSliding:
          ok = MoveSliding(d, static_cast<CLevelSliding*>(game), &moved);
          break;
        case eTypeLevelShoot:
          ok = MoveShoot(d, static_cast<CLevelShoot*>(game), &moved);
          break;
        case eTypeLevelJigsaw:
          ok = MoveJigsaw(d, static_cast<CLevelJigsaw*>(game), &moved);
          break;
        default:
          break;
      }
    }
    if (!ok) return false;
    // A move's clicks or drag already let frames pass, so only a pass without one asks for a frame
    // here.
    if (moved)
      ++pRecord->moves[level];
    else if (!d.NextFrame())
      return false;
  }
  ADD_FAILURE() << "mini-game level " << level << " did not end";
  return false;
}

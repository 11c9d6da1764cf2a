// The sample game's mini-game levels, built from data/ by the data tool's own code and played
// in the whole program: a new game goes from its first level to the first mini-game through the
// world's GoToLevel, and each mini-game is won by the moves a player makes on its board (an
// exchange that lines up three, the blocks slid to the goal, the gold targets shot, the pieces
// exchanged home), pressed and released at the world as the window hands the pointer over;
// each win hands the game on to the next level, and the last ends the game.
#include <gtest/gtest.h>

#include <host_test.h>

#include <GL/gl.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "BuildModules.h"
#include "GameData.h"
#include "LevelJigsaw.h"
#include "LevelMatch3.h"
#include "LevelShoot.h"
#include "LevelSliding.h"
#include "MiniGames.h"
#include "PopupText.h"
#include "SampleGame.h"
#include "SaveSlotRecord.h"
#include "SharedInfos.h"
#include "SlidingWay.h"
#include "game/ProgramRun.h"
#include "math/3DMath.h"

namespace {

// What the run saw of each mini-game, kept past the world's deletion.
struct GameRecord {
  int frames = 0;   // frames in play
  int moves = 0;    // moves the player made
  bool won = false;
  // The text of the first tutorial page shown, as the string table holds it.
  std::u16string tutorial;
  // A frame read back once the board has settled, before the first move: the colour at the
  // centre of each cell (each target's place in the gallery), 0xRRGGBB.
  std::vector<uint32_t> centres;
};
struct RunRecord {
  std::vector<DWORD> levelTypes;
  int firstMiniGame = -1;
  std::map<int, GameRecord> games;
  // The levels entered, in order.
  std::vector<int> entered;
  bool finished = false;
  int frames = 0;
};
RunRecord g_run;

bool IsMiniGame(DWORD type) {
  return type == eTypeLevelMatch3 || type == eTypeLevelSliding || type == eTypeLevelShoot || type == eTypeLevelJigsaw;
}

// The player: through the menus into a new game, over to the first mini-game, then each game's
// board played until the game is over.
class MiniGamePlayer : public PlayedWorld {
 public:
  void Render() override {
    PlayedWorld::Render();
    CLevel* level = CurrentLevel();
    if (m_nState != eStatePlay || m_nNextState != eStateNone || !level || !IsMiniGame(level->m_nType)) return;
    GameRecord& game = g_run.games[m_nCurrentLevel];
    if (game.frames < kSettleFrames || !game.centres.empty()) return;
    std::vector<unsigned char> pixels(1024 * 768 * 4);
    glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (const Vec3& at : BoardCentres(level)) {
      // The window is the virtual screen's size; its rows are read bottom first.
      const size_t i = ((size_t)(767 - (int)at.y) * 1024 + (size_t)at.x) * 4;
      game.centres.push_back((uint32_t)pixels[i] << 16 | (uint32_t)pixels[i + 1] << 8 | pixels[i + 2]);
    }
  }
  HRESULT Frame() override {
    const HRESULT hr = PlayedWorld::Frame();
    Act();
    return hr;
  }

 protected:
  // The sample's own scenes and games.
  CLevel* NewLevel(DWORD nType, WORD wIndex) override { return CHiddenObjectsWorld::NewLevel(nType, wIndex); }

 private:
  void Act() {
    if (++g_run.frames > 30000 || m_bDone) {
      PostQuitMessage(0);
      return;
    }
    NoteWin();
    if (m_nNextState != eStateNone) return;
    if (m_nState >= eStateLogo1 && m_nState <= eStateLogo4) {
      OnPointerDown(10, 10, 0);  // a press skips the logo
    } else if (m_nState == eStateMainMenu && !m_bStarted) {
      m_bStarted = true;
      for (DWORD i = 0; i < m_nLevelCount; ++i) g_run.levelTypes.push_back(m_ppLevels[i]->m_nType);
      for (DWORD i = 0; i < m_nLevelCount && g_run.firstMiniGame < 0; ++i)
        if (IsMiniGame(m_ppLevels[i]->m_nType)) g_run.firstMiniGame = (int)i;
      OnNewGame(PLAY_MODE_STORY);
    } else if (m_nState == eStateTutorial || m_nState == eStateLevelIntroText || m_nState == eStateIngameText ||
               m_nState == eStateLevelText) {
      NoteTutorial();
      OnSolve();  // the page or text is closed as read
    } else if (m_nState == eStateObjective) {
      SetState(eStatePlay, 1);  // the finished picture seen, the player goes on
    } else if (m_nState == eStatePlay) {
      Play();
    } else if (m_bStarted && m_nState <= SCREEN_STATE_LAST_MENU && LastGameWon()) {
      // Back in the menus after the last game: the save slot's game is finished.
      const SaveSlotRecord* record = CurrentRecord();
      g_run.finished = record && record->m_bFinished;
      m_bDone = true;
    }
  }

  void NoteTutorial() {
    CLevel* level = CurrentLevel();
    if (m_nState != eStateTutorial || !level || !IsMiniGame(level->m_nType) || !m_pPopupTextTuto ||
        !m_pPopupTextTuto->m_szSource)
      return;
    std::u16string& seen = g_run.games[m_nCurrentLevel].tutorial;
    if (seen.empty()) seen = m_pPopupTextTuto->m_szSource;
  }

  // The current mini-game's win, whatever the screen shows.
  void NoteWin() {
    CLevel* level = CurrentLevel();
    if (!level || !IsMiniGame(level->m_nType)) return;
    bool won = false;
    switch (level->m_nType) {
      case eTypeLevelMatch3:
        won = static_cast<CLevelMatch3*>(level)->IsWon();
        break;
      case eTypeLevelSliding:
        won = static_cast<CLevelSliding*>(level)->m_bWon != 0;
        break;
      case eTypeLevelShoot:
        won = static_cast<CLevelShoot*>(level)->m_gallery.m_bWon;
        break;
      case eTypeLevelJigsaw:
        won = static_cast<CLevelJigsaw*>(level)->m_board.m_bSolved != 0;
        break;
    }
    if (won) g_run.games[m_nCurrentLevel].won = true;
  }

  bool LastGameWon() const {
    return !g_run.games.empty() && g_run.games.rbegin()->second.won &&
           g_run.games.rbegin()->first == (int)g_run.levelTypes.size() - 1;
  }

  void Play() {
    CLevel* level = CurrentLevel();
    if (!level) return;
    if (g_run.entered.empty() || g_run.entered.back() != m_nCurrentLevel) g_run.entered.push_back(m_nCurrentLevel);
    if (!IsMiniGame(level->m_nType)) {
      if (g_run.firstMiniGame >= 0 && !m_bWentOver) {
        m_bWentOver = true;
        GoToLevel(g_run.firstMiniGame);
      }
      return;
    }
    GameRecord& game = g_run.games[m_nCurrentLevel];
    // The board falls in and is read back before the player touches it.
    if (++game.frames <= kSettleFrames || game.centres.empty()) return;
    bool moved = false;
    switch (level->m_nType) {
      case eTypeLevelMatch3:
        moved = PlayMatch3(static_cast<CLevelMatch3*>(level));
        break;
      case eTypeLevelSliding:
        moved = PlaySliding(static_cast<CLevelSliding*>(level));
        break;
      case eTypeLevelShoot:
        moved = PlayShoot(static_cast<CLevelShoot*>(level));
        break;
      case eTypeLevelJigsaw:
        moved = PlayJigsaw(static_cast<CLevelJigsaw*>(level));
        break;
    }
    game.moves += moved;
  }

  // The pointer as the window hands it to the world, in virtual-screen points: a press and a
  // release on the spot, or a press, a move with the button held and a release.
  void Tap(float x, float y) {
    m_pSharedInfos->m_mouseDown[0] = 1;
    OnPointerDown(x, y, 0);
    m_pSharedInfos->m_mouseDown[0] = 0;
    OnPointerUp(x, y, 0);
  }
  void Drag(float x0, float y0, float x1, float y1) {
    m_pSharedInfos->m_mouseDown[0] = 1;
    OnPointerDown(x0, y0, 0);
    OnPointerMove(x1, y1, 0);
    m_pSharedInfos->m_mouseDown[0] = 0;
    OnPointerUp(x1, y1, 0);
  }

  // Frames in play before a board is read back: the match-three items have fallen in.
  static const int kSettleFrames = 40;

  // The screen points at the centres of the board's cells (of the gallery's target places).
  std::vector<Vec3> BoardCentres(CLevel* level) const {
    const Vec3 camera = Camera();
    int columns = 0, rows = 0;
    float x0 = 0, y0 = 0, w = 0, h = 0;
    switch (level->m_nType) {
      case eTypeLevelMatch3: {
        const CMatch3Board& board = static_cast<CLevelMatch3*>(level)->m_board;
        columns = board.Columns(), rows = board.Rows();
        x0 = board.OriginX(), y0 = board.OriginY(), w = board.CellWidth(), h = board.CellHeight();
        break;
      }
      case eTypeLevelSliding: {
        const CLevelSliding* game = static_cast<CLevelSliding*>(level);
        columns = game->m_board.Columns(), rows = game->m_board.Rows();
        x0 = game->m_fBoardX, y0 = game->m_fBoardY, w = game->m_fCellWidth, h = game->m_fCellHeight;
        break;
      }
      case eTypeLevelJigsaw: {
        const CLevelJigsaw* game = static_cast<CLevelJigsaw*>(level);
        columns = game->m_board.m_nColumns, rows = game->m_board.m_nRows;
        x0 = game->m_fBoardX, y0 = game->m_fBoardY, w = game->m_board.m_fCellWidth, h = game->m_board.m_fCellHeight;
        break;
      }
      case eTypeLevelShoot: {
        std::vector<Vec3> places;
        for (const ShootPosition& p : static_cast<CLevelShoot*>(level)->m_shootLevel.m_positions)
          places.push_back({p.m_vCentre.x + camera.x, p.m_vCentre.y + camera.y, 0.0f});
        return places;
      }
    }
    std::vector<Vec3> centres;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        centres.push_back({(c + 0.5f) * w + x0 + camera.x, (r + 0.5f) * h + y0 + camera.y, 0.0f});
    return centres;
  }

  Vec3 Camera() const {
    Vec3 t = {0, 0, 0};
    m_pSharedInfos->m_p3DMath->MatrixGetTranslation(&t, &Data()->m_matSceneCamera);
    return t;
  }

  // An exchange of two neighbours that lines up three, once the board is still.
  bool PlayMatch3(CLevelMatch3* game) {
    const CMatch3Board& board = game->m_board;
    if (game->IsWon() || board.IsAnimating()) return false;
    const Vec3 camera = Camera();
    auto centre = [&](int cell, float* x, float* y) {
      *x = (cell % board.Columns() + 0.5f) * board.CellWidth() + board.OriginX() + camera.x;
      *y = (cell / board.Columns() + 0.5f) * board.CellHeight() + board.OriginY() + camera.y;
    };
    for (int s = 0; s < board.CellCount(); ++s)
      for (int f : {s + 1, s + board.Columns()}) {
        if (f >= board.CellCount() || (f == s + 1 && f % board.Columns() == 0) || !board.ExchangeMakesRun(s, f))
          continue;
        float x, y;
        centre(s, &x, &y);
        Tap(x, y);
        centre(f, &x, &y);
        Tap(x, y);
        return true;
      }
    return false;
  }

  // The first move of a shortest way to the goal, found over the board's own moves, made as a
  // drag of the block from the centre of one of its cells.
  bool PlaySliding(CLevelSliding* game) {
    if (game->m_bWon || game->m_board.m_bSolved) return false;
    int cell = -1, dc = 0, dr = 0;
    if (!FirstSlidingMove(game->m_board, &cell, &dc, &dr)) return false;
    const Vec3 camera = Camera();
    const int columns = game->m_board.Columns();
    const float x = (cell % columns + 0.5f) * game->m_fCellWidth + game->m_fBoardX + camera.x;
    const float y = (cell / columns + 0.5f) * game->m_fCellHeight + game->m_fBoardY + camera.y;
    const float tx = x + dc * game->m_fCellWidth, ty = y + dr * game->m_fCellHeight;
    Drag(x, y, tx, ty);
    return true;
  }

  // Every target that scores and is up, shot at its centre.
  bool PlayShoot(CLevelShoot* game) {
    CShootGallery& gallery = game->m_gallery;
    if (gallery.m_bWon) return false;
    const Vec3 camera = Camera();
    for (int slot = 0; slot < (int)gallery.m_slots.size(); ++slot) {
      const ShootTarget& t = gallery.m_slots[slot];
      const ShootKind* kind = gallery.KindOf(slot);
      if (t.m_byPosition == SHOOT_EMPTY_SLOT || t.m_nState == eTargetHit || !kind || kind->m_nHitPoints <= 0) continue;
      const Vec3 at = gallery.TargetPlace(slot, camera);
      const int state = t.m_nState;
      Tap(at.x, at.y);
      if (gallery.m_slots[slot].m_nState != state) return true;
    }
    return false;
  }

  // The piece that belongs at the first place not yet right exchanged with what lies there.
  bool PlayJigsaw(CLevelJigsaw* game) {
    CJigsawBoard& board = game->m_board;
    if (board.m_bSolved || board.IsAnimating()) return false;
    const Vec3 camera = Camera();
    auto click = [&](int place) {
      Tap((place % board.m_nColumns + 0.5f) * board.m_fCellWidth + game->m_fBoardX + camera.x,
                    (place / board.m_nColumns + 0.5f) * board.m_fCellHeight + game->m_fBoardY + camera.y);
    };
    for (int k = 0; k < board.PlaceCount(); ++k) {
      if (board.m_aPieces[k].m_wPiece == k) continue;
      for (int j = 0; j < board.PlaceCount(); ++j)
        if (board.m_aPieces[j].m_wPiece == k) {
          click(j);
          click(k);
          return true;
        }
    }
    return false;
  }

  bool m_bStarted = false, m_bWentOver = false, m_bDone = false;
};

CManagedWorld* CreatePlayer() { return new MiniGamePlayer(); }

class SampleMiniGamesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    g_run = RunRecord();
    RegisterMiniGames();
  }
  int Run() {
    std::string error;
    EXPECT_TRUE(BuildSampleGame(SAMPLE_GAME_SOURCES, m_folder.Dir().Path() + "/Data_full_Win32", &error)) << error;
    return RunProgram(m_engineText, m_gameText, CreatePlayer, RegisterBuildModules);
  }
};

TEST_F(SampleMiniGamesTest, EachMiniGameIsWonByItsMovesAndTheLastEndsTheGame) {
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(host::test::RecordedMessageBoxes().empty()) << Log();
  // The four games follow the hidden-object levels, in the order of the level list.
  ASSERT_GE(g_run.firstMiniGame, 1);
  const std::vector<DWORD> games(g_run.levelTypes.begin() + g_run.firstMiniGame, g_run.levelTypes.end());
  EXPECT_EQ(games, (std::vector<DWORD>{eTypeLevelMatch3, eTypeLevelSliding, eTypeLevelShoot, eTypeLevelJigsaw}));
  for (int i = g_run.firstMiniGame; i < (int)g_run.levelTypes.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(g_run.games.count(i), 1u);
    EXPECT_TRUE(g_run.games[i].won);
    EXPECT_GE(g_run.games[i].moves, 1);
  }
  // Each board was drawn: every cell centre lit, and as many colours there as the board has
  // kinds of item, blocks (and empty cells) and pieces; the gallery's places show its picture.
  const size_t colours[] = {4, 5, 1, 9};
  for (int i = 0; i < 4; ++i) {
    const std::vector<uint32_t>& centres = g_run.games[g_run.firstMiniGame + i].centres;
    ASSERT_FALSE(centres.empty()) << i;
    std::set<uint32_t> seen;
    for (uint32_t c : centres) {
      EXPECT_NE(c, 0u) << i;
      seen.insert(c & 0xF0F0F0);
    }
    EXPECT_GE(seen.size(), colours[i]) << i;
  }
  // Each game opened on its own first tutorial page, its numbers filled in.
  const std::u16string firstPages[] = {u"Line up three or more equal gems", u"Slide the blocks until the red crate",
                                       u"Shoot the gold discs", u"Put the picture together again"};
  for (int i = 0; i < 4; ++i) {
    const std::u16string& seen = g_run.games[g_run.firstMiniGame + i].tutorial;
    EXPECT_EQ(seen.find(GameDataIndexed(firstPages[i])), 0u) << i;
    EXPECT_EQ(seen.find(GameDataIndexed(u"$")), std::u16string::npos) << i;
  }
  // Each win handed the game to the next level; the last one's ended it.
  std::vector<int> wanted = {0};
  for (int i = g_run.firstMiniGame; i < (int)g_run.levelTypes.size(); ++i) wanted.push_back(i);
  EXPECT_EQ(g_run.entered, wanted);
  EXPECT_TRUE(g_run.finished);
  EXPECT_FALSE(Logged(u"failed")) << Log();
}

}  // namespace

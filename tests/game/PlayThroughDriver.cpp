/*
 * Runs a game and a scripted player in lockstep on two threads, so a test can look at each drawn
 * frame and answer it with window input. The game thread enters OnFrameDrawn after a frame, hands
 * over the turn and blocks; NextFrame hands it back and waits for the next one. Both sides share
 * the turn flag, the world pointer and the queued messages under one mutex and one condition
 * variable. Clicks, drags, typing and the node searches are built on NextFrame, through Post or
 * RunUntil. WaitForFirstFrame has to come before them, and Finish lets the game run out.
 */
#include "PlayThroughDriver.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <chrono>
#include <cmath>

#include <host_test.h>

#include "MainWindow.h"
#include "Modules.h"
#include "Screenshot.h"
#include "SharedInfos.h"
#include "Toolbar.h"
#include "menu/MenuDialog.h"
#include "render_d3d8/DeviceInfosDX81.h"
#include "render_gl/3DEngineGL.h"
#include "scene/3DContainer.h"

namespace {

// A turn of the game that takes longer than this is a hang, not a slow frame.
const auto kFrameWallLimit = std::chrono::seconds(60);

// Going through SHORT keeps the sign within 16 bits: x = -5 becomes 0xFFFB, which a signed read of
// the low word turns back into -5.
LPARAM PointParam(POINT p) { return MAKELPARAM((WORD)(SHORT)p.x, (WORD)(SHORT)p.y); }

// The frame drawn so far, the draws each renderer still gathers sent first: the Direct3D
// device's own read-back does that; the OpenGL renderer draws into the window's back buffer.
void ReadWindow(SharedInfos* si, ReadBackFrame* pFrame) {
  // glReadPixels needs the GL context current on the calling thread, so this is called from
  // OnFrameDrawn and not from the player's side.
  const ModuleDescriptor* renderer = si->m_selectedRenderer.pDescriptor;
  auto* d3d = renderer && renderer->dwId == 2 ? static_cast<DeviceInfosDX81*>(si->m_p3DDeviceInfos) : nullptr;
  if (d3d && d3d->m_pDevice) {
    pFrame->pixels = host::test::ReadBackBuffer(d3d->m_pDevice, &pFrame->width, &pFrame->height);
    return;
  }
  if (renderer && renderer->dwId == 4 && si->m_p3DEngine) static_cast<C3DEngineGL*>(si->m_p3DEngine)->m_drawBatch.Flush();
  pFrame->width = si->m_wRealWidth;
  pFrame->height = si->m_wRealHeight;
  std::vector<BYTE> rows((size_t)pFrame->width * pFrame->height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, pFrame->width, pFrame->height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL reads the bottom row first.
  pFrame->pixels.resize(rows.size());
  // Rows are swapped end for end: with a height of 600, output row 0 is copied from row 599 of the
  // read.
  const size_t stride = (size_t)pFrame->width * 4;
  for (int y = 0; y < pFrame->height; ++y)
    std::copy(rows.begin() + (pFrame->height - 1 - y) * stride, rows.begin() + (pFrame->height - y) * stride,
              pFrame->pixels.begin() + y * stride);
}

}  // namespace

// Counts pixels with a colour byte other than zero; the fourth byte is ignored. right and bottom
// are exclusive, so left 0 and right 10 cover x = 0 to 9. The rectangle is clipped to the frame,
// and an empty one gives 0.
int ReadBackFrame::LitPixels(int left, int top, int right, int bottom) const {
  int lit = 0;
  for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
    for (int x = std::max(0, left); x < std::min(width, right); ++x) {
      const BYTE* p = &pixels[((size_t)y * width + x) * 4];
      if (p[0] | p[1] | p[2]) ++lit;
    }
  return lit;
}

// ---- The game's side ----

void PlayThroughDriver::OnFrameDrawn(CHiddenObjectsWorld* pWorld) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_pWorld = pWorld;
  ++m_nFrames;
  // Only changes are kept: frames in states 1, 1, 2, 2, 1 leave 1, 2, 1.
  if (m_states.empty() || m_states.back() != pWorld->m_nState) m_states.push_back(pWorld->m_nState);
  // The read comes before the turn is handed over, so m_frame is filled by the time NextFrame
  // returns to the player.
  if (m_bReadAsked) {
    ReadWindow(pWorld->m_pSharedInfos, &m_frame);
    m_bReadAsked = false;
  }
  if (m_onGameThread) {
    m_onGameThread(*pWorld);
    m_onGameThread = nullptr;
  }
  // After Finish nobody hands the turn back, so waiting here would block the game for good. The
  // quit message goes to the calling thread's own queue, hence it is posted from here, and once
  // only.
  if (m_bFinished) {
    if (!m_bQuitAsked) PostQuitMessage(0);
    m_bQuitAsked = true;
    return;
  }
  m_bPlayersTurn = true;
  m_turnChanged.notify_all();
  // The wait releases the mutex, which lets the player's methods lock it. It has no time limit:
  // the game stands still for as long as the test inspects the world.
  m_turnChanged.wait(lock, [this] { return !m_bPlayersTurn; });
  HWND hWnd = pWorld->m_pHostWindow ? pWorld->m_pHostWindow->hWnd : nullptr;
  for (const Posted& p : m_posted) PostMessageW(hWnd, p.message, p.wParam, p.lParam);
  m_posted.clear();
}

void PlayThroughDriver::OnGameEnded() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bGameEnded = true;
  m_pWorld = nullptr;
  // Wakes a player waiting for a frame that will not come, which would otherwise sit out the whole
  // wall limit.
  m_turnChanged.notify_all();
}

// ---- The player's side ----

bool PlayThroughDriver::WaitForFirstFrame() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_turnChanged.wait_for(lock, kFrameWallLimit, [this] { return m_bPlayersTurn || m_bGameEnded; })) {
    ADD_FAILURE() << "the game drew no frame within a minute";
    return false;
  }
  // Focus lost at one observed frame keeps this false from then on.
  if (m_bPlayersTurn) m_bFocusedThroughout = m_bFocusedThroughout && m_pWorld->m_pSharedInfos->m_bFocused;
  return m_bPlayersTurn;
}

void PlayThroughDriver::Finish() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bFinished = true;
  // Input still queued is dropped, so the released game thread posts nothing more.
  m_posted.clear();
  m_bPlayersTurn = false;
  m_turnChanged.notify_all();
}

bool PlayThroughDriver::NextFrame() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_bGameEnded) return false;
  // Must be cleared before the wait; otherwise the turn still held would satisfy the condition at
  // once and no frame would pass.
  m_bPlayersTurn = false;
  m_turnChanged.notify_all();
  if (!m_turnChanged.wait_for(lock, kFrameWallLimit, [this] { return m_bPlayersTurn || m_bGameEnded; })) {
    ADD_FAILURE() << "a frame took over a minute";
    return false;
  }
  if (m_bPlayersTurn) m_bFocusedThroughout = m_bFocusedThroughout && m_pWorld->m_pSharedInfos->m_bFocused;
  return m_bPlayersTurn;
}

bool PlayThroughDriver::RunUntil(const char* what, const std::function<bool(CHiddenObjectsWorld&)>& reached,
                                 int limit) {
  // The current frame is tested before any is run, so a limit of 0 tests just that one, and a
  // limit of n makes n + 1 tests over n frames.
  for (int i = 0; i <= limit; ++i) {
    if (m_bPlayersTurn && m_pWorld && reached(*m_pWorld)) return true;
    if (i < limit && !NextFrame()) {
      ADD_FAILURE() << "the game ended while the player waited for " << what;
      return false;
    }
  }
  ADD_FAILURE() << what << " did not come within " << limit << " frames (state " << m_pWorld->m_nState << ")";
  return false;
}

bool PlayThroughDriver::RunUntilState(int nState, int limit) {
  const std::string what = "state " + std::to_string(nState);
  return RunUntil(what.c_str(), [nState](CHiddenObjectsWorld& w) { return w.m_nState == nState; }, limit);
}

bool PlayThroughDriver::RunUntilSettled(int limit) {
  return RunUntil(
      "a settled screen",
      [](CHiddenObjectsWorld& w) {
        return w.m_nNextState == eStateNone && !w.m_bInputBlocked && (!w.m_pScreenshot || w.m_pScreenshot->m_fAlpha <= 0.0f);
      },
      limit);
}

// NextFrame also fails on a timeout, so the result is taken from m_bGameEnded and a hang does not
// count as an ending.
bool PlayThroughDriver::RunUntilGameEnds(int limit) {
  for (int i = 0; i < limit; ++i)
    if (!NextFrame()) return m_bGameEnded;
  ADD_FAILURE() << "the game did not end within " << limit << " frames";
  return false;
}

bool PlayThroughDriver::RunFrames(int count) {
  for (int i = 0; i < count; ++i)
    if (!NextFrame()) return false;
  return true;
}

POINT PlayThroughDriver::ClientPoint(float x, float y) const {
  const SharedInfos* si = m_pWorld->m_pSharedInfos;
  const float sx = si->m_fScaleX != 0.0f ? si->m_fScaleX : 1.0f;
  // The half unit keeps the floor from slipping into the unit before. At scale 1.5, x = 1 gives
  // 2.25, so pixel 2, and 2 / 1.5 floors back to 1; without the half it would be pixel 1, which
  // floors to 0.
  const float sy = si->m_fScaleY != 0.0f ? si->m_fScaleY : 1.0f;
  // The window layer floors client / scale: the middle of the client pixels of that unit.
  return {(LONG)std::floor((x + 0.5f) * sx), (LONG)std::floor((y + 0.5f) * sy)};
}

bool PlayThroughDriver::WaitForInput() {
  return RunUntil("the window to take input", [](CHiddenObjectsWorld& w) { return !w.m_bInputBlocked; }, 300);
}

// The message is only queued here. OnFrameDrawn posts it to the window once NextFrame gives the
// turn back, so each message takes at least one frame.
bool PlayThroughDriver::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!WaitForInput()) return false;
  m_posted.push_back({message, wParam, lParam});
  return NextFrame();
}

bool PlayThroughDriver::Click(POINT client) {
  const LPARAM at = PointParam(client);
  return Post(WM_MOUSEMOVE, 0, at) && Post(WM_LBUTTONDOWN, MK_LBUTTON, at) && Post(WM_MOUSEMOVE, MK_LBUTTON, at) &&
         Post(WM_LBUTTONUP, 0, at);
}

bool PlayThroughDriver::Drag(POINT from, POINT to, int steps) {
  if (!Post(WM_MOUSEMOVE, 0, PointParam(from)) || !Post(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(from))) return false;
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing stops rounding from adding up, and the last step lands exactly
    // on the target: from 100 to 160 in 4 steps gives 115, 130, 145, 160.
    const POINT p = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    if (!Post(WM_MOUSEMOVE, MK_LBUTTON, PointParam(p))) return false;
  }
  return Post(WM_LBUTTONUP, 0, PointParam(to));
}

bool PlayThroughDriver::Type(const std::u16string& text) {
  for (char16_t c : text)
    if (!Post(WM_CHAR, (WPARAM)c, 1)) return false;
  return true;
}

bool PlayThroughDriver::PressKey(WPARAM virtualKey) {
  // The key-up value carries a repeat count of 1 with the two top bits set, for a key that was
  // down and is now released.
  return Post(WM_KEYDOWN, virtualKey, 1) && Post(WM_KEYUP, virtualKey, (LPARAM)0xC0000001u);
}

C3DContainer* PlayThroughDriver::PickableNode(C3DContainer* pRoot, DWORD nId, POINT* pClient) const {
  C3DContainer* node = pRoot ? pRoot->FindByType(nId) : nullptr;
  if (!node || !node->IsVisible()) return nullptr;
  // The hit rectangle reaches m_rcHit[0] left and m_rcHit[1] up of the node's place, [2] right
  // and [3] down; the point must be one the pick gives this node for (an icon may lie on it).
  const float left = node->m_vWorldPos.x - node->m_rcHit[0], right = node->m_vWorldPos.x + node->m_rcHit[2];
  const float top = node->m_vWorldPos.y - node->m_rcHit[1], bottom = node->m_vWorldPos.y + node->m_rcHit[3];
  // Tries up to 49 points. For i = 1 to 7, fx runs 0.5, 0.375, 0.625, 0.25, 0.75, 0.125, 0.875, so
  // the edges of the rectangle are never tried.
  for (int j = 1; j < 8; ++j)
    for (int i = 1; i < 8; ++i) {
      // From the middle outwards.
      const float fx = 0.5f + ((i & 1) ? 1 : -1) * (i / 2) / 8.0f, fy = 0.5f + ((j & 1) ? 1 : -1) * (j / 2) / 8.0f;
      const POINT client = ClientPoint(left + (right - left) * fx, top + (bottom - top) * fy);
      const SharedInfos* si = m_pWorld->m_pSharedInfos;
      // The point as the window layer will hand it to the game.
      const float at[2] = {std::floor(client.x / si->m_fScaleX), std::floor(client.y / si->m_fScaleY)};
      if (pRoot->Pick(at) == node) {
        *pClient = client;
        return node;
      }
    }
  return nullptr;
}

bool PlayThroughDriver::FindMenuNode(DWORD nId, POINT* pClient, int limit) {
  const std::string what = "menu node " + std::to_string(nId);
  // The limit applies to each of the two waits, so up to twice that many frames can pass.
  return RunUntilSettled(limit) && RunUntil(
                                       what.c_str(),
                                       [&](CHiddenObjectsWorld& w) {
                                         CMenuDialog* menu = w.m_pMenuDialog;
                                         if (!menu) return false;
                                         return PickableNode(menu->m_pItems, nId, pClient) ||
                                                PickableNode(menu->m_pNavButtons, nId, pClient);
                                       },
                                       limit);
}

bool PlayThroughDriver::ClickMenuNode(DWORD nId, int limit) {
  POINT at;
  return FindMenuNode(nId, &at, limit) && Click(at);
}

bool PlayThroughDriver::ClickMenubarButton(DWORD nId, int limit) {
  POINT at;
  const std::string what = "menubar button " + std::to_string(nId);
  return RunUntilSettled(limit) &&
         RunUntil(
             what.c_str(),
             [&](CHiddenObjectsWorld& w) {
               if (!w.m_pToolbar || !w.m_pToolbar->m_pRoot) return false;
               return PickableNode(w.m_pToolbar->m_pRoot, nId, &at) != nullptr;
             },
             limit) &&
         Click(at);
}

bool PlayThroughDriver::ReadFrame(ReadBackFrame* pFrame) {
  m_bReadAsked = true;
  if (!NextFrame()) return false;
  *pFrame = m_frame;
  return true;
}

bool PlayThroughDriver::NextFrameWith(const std::function<void(CHiddenObjectsWorld&)>& onGameThread) {
  // Runs once, after the next frame is drawn and with the mutex held, so the callback must not
  // call driver methods that lock it.
  m_onGameThread = onGameThread;
  return NextFrame();
}

// Knows only states seen at a drawn frame; one entered and left between two frames is missed.
bool PlayThroughDriver::Visited(int nState) const {
  for (int s : m_states)
    if (s == nState) return true;
  return false;
}

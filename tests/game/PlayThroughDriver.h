// A player at the game's window. The whole program runs on the test's main thread as it would
// for a person; the player's script runs on a thread of its own and takes turns with it, one
// frame at a time: after each drawn frame the game waits while the player looks at the world
// and decides what to do, and what the player does reaches the window as posted Windows
// messages (a mouse's moves, presses and releases, a keyboard's keys and characters) that the
// game's own message loop takes before its next frame. Nothing the player does reaches the
// world but through the window.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "HiddenObjectsWorld.h"

class C3DContainer;

// A frame read back from the window: R, G, B, A bytes, top row first.
struct ReadBackFrame {
  int width = 0, height = 0;
  std::vector<BYTE> pixels;
  // The pixels of the rectangle (client pixels, right and bottom excluded) that are not black.
  int LitPixels(int left, int top, int right, int bottom) const;
};

class PlayThroughDriver {
 public:
  // ---- The game's side: the program's thread ----
  // The end of every drawn frame: the frame is read back when the player asked for it, then
  // the player has its turn, then its messages are posted to the window.
  void OnFrameDrawn(CHiddenObjectsWorld* pWorld);
  // The program returned from its entry: the player's waits end.
  void OnGameEnded();

  // ---- The player's side: the script's thread ----
  // The first frame of the run; false when the program ended without drawing one.
  bool WaitForFirstFrame();
  // The script is over: the program is asked to quit at its next frame unless it quits by
  // itself (the player waits for that with RunUntilGameEnds).
  void Finish();

  // Gives the game one frame; false once the program has ended.
  bool NextFrame();
  // Frames until the condition holds after a frame, at most `limit` frames; false (with a test
  // failure naming `what`) when the limit passes or the program ends first.
  bool RunUntil(const char* what, const std::function<bool(CHiddenObjectsWorld&)>& reached, int limit);
  bool RunUntilState(int nState, int limit);
  // The screen is settled: no change pending, the cross-fade over, input not blocked.
  bool RunUntilSettled(int limit);
  bool RunUntilGameEnds(int limit);
  bool RunFrames(int count);

  // The client point of a point of the game's virtual screen (what the pointer messages carry
  // once the window layer has scaled them).
  POINT ClientPoint(float x, float y) const;
  // A click: the pointer moves there, presses, moves on the spot with the button held and
  // releases, a frame apart, each posted once the window takes input.
  bool Click(POINT client);
  // A drag with the button held from one client point to another in `steps` moves.
  bool Drag(POINT from, POINT to, int steps);
  // Each character as a key's WM_CHAR, one a frame.
  bool Type(const std::u16string& text);
  // A key pressed and released: WM_KEYDOWN, then WM_KEYUP the next frame.
  bool PressKey(WPARAM virtualKey);

  // The menu's node of that id (items first, then the navigation buttons) once it is on
  // screen and settled, and a client point inside it that the menu's own pick answers with the
  // node; false with a test failure when it does not come within `limit` frames.
  bool FindMenuNode(DWORD nId, POINT* pClient, int limit);
  // That node clicked.
  bool ClickMenuNode(DWORD nId, int limit);
  // The node of that id under the root, when it is shown and a point inside it is one the
  // root's own pick answers with the node: that point, in client pixels.
  C3DContainer* PickableNode(C3DContainer* pRoot, DWORD nId, POINT* pClient) const;
  // The level's menubar button of that id clicked once it can be.
  bool ClickMenubarButton(DWORD nId, int limit);

  // The next frame, read back from the window.
  bool ReadFrame(ReadBackFrame* pFrame);
  // The next frame, and the function run on the program's thread at its end, before the
  // player's turn: what reads the engine's own buffers (a pick mesh's vertices) reads there.
  bool NextFrameWith(const std::function<void(CHiddenObjectsWorld&)>& onGameThread);

  // The world as the player sees it between frames; valid only on the player's turn.
  CHiddenObjectsWorld& World() const { return *m_pWorld; }
  int Frames() const { return m_nFrames; }
  // Every state the world was in after a drawn frame, each change once.
  const std::vector<int>& StatesVisited() const { return m_states; }
  bool Visited(int nState) const;
  // Whether the window held the focus in every frame the player saw.
  bool FocusedThroughout() const { return m_bFocusedThroughout; }

 private:
  struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  // One message posted at the end of the player's turn, once the window takes input.
  bool Post(UINT message, WPARAM wParam, LPARAM lParam);
  bool WaitForInput();

  std::mutex m_mutex;
  std::condition_variable m_turnChanged;
  bool m_bPlayersTurn = false;
  bool m_bGameEnded = false;
  bool m_bFinished = false;
  bool m_bQuitAsked = false;
  CHiddenObjectsWorld* m_pWorld = nullptr;
  std::vector<Posted> m_posted;
  bool m_bReadAsked = false;
  std::function<void(CHiddenObjectsWorld&)> m_onGameThread;
  ReadBackFrame m_frame;
  int m_nFrames = 0;
  std::vector<int> m_states;
  bool m_bFocusedThroughout = true;
};

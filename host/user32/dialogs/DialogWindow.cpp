/*
 * Runs the event loop that keeps a drawn dialog on screen until its record is marked ended or
 * disappears. Each pass draws the dialog, waits for an SDL event and hands it to the Loop, which
 * turns it into a call on the Session; what the session does may end the dialog, so that is tested
 * again before each further event. The Loop also holds the events that belong to the rest of the
 * program and pushes them back once the dialog is over. Positions are divided by the drawing scale
 * on the way in, so the session works in unscaled client pixels.
 */
#include "user32/dialogs/DialogWindow.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "user32/WindowRecords.h"
#include "user32/dialogs/DialogDrawing.h"
#include "user32/dialogs/DialogInput.h"
#include "user32/dialogs/DialogRecords.h"

namespace host::dialog {

namespace {

int VirtualKeyOfSdl(SDL_Keycode key) {
  switch (key) {
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_F4: return VK_F4;
    default: return 0;
  }
}

// EndDialog only sets a flag, so the loop has to ask. The record and the window are tested as
// well, because a handler may have removed either one while an event was being handled.
bool Running(HWND hDlg) {
  Dialog* d = FindDialog(hDlg);
  return d && !d->ended && FindWindowRecord(hDlg);
}

class Loop {
 public:
  Loop(HWND dialog, Uint32 windowId, int scale) : m_windowId(windowId), m_scale(scale), m_session(dialog) {}

  Session& session() { return m_session; }

  // Events of other windows: their window changes wait for the end of the dialog, their input
  // is dropped as it would be by a disabled owner.
  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        // The quit request is kept as well as closing the dialog, so the program's own loop still
        // gets it afterwards.
        m_kept.push_back(e);
        m_session.Close();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != m_windowId)
          m_kept.push_back(e);
        else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
          m_session.Close();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.windowID != m_windowId) break;
        const int vk = VirtualKeyOfSdl(e.key.keysym.sym);
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        // Keys outside the table above give 0 and are dropped here.
        if (!vk) break;
        if (e.type == SDL_KEYUP) {
          m_session.KeyUp(vk);
        } else if (vk == VK_F4 && alt) {
          m_session.Close();
        } else {
          m_session.KeyDown(vk, (e.key.keysym.mod & KMOD_SHIFT) != 0, alt);
        }
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.windowID != m_windowId || e.button.button != SDL_BUTTON_LEFT) break;
        // Integer division maps each scaled block to one dialog pixel: at scale 2, x = 301 gives
        // 150.
        if (e.type == SDL_MOUSEBUTTONDOWN)
          m_session.PointerDown(e.button.x / m_scale, e.button.y / m_scale);
        else
          m_session.PointerUp(e.button.x / m_scale, e.button.y / m_scale);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.windowID == m_windowId) m_session.PointerMove(e.motion.x / m_scale, e.motion.y / m_scale);
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.windowID == m_windowId)
          m_session.Wheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        break;
      default:
        break;
    }
  }

  void GiveBackKeptEvents() {
    // Pushed in the order they came. This must wait until the loop is over, or the loop would poll
    // the same events and keep them again without end.
    for (SDL_Event& e : m_kept) SDL_PushEvent(&e);
    m_kept.clear();
  }

 private:
  Uint32 m_windowId;
  int m_scale;
  Session m_session;
  std::vector<SDL_Event> m_kept;
};

}  // namespace

void RunDrawnDialog(HWND hDlg, int scale) {
  Window* window = FindWindowRecord(hDlg);
  if (!window || !window->sdl) return;
  SDL_Window* sdl = window->sdl;
  ShowWindow(hDlg, SW_SHOW);
  SDL_Renderer* renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    fprintf(stderr, "DialogBoxParamW: the dialog cannot be drawn (%s)\n", SDL_GetError());
    return;
  }
  Loop loop(hDlg, SDL_GetWindowID(sdl), scale);
  while (Running(hDlg)) {
    DrawDialog(renderer, hDlg, loop.session(), scale);
    SDL_RenderPresent(renderer);
    SDL_Event e;
    // The timeout brings the loop round at least every 250 ms without input, so the dialog is
    // redrawn and its end noticed even when no event arrives.
    if (!SDL_WaitEventTimeout(&e, 250)) continue;
    loop.Handle(e);
    while (Running(hDlg) && SDL_PollEvent(&e)) loop.Handle(e);
  }
  SDL_DestroyRenderer(renderer);
  loop.GiveBackKeptEvents();
}

}  // namespace host::dialog

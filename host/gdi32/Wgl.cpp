// gdi32 pixel formats and palettes, and the WGL contexts, over SDL's GL contexts. A window's
// pixel format is a mark on the host window (the SDL window was created GL-capable already);
// a context is an SDL context that SDL can make current on any of the host's windows.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <host_test.h>
#include <windows.h>

#include "sdl/FramePacer.h"
#include "user32/WindowRecords.h"

namespace host {

namespace {

const int kFormatCount = 1;

struct GlContext {
  SDL_GLContext sdl = nullptr;
};

struct Palette {
  std::vector<PALETTEENTRY> entries;
};

std::map<HWND, int> g_formats;  // windows whose pixel format is set
std::set<GlContext*> g_contexts;
std::set<Palette*> g_palettes;
std::map<HDC, HPALETTE> g_selected;  // palette selected into each DC
bool g_forced = false;
PIXELFORMATDESCRIPTOR g_forcedFormat;  // a test's stand-in for the one format
thread_local GlContext* t_current = nullptr;
thread_local HDC t_currentDc = nullptr;

// Forgets the formats and selections of windows and DCs that are gone.
void Prune() {
  for (auto it = g_formats.begin(); it != g_formats.end();)
    it = FindWindowRecord(it->first) ? std::next(it) : g_formats.erase(it);
  for (auto it = g_selected.begin(); it != g_selected.end();)
    it = WindowFromDC(it->first) ? std::next(it) : g_selected.erase(it);
}

GlContext* FindContext(HGLRC hglrc) {
  GlContext* c = reinterpret_cast<GlContext*>(hglrc);
  return g_contexts.count(c) ? c : nullptr;
}

Palette* FindPalette(HGDIOBJ object) {
  Palette* p = static_cast<Palette*>(object);
  return g_palettes.count(p) ? p : nullptr;
}

// The window of a DC whose pixel format is set, or null.
HWND FormattedWindow(HDC hdc) {
  HWND hWnd = WindowFromDC(hdc);
  if (!hWnd) return nullptr;
  Prune();
  return g_formats.count(hWnd) ? hWnd : nullptr;
}

void Describe(PIXELFORMATDESCRIPTOR* pfd) {
  if (g_forced) {
    *pfd = g_forcedFormat;
    return;
  }
  std::memset(pfd, 0, sizeof(*pfd));
  pfd->nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pfd->nVersion = 1;
  pfd->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_GENERIC_ACCELERATED;
  pfd->iPixelType = PFD_TYPE_RGBA;
  pfd->cColorBits = 32;
  pfd->cRedBits = 8;
  pfd->cRedShift = 16;
  pfd->cGreenBits = 8;
  pfd->cGreenShift = 8;
  pfd->cBlueBits = 8;
  pfd->cBlueShift = 0;
  pfd->cAlphaBits = 8;
  pfd->cAlphaShift = 24;
  pfd->cDepthBits = 24;
  pfd->cStencilBits = 8;
  pfd->iLayerType = PFD_MAIN_PLANE;
}

// SDL's current context, if it is one of ours: SDL also lets go of it when its window is
// destroyed, which a WGL program never hears of.
GlContext* CurrentContext() {
  if (t_current && (!g_contexts.count(t_current) || SDL_GL_GetCurrentContext() != t_current->sdl)) {
    t_current = nullptr;
    t_currentDc = nullptr;
  }
  return t_current;
}

}  // namespace

namespace test {

void ForcePixelFormat(const PIXELFORMATDESCRIPTOR* descriptor) {
  g_forced = descriptor != nullptr;
  if (descriptor) g_forcedFormat = *descriptor;
}

}  // namespace test

}  // namespace host

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd) {
  if (!ppfd || !WindowFromDC(hdc)) return 0;
  if (ppfd->nSize != sizeof(PIXELFORMATDESCRIPTOR) || ppfd->nVersion != 1) return 0;
  // The one format is the closest match to any request that can draw GL into a window.
  if ((ppfd->dwFlags & PFD_SUPPORT_OPENGL) == 0) return 0;
  return 1;
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
  HWND hWnd = WindowFromDC(hdc);
  if (!hWnd || format < 1 || format > host::kFormatCount) return FALSE;
  host::Prune();
  auto it = host::g_formats.find(hWnd);
  if (it != host::g_formats.end()) return it->second == format ? TRUE : FALSE;
  host::g_formats[hWnd] = format;
  return TRUE;
}

int GetPixelFormat(HDC hdc) {
  HWND hWnd = host::FormattedWindow(hdc);
  return hWnd ? host::g_formats[hWnd] : 0;
}

int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR ppfd) {
  if (!WindowFromDC(hdc)) return 0;
  if (!ppfd) return host::kFormatCount;
  if (iPixelFormat < 1 || iPixelFormat > host::kFormatCount) return 0;
  PIXELFORMATDESCRIPTOR pfd;
  host::Describe(&pfd);
  std::memcpy(ppfd, &pfd, std::min<size_t>(nBytes, sizeof(pfd)));
  return host::kFormatCount;
}

BOOL SwapBuffers(HDC hdc) {
  HWND hWnd = host::FormattedWindow(hdc);
  SDL_Window* window = hWnd ? host::SdlWindowOf(hWnd) : nullptr;
  if (!window || !host::CurrentContext() || SDL_GL_GetCurrentWindow() != window) return FALSE;
  SDL_GL_SwapWindow(window);
  // A WGL swap waits for the refresh unless the program turns that off, which this one never does.
  host::PaceSwap(window);
  return TRUE;
}

UINT GetSystemPaletteEntries(HDC, UINT, UINT, LPPALETTEENTRY) { return 0; }

UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) {
  host::Palette* p = host::FindPalette(hpal);
  if (!p) return 0;
  const UINT size = (UINT)p->entries.size();
  if (!pPalEntries) return size;
  if (iStart >= size) return 0;
  UINT n = std::min(cEntries, size - iStart);
  std::copy(p->entries.begin() + iStart, p->entries.begin() + iStart + n, pPalEntries);
  return n;
}

HPALETTE CreatePalette(const LOGPALETTE* plpal) {
  if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0) return nullptr;
  auto palette = std::make_unique<host::Palette>();
  palette->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
  host::Palette* p = palette.release();
  host::g_palettes.insert(p);
  return reinterpret_cast<HPALETTE>(p);
}

HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL) {
  if (!WindowFromDC(hdc) || !host::FindPalette(hPal)) return nullptr;
  host::Prune();
  HPALETTE previous = host::g_selected.count(hdc) ? host::g_selected[hdc] : nullptr;
  host::g_selected[hdc] = hPal;
  return previous;
}

UINT RealizePalette(HDC hdc) { return WindowFromDC(hdc) ? 0 : GDI_ERROR; }

BOOL DeleteObject(HGDIOBJ ho) {
  if (host::Palette* p = host::FindPalette(ho)) {
    for (auto it = host::g_selected.begin(); it != host::g_selected.end();)
      it = it->second == ho ? host::g_selected.erase(it) : std::next(it);
    host::g_palettes.erase(p);
    delete p;
    return TRUE;
  }
  for (int i = WHITE_BRUSH; i <= NULL_BRUSH; ++i)
    if (ho && ho == GetStockObject(i)) return TRUE;
  return FALSE;
}

HGLRC wglCreateContext(HDC hdc) {
  HWND hWnd = host::FormattedWindow(hdc);
  SDL_Window* window = hWnd ? host::SdlWindowOf(hWnd) : nullptr;
  if (!window) return nullptr;
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  // SDL unloads GL with its last GL window; the context must outlive a window re-created for
  // a full-screen switch.
  if (SDL_GL_LoadLibrary(nullptr) != 0) return nullptr;
  SDL_GLContext sdl = SDL_GL_CreateContext(window);
  // SDL makes the new context current; WGL does not.
  SDL_GL_MakeCurrent(previous ? previousWindow : nullptr, previous);
  if (!sdl) {
    SDL_GL_UnloadLibrary();
    return nullptr;
  }
  host::GlContext* context = new host::GlContext{sdl};
  host::g_contexts.insert(context);
  return reinterpret_cast<HGLRC>(context);
}

BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc) {
  if (!hglrc) {
    if (host::CurrentContext()) SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    host::t_current = nullptr;
    host::t_currentDc = nullptr;
    return TRUE;
  }
  host::GlContext* context = host::FindContext(hglrc);
  HWND hWnd = host::FormattedWindow(hdc);
  SDL_Window* window = hWnd ? host::SdlWindowOf(hWnd) : nullptr;
  if (!context || !window) return FALSE;
  if (SDL_GL_MakeCurrent(window, context->sdl) != 0) return FALSE;
  host::t_current = context;
  host::t_currentDc = hdc;
  return TRUE;
}

BOOL wglDeleteContext(HGLRC hglrc) {
  host::GlContext* context = host::FindContext(hglrc);
  if (!context) return FALSE;
  if (host::CurrentContext() == context || SDL_GL_GetCurrentContext() == context->sdl) {
    SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    host::t_current = nullptr;
    host::t_currentDc = nullptr;
  }
  SDL_GL_DeleteContext(context->sdl);
  SDL_GL_UnloadLibrary();
  host::g_contexts.erase(context);
  delete context;
  return TRUE;
}

HGLRC wglGetCurrentContext(void) { return reinterpret_cast<HGLRC>(host::CurrentContext()); }

HDC wglGetCurrentDC(void) { return host::CurrentContext() ? host::t_currentDc : nullptr; }

PROC wglGetProcAddress(LPCSTR lpszProc) {
  if (!lpszProc || !host::CurrentContext()) return nullptr;
  return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(lpszProc));
}

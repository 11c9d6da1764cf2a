// gdi32 and opengl32: pixel formats, logical palettes, buffer swaps and the WGL rendering
// contexts, over SDL's GL contexts. Included by windows.h, as on Windows.
#pragma once

#include <windows.h>

KESTRIN_DECLARE_HANDLE(HPALETTE);

// ---- pixel formats -------------------------------------------------------------------------
typedef struct tagPIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR, *LPPIXELFORMATDESCRIPTOR;
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the descriptor has its Windows size");

#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1
#define PFD_MAIN_PLANE 0
#define PFD_DOUBLEBUFFER 0x00000001u
#define PFD_STEREO 0x00000002u
#define PFD_DRAW_TO_WINDOW 0x00000004u
#define PFD_DRAW_TO_BITMAP 0x00000008u
#define PFD_SUPPORT_GDI 0x00000010u
#define PFD_SUPPORT_OPENGL 0x00000020u
#define PFD_GENERIC_FORMAT 0x00000040u
#define PFD_NEED_PALETTE 0x00000080u
#define PFD_NEED_SYSTEM_PALETTE 0x00000100u
#define PFD_GENERIC_ACCELERATED 0x00001000u
#define PFD_DOUBLEBUFFER_DONTCARE 0x40000000u
#define PFD_STEREO_DONTCARE 0x80000000u

// Every window offers one format, 1: RGBA with 8 bits a channel and alpha, double-buffered,
// 24 depth and 8 stencil bits, no palette (what the host's SDL windows are created with).
// ChoosePixelFormat answers it for any descriptor asking for OpenGL; 0 for a bad DC or
// descriptor.
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd);
// A window's format can be set once; setting it again to the same format succeeds.
BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd);
// The window's format, 0 when none is set.
int GetPixelFormat(HDC hdc);
// The number of formats (1); fills ppfd when it is given and nBytes holds it. 0 for a bad DC
// or format number.
int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR ppfd);
// Presents the back buffer of the window the DC belongs to, when a context is current on it.
BOOL SwapBuffers(HDC hdc);
// The window a DC was obtained for; NULL for the screen or a released DC.
HWND WindowFromDC(HDC hDC);

// ---- logical palettes ------------------------------------------------------------------------
#ifndef KESTRIN_PALETTEENTRY_DEFINED
#define KESTRIN_PALETTEENTRY_DEFINED
typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY;
#endif
typedef PALETTEENTRY* LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04
#define GDI_ERROR 0xFFFFFFFFu

// The display is never palette-based: the system palette has no entries (0, nothing written)
// and realizing maps none (0). Logical palettes are kept, selected and deleted all the same.
UINT GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries);
HPALETTE CreatePalette(const LOGPALETTE* plpal);
// Copies entries from iStart on; with no buffer, the palette's entry count. 0 for a bad palette.
UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries);
// The palette selected before, NULL at first (and for a bad DC or palette).
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
UINT RealizePalette(HDC hdc);
// Deletes a palette made by CreatePalette (a DC that has it selected lets it go); stock
// objects stay and answer TRUE; FALSE for anything else.
BOOL DeleteObject(HGDIOBJ ho);

// ---- WGL rendering contexts -------------------------------------------------------------------
// A context is made for the window of a DC whose pixel format is set, and can be made current
// on any window with that format, including one created after the first is gone: its textures
// and display lists stay. Creating a context leaves the current one as it was.
HGLRC wglCreateContext(HDC hdc);
// (NULL, NULL) or a null context releases the current one. FALSE for a bad DC or context, or
// a window without a pixel format.
BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc);
// A current context is released first.
BOOL wglDeleteContext(HGLRC hglrc);
HGLRC wglGetCurrentContext(void);
HDC wglGetCurrentDC(void);
typedef int(WINAPI* PROC)(void);
// A GL entry point of the current context, or NULL.
PROC wglGetProcAddress(LPCSTR lpszProc);

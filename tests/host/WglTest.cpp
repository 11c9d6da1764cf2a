// Pixel formats, palettes and WGL contexts over SDL: a context outlives its window and keeps
// its objects on the next one, as the full-screen switch needs.
#include <GL/gl.h>

#include <cstring>

#include "HostFixture.h"

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 24;

// The fields not set here stay zero. The request asks for 32 depth bits where the one format has
// 24, and ChoosePixelFormat must still accept it.
PIXELFORMATDESCRIPTOR Request() {
  PIXELFORMATDESCRIPTOR pfd;
  std::memset(&pfd, 0, sizeof(pfd));
  pfd.nSize = sizeof(pfd);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO_DONTCARE;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 32;
  pfd.cStencilBits = 8;
  return pfd;
}

// Keeps the contexts and DCs the tests obtain, so that they are given back even when an assertion
// ends a test early.
class WglTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    RegisterTestClass();
  }
  void TearDown() override {
    // The order matters: first no context is current, then the contexts are deleted, then the DCs
    // are released, and the base class cleans up last.
    wglMakeCurrent(nullptr, nullptr);
    for (HGLRC context : contexts_) wglDeleteContext(context);
    for (auto& entry : dcs_) ReleaseDC(entry.first, entry.second);
    HostTest::TearDown();
  }

  // A window whose DC has the pixel format set.
  HWND FormattedWindow(HDC* dc) {
    // Returns null if any step fails. The caller's DC is written only once there is a window.
    HWND hWnd = Create(WS_POPUP, kWidth, kHeight);
    if (!hWnd) return nullptr;
    *dc = GetDC(hWnd);
    // Recorded before the format is set, so the DC is released even if that fails.
    dcs_.push_back({hWnd, *dc});
    PIXELFORMATDESCRIPTOR pfd = Request();
    int format = ChoosePixelFormat(*dc, &pfd);
    if (format == 0 || !SetPixelFormat(*dc, format, &pfd)) return nullptr;
    return hWnd;
  }

  // The DC needs a pixel format first. TearDown deletes what is recorded here, so a test that
  // deletes a context itself must also take it out of the list. A failed creation is not recorded.
  HGLRC NewContext(HDC dc) {
    HGLRC context = wglCreateContext(dc);
    if (context) contexts_.push_back(context);
    return context;
  }

  // The colour of the back buffer's centre after clearing it to (r, g, b).
  static DWORD ClearAndRead(float r, float g, float b) {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    BYTE rgba[4] = {};
    // A double-buffered context reads from its back buffer by default, so this has to run before
    // any swap. The point read is (16, 12).
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Packs the colour as 0xRRGGBB and drops alpha: pure red gives 255 << 16, which is 0xFF0000.
    return ((DWORD)rgba[0] << 16) | ((DWORD)rgba[1] << 8) | rgba[2];
  }

  // Held in the order of creation, which the test that erases the first entry relies on.
  std::vector<HGLRC> contexts_;
  std::vector<std::pair<HWND, HDC>> dcs_;
};

TEST_F(WglTest, TheOneFormatIsRGBAWithoutAPalette) {
  HWND hWnd = Create(WS_POPUP, kWidth, kHeight);
  HDC dc = GetDC(hWnd);
  dcs_.push_back({hWnd, dc});
  EXPECT_EQ(WindowFromDC(dc), hWnd);
  // With no descriptor the call answers the highest format number, so 1 means there is a single
  // format.
  EXPECT_EQ(DescribePixelFormat(dc, 1, 0, nullptr), 1);
  PIXELFORMATDESCRIPTOR pfd;
  // The filler makes a field that the call leaves unwritten show up in the checks below.
  std::memset(&pfd, 0xCD, sizeof(pfd));
  ASSERT_EQ(DescribePixelFormat(dc, 1, sizeof(pfd), &pfd), 1);
  EXPECT_EQ(pfd.nSize, 40);
  EXPECT_EQ(pfd.nVersion, 1);
  EXPECT_EQ(pfd.iPixelType, PFD_TYPE_RGBA);
  const DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  EXPECT_EQ(pfd.dwFlags & needed, needed);
  EXPECT_EQ(pfd.dwFlags & (PFD_NEED_PALETTE | PFD_NEED_SYSTEM_PALETTE), 0u);
  EXPECT_EQ(pfd.cColorBits, 32);
  EXPECT_EQ(pfd.cRedBits, 8);
  // The shifts 16, 8 and 0 describe a pixel laid out as 0xRRGGBB.
  EXPECT_EQ(pfd.cRedShift, 16);
  EXPECT_EQ(pfd.cGreenShift, 8);
  EXPECT_EQ(pfd.cBlueShift, 0);
  EXPECT_EQ(pfd.cDepthBits, 24);
  EXPECT_EQ(pfd.cStencilBits, 8);
  EXPECT_EQ(pfd.iLayerType, PFD_MAIN_PLANE);
  EXPECT_EQ(pfd.bReserved, 0);
  // Only as many bytes as the caller gives are written.
  std::memset(&pfd, 0xCD, sizeof(pfd));
  // Two bytes cover nSize alone. It still reports the full 40, while nVersion keeps the filler.
  EXPECT_EQ(DescribePixelFormat(dc, 1, 2, &pfd), 1);
  EXPECT_EQ(pfd.nSize, 40);
  EXPECT_EQ(pfd.nVersion, 0xCDCD);

  // Bad format numbers and DCs.
  EXPECT_EQ(DescribePixelFormat(dc, 0, sizeof(pfd), &pfd), 0);
  EXPECT_EQ(DescribePixelFormat(dc, 2, sizeof(pfd), &pfd), 0);
  EXPECT_EQ(DescribePixelFormat(nullptr, 1, sizeof(pfd), &pfd), 0);
  EXPECT_EQ(DescribePixelFormat(GetDC(nullptr), 1, sizeof(pfd), &pfd), 0);  // the screen
}

TEST_F(WglTest, AFormatIsChosenAndSetOnce) {
  HWND hWnd = Create(WS_POPUP, kWidth, kHeight);
  HDC dc = GetDC(hWnd);
  dcs_.push_back({hWnd, dc});
  PIXELFORMATDESCRIPTOR pfd = Request();
  EXPECT_EQ(ChoosePixelFormat(dc, &pfd), 1);
  EXPECT_EQ(ChoosePixelFormat(dc, nullptr), 0);
  EXPECT_EQ(ChoosePixelFormat(nullptr, &pfd), 0);
  PIXELFORMATDESCRIPTOR noGl = pfd;
  // Without OpenGL support in the request no format matches, unlike the depth bits, where less
  // than asked is accepted.
  noGl.dwFlags &= ~PFD_SUPPORT_OPENGL;
  EXPECT_EQ(ChoosePixelFormat(dc, &noGl), 0);

  // No context without a format.
  EXPECT_EQ(GetPixelFormat(dc), 0);
  EXPECT_EQ(wglCreateContext(dc), nullptr);
  EXPECT_FALSE(SetPixelFormat(dc, 2, &pfd));
  EXPECT_TRUE(SetPixelFormat(dc, 1, &pfd));
  EXPECT_EQ(GetPixelFormat(dc), 1);
  // Another DC of the same window sees the window's format.
  HDC second = GetDC(hWnd);
  dcs_.push_back({hWnd, second});
  EXPECT_EQ(GetPixelFormat(second), 1);
  // Setting the same format again is accepted, also through another DC of the window.
  EXPECT_TRUE(SetPixelFormat(second, 1, &pfd));
}

// Fills a context with a texture and a display list, destroys its window, then makes it current on
// a second window and checks that both objects still work.
TEST_F(WglTest, AContextKeepsItsObjectsOnARecreatedWindow) {
  HDC firstDc = nullptr;
  HWND first = FormattedWindow(&firstDc);
  ASSERT_NE(first, nullptr);
  HGLRC context = NewContext(firstDc);
  ASSERT_NE(context, nullptr);
  // Creating leaves the thread without a current context, as before.
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  ASSERT_TRUE(wglMakeCurrent(firstDc, context));
  EXPECT_EQ(wglGetCurrentContext(), context);
  EXPECT_EQ(wglGetCurrentDC(), firstDc);
  EXPECT_EQ(ClearAndRead(1.0f, 0.0f, 0.0f), 0xFF0000u);
  EXPECT_TRUE(SwapBuffers(firstDc));

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const BYTE texel[4] = {10, 20, 30, 40};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  GLuint list = glGenLists(1);
  // GL_COMPILE only records the call. The clear colour stays red from ClearAndRead until the list
  // is run on the second window.
  glNewList(list, GL_COMPILE);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glEndList();

  // The full-screen switch: the window goes while the context is current on it.
  DestroyWindow(first);
  // Destroying the window releases the context but does not delete it. The old DC no longer leads
  // to a window, so binding to it or swapping it fails.
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(WindowFromDC(firstDc), nullptr);
  EXPECT_FALSE(wglMakeCurrent(firstDc, context));
  EXPECT_FALSE(SwapBuffers(firstDc));

  HDC secondDc = nullptr;
  HWND second = FormattedWindow(&secondDc);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(wglMakeCurrent(secondDc, context));
  EXPECT_TRUE(glIsTexture(texture));
  EXPECT_TRUE(glIsList(list));
  // The texel is read back to show that the contents survived and not only the name.
  BYTE back[4] = {};
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
  EXPECT_EQ(std::memcmp(back, texel, 4), 0);
  // Running the list sets the clear colour to blue, so the clear below must give blue 255 and red
  // 0. A list that had lost its command would leave another colour.
  glCallList(list);
  glViewport(0, 0, kWidth, kHeight);
  glClear(GL_COLOR_BUFFER_BIT);
  BYTE rgba[4] = {};
  glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  EXPECT_EQ(rgba[2], 255);
  EXPECT_EQ(rgba[0], 0);
  EXPECT_TRUE(SwapBuffers(secondDc));
}

TEST_F(WglTest, TheNullFormReleasesAndDeletingACurrentContextReleasesIt) {
  HDC dc = nullptr;
  ASSERT_NE(FormattedWindow(&dc), nullptr);
  HGLRC a = NewContext(dc);
  HGLRC b = NewContext(dc);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(wglMakeCurrent(dc, a));
  // Making another context leaves the current one current.
  HGLRC c = NewContext(dc);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(wglGetCurrentContext(), a);
  EXPECT_TRUE(wglMakeCurrent(dc, b));
  EXPECT_EQ(wglGetCurrentContext(), b);
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(wglGetCurrentDC(), nullptr);
  EXPECT_FALSE(SwapBuffers(dc));
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));  // nothing current: still fine

  EXPECT_TRUE(wglMakeCurrent(dc, a));
  EXPECT_TRUE(wglDeleteContext(a));
  // The context just deleted was created first, so it is the first entry. Taking it out keeps
  // TearDown from deleting it a second time.
  contexts_.erase(contexts_.begin());
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  // A deleted or foreign handle is refused.
  EXPECT_FALSE(wglMakeCurrent(dc, a));
  EXPECT_FALSE(wglDeleteContext(a));
  // A DC is a real handle of another kind and must not be taken for a context.
  EXPECT_FALSE(wglMakeCurrent(dc, reinterpret_cast<HGLRC>(dc)));
  // A null DC releases the current context only when the context is null too.
  EXPECT_FALSE(wglMakeCurrent(nullptr, b));
  // Looking up a function needs a current context: the same name is found once one is bound below.
  EXPECT_EQ(wglGetProcAddress("glGenLists"), nullptr);  // no current context
  EXPECT_TRUE(wglMakeCurrent(dc, b));
  EXPECT_NE(wglGetProcAddress("glGenLists"), nullptr);
  EXPECT_EQ(wglGetProcAddress(nullptr), nullptr);
}

TEST_F(WglTest, TwoWindowsWithTheirOwnContexts) {
  HDC dcA = nullptr, dcB = nullptr;
  ASSERT_NE(FormattedWindow(&dcA), nullptr);
  ASSERT_NE(FormattedWindow(&dcB), nullptr);
  HGLRC a = NewContext(dcA);
  HGLRC b = NewContext(dcB);
  ASSERT_TRUE(wglMakeCurrent(dcA, a));
  EXPECT_EQ(ClearAndRead(0.0f, 1.0f, 0.0f), 0x00FF00u);
  ASSERT_TRUE(wglMakeCurrent(dcB, b));
  EXPECT_EQ(ClearAndRead(1.0f, 1.0f, 0.0f), 0xFFFF00u);
  // The first window still holds its own frame.
  ASSERT_TRUE(wglMakeCurrent(dcA, a));
  BYTE rgba[4] = {};
  glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  EXPECT_EQ(rgba[0], 0);
  EXPECT_EQ(rgba[1], 255);
  // Swapping a window needs the context current on it.
  EXPECT_FALSE(SwapBuffers(dcB));
  EXPECT_TRUE(SwapBuffers(dcA));
}

TEST_F(WglTest, PalettesAreKeptSelectedAndDeleted) {
  HWND hWnd = Create(WS_POPUP, kWidth, kHeight);
  HDC dc = GetDC(hWnd);
  dcs_.push_back({hWnd, dc});
  // LOGPALETTE already contains one entry, so three more make room for four.
  std::vector<BYTE> storage(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY), 0);
  LOGPALETTE* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 4;
  PALETTEENTRY entries[4];
  std::memset(entries, 0x77, sizeof(entries));
  // The display has no palette: nothing is written.
  EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 4, entries), 0u);
  // The filler is still there, so the call left the buffer alone.
  EXPECT_EQ(entries[3].peBlue, 0x77);

  PALETTEENTRY* source = logical->palPalEntry;
  // Entry i gets the colour (10i, 20i, 30i), which lets the checks below tell from a value which
  // entry it came from.
  for (int i = 0; i < 4; ++i) source[i] = {(BYTE)(i * 10), (BYTE)(i * 20), (BYTE)(i * 30), PC_NOCOLLAPSE};
  HPALETTE palette = CreatePalette(logical);
  ASSERT_NE(palette, nullptr);
  // The entries are copied, and read back only within the palette.
  source[2].peRed = 99;
  // Without a buffer the call answers the number of entries.
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 4u);
  PALETTEENTRY back[4];
  std::memset(back, 0x77, sizeof(back));
  // Eight entries are asked for from index 1, but only 1, 2 and 3 exist. They land at the start of
  // the buffer: back[0] has green 20 from entry 1, and back[2] has blue 90 from entry 3. back[1]
  // has red 20 and not 99, as the palette has its own copy, and back[3] keeps the filler.
  EXPECT_EQ(GetPaletteEntries(palette, 1, 8, back), 3u);
  EXPECT_EQ(back[0].peGreen, 20);
  EXPECT_EQ(back[1].peRed, 20);
  EXPECT_EQ(back[2].peBlue, 90);
  EXPECT_EQ(back[2].peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(back[3].peRed, 0x77);
  // Index 4 is just past the end, so nothing is read.
  EXPECT_EQ(GetPaletteEntries(palette, 4, 1, back), 0u);
  EXPECT_EQ(GetPaletteEntries(nullptr, 0, 1, back), 0u);
  HPALETTE other = CreatePalette(logical);
  ASSERT_NE(other, nullptr);
  // SelectPalette returns the palette selected before, which is null the first time and the first
  // palette on the next call.
  EXPECT_EQ(SelectPalette(dc, palette, FALSE), nullptr);
  EXPECT_EQ(RealizePalette(dc), 0u);
  EXPECT_EQ(SelectPalette(dc, other, FALSE), palette);
  EXPECT_TRUE(DeleteObject(palette));
  // A deleted handle is refused the second time.
  EXPECT_FALSE(DeleteObject(palette));
  // This palette is still selected in the DC, and deleting it succeeds all the same.
  EXPECT_TRUE(DeleteObject(other));
  // The selection went with the palette.
  HPALETTE third = CreatePalette(logical);
  EXPECT_EQ(SelectPalette(dc, third, FALSE), nullptr);
  EXPECT_TRUE(DeleteObject(third));
  // Deleting a stock object reports success, while a null handle fails.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_FALSE(DeleteObject(nullptr));

  // A version other than 0x300 or no entries makes no palette.
  logical->palVersion = 0x200;
  EXPECT_EQ(CreatePalette(logical), nullptr);
  logical->palVersion = 0x300;
  logical->palNumEntries = 0;
  EXPECT_EQ(CreatePalette(logical), nullptr);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
  // A missing DC gives GDI_ERROR, because 0 is the normal answer for a valid one.
  EXPECT_EQ(RealizePalette(nullptr), GDI_ERROR);
}

}  // namespace

/*
 * Runs the OpenGL renderer: it gives the window a pixel format, creates the context, starts and
 * ends frames, and sets lights, fog and point sprites from the shared record. Load calls
 * SetDisplayMode for the device context, then creates the GL context and reads what it supports;
 * Unload goes the other way. The device record made here is published in SharedInfos, which is how
 * other GL code reaches the draw batch. Code that changes GL state flushes that batch first, so
 * that gathered draws still run under the state they were recorded with. Creation and release of
 * objects go through the base class's lists.
 */
#include "render_gl/3DEngineGL.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "Log.h"
#include "Modules.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "render_gl/3DObjectGL.h"
#include "render_gl/3DObjectIndexGL.h"
#include "render_gl/ColorGL.h"
#include "render_gl/3DShaderGL.h"
#include "render_gl/3DStencilShadowGL.h"
#include "render_gl/3DTextureGL.h"
#include "render_gl/3DViewGL.h"

namespace {

// %d's reading: white space, a sign, then at least one digit. Huge values saturate.
bool ReadNumber(const char*& p, int& value) {
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  // Either sign is consumed, but only a minus negates. Since p is a reference, the caller goes on
  // reading right after the number.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (v < 1000000000) v = v * 10 + (*p - '0');
  value = (int)(negative ? -v : v);
  return true;
}

// GLEW 2.2 loads the context's entry points first and then the GLX ones; under an EGL context
// (SDL's offscreen driver) there is no GLX display and only the second half fails, which this
// renderer does not need.
GLenum InitGlewContext() {
  GLenum answer = glewInit();
  return answer == GLEW_ERROR_NO_GLX_DISPLAY ? (GLenum)GLEW_OK : answer;
}

void GreyColor(float s, float out[4]) {
  out[0] = out[1] = out[2] = s;
  out[3] = 1.0f;
}

// One channel of a palette entry for an RGBA format: the index's bits of that channel scaled
// to 0..255.
BYTE PaletteChannel(int index, int bits, int shift) {
  // The guards keep the mask from being zero, which would divide by zero below, and keep the shift
  // within an int. With 3 bits at shift 5, index 160 gives 160 >> 5 = 5, and 5 * 255 / 7 = 182.
  if (bits <= 0 || bits > 8 || shift > 30) return 0;
  int mask = (1 << bits) - 1;
  return (BYTE)(((index >> shift) & mask) * 255 / mask);
}

}  // namespace

// The text has to start with three numbers joined by dots, and what follows them is ignored:
// "1.4.0" gives 1 and "1.3.9" gives 0. Null, or a text without the third number, also gives 0. The
// tests stop at the first mismatch, so p does not run past the end of the string.
BYTE IsGLVersion14(const char* szVersion) {
  if (!szVersion) return 0;
  const char* p = szVersion;
  int major = 0, minor = 0, release = 0;
  if (!ReadNumber(p, major) || *p++ != '.' || !ReadNumber(p, minor) || *p++ != '.' || !ReadNumber(p, release))
    return 0;
  return major > 1 || (major == 1 && minor >= 4) ? 1 : 0;
}

C3DEngineGL::C3DEngineGL(SharedInfos* pSharedInfos) : C3DEngine(pSharedInfos) {
  std::memset(&m_deviceInfos, 0, sizeof(m_deviceInfos));
  // Set after the memset, which would wipe it. From the next line on, the batch can be found
  // through the shared record.
  m_deviceInfos.m_pDrawBatch = &m_drawBatch;
  pSharedInfos->m_p3DDeviceInfos = &m_deviceInfos;
}

C3DEngineGL::~C3DEngineGL() {
  delete m_pView;
  m_pView = nullptr;
  // Cleared only while it still points at this engine's record, so a record published later by
  // another engine stays in place.
  if (m_pSharedInfos->m_p3DDeviceInfos == &m_deviceInfos) m_pSharedInfos->m_p3DDeviceInfos = nullptr;
}

// The common way out for Load when no usable context comes up: it leaves a readable message and
// the error code in the shared record and returns that same code. Without a label in the selected
// descriptor, the one from the renderer table is used.
HRESULT C3DEngineGL::NoCompatibleGL() {
  SharedInfos* si = m_pSharedInfos;
  const ModuleDescriptor* descriptor = si->m_selectedRenderer.pDescriptor;
  const WCHAR* label = descriptor && descriptor->szLabel ? descriptor->szLabel : g_aRendererModules[4].szLabel;
  FormatW(si->m_szError, MAX_PATH, u"No compatible %s was found", label);
  si->m_iLastError = K_NO_WINDOW;
  return K_NO_WINDOW;
}

// The order matters: a context can only be created on a DC whose window has a pixel format, GLEW
// and glGetString need that context current, and the base Load comes once the limits are known. A
// failure on the way leaves the DC and context in the record, where Unload finds them.
HRESULT C3DEngineGL::Load(HWND hWnd) {
  SharedInfos* si = m_pSharedInfos;
  DeviceInfosGL& d = m_deviceInfos;
  if (SetDisplayMode(hWnd, si->m_wVirtualWidth, si->m_wVirtualHeight, si->m_bFullscreen != 0, si->m_byDepth,
                     false) < 0)
    return K_FAIL;

  d.m_hGLRC = wglCreateContext(d.m_hDC);
  if (!d.m_hGLRC || !wglMakeCurrent(d.m_hDC, d.m_hGLRC)) return NoCompatibleGL();
  d.m_glew = InitGlewContext();
  if (d.m_glew != GLEW_OK) return NoCompatibleGL();

  if (!m_pView) {
    m_pView = new (std::nothrow) C3DViewGL(si);
    if (!m_pView) {
      si->m_iLastError = K_OUT_OF_MEMORY;
      return K_OUT_OF_MEMORY;
    }
  }
  if (m_pView->Create() < 0) return K_FAIL;

  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  PrintLog(si->m_szLogPath, false, u"# OpenGL implementation (%S)\n", version ? version : "");
  d.m_bGL14 = IsGLVersion14(version);
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // A null extension string counts as having no multitexture.
  d.m_bMultitexture = extensions && std::strstr(extensions, "GL_ARB_multitexture") ? 1 : 0;

  glFogi(GL_FOG_MODE, GL_LINEAR);
  glHint(GL_FOG_HINT, GL_NICEST);
  glShadeModel(GL_SMOOTH);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_POINT_SMOOTH);
  // Texture coordinates then run across each point sprite instead of staying constant over it.
  glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, 1.0f);

  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  si->m_dwMaxTextureWidth = si->m_dwMaxTextureHeight = (DWORD)maxSize;
  si->m_dwCurrentMaxTextureWidth = si->m_dwCurrentMaxTextureHeight = (DWORD)maxSize;

  return C3DEngine::Load(hWnd) < 0 ? K_FAIL : K_OK;
}

HRESULT C3DEngineGL::Unload() {
  DeviceInfosGL& d = m_deviceInfos;
  // The lists go first, while the context is still current, so that the textures, lists and
  // programs of the objects are really deleted instead of leaking into a context that is gone.
  // After a RestoreDisplayMode the window's DC is borrowed for that.
  HDC borrowed = nullptr;
  // Deleting GL objects works on the current context, so this one is made current if another, or
  // none, is.
  if (d.m_hGLRC && wglGetCurrentContext() != d.m_hGLRC) {
    if (!d.m_hDC && d.m_hDeviceWindow) borrowed = GetDC(d.m_hDeviceWindow);
    HDC dc = d.m_hDC ? d.m_hDC : borrowed;
    if (dc) wglMakeCurrent(dc, d.m_hGLRC);
  }
  // The waiting run has to be drawn before the lists delete the textures it uses.
  m_drawBatch.Close();
  HRESULT hrLists = C3DEngine::Unload();
  // This also leaves the thread without a current context and releases the record's own DC. A
  // failure does not stop the steps after it; the results are put together at the end.
  HRESULT hrRestore = RestoreDisplayMode(false);
  if (borrowed) ReleaseDC(d.m_hDeviceWindow, borrowed);
  BOOL deleted = wglDeleteContext(d.m_hGLRC);
  d.m_hGLRC = nullptr;
  if (d.m_hPalette) {
    DeleteObject(d.m_hPalette);
    d.m_hPalette = nullptr;
  }
  return hrRestore < 0 || !deleted || hrLists < 0 ? K_FAIL : K_OK;
}

HRESULT C3DEngineGL::SetDisplayMode(HWND hWnd, WORD wWidth, WORD wHeight, bool bFullscreen, BYTE byBits,
                                    bool bRestoreObjects) {
  SharedInfos* si = m_pSharedInfos;
  DeviceInfosGL& d = m_deviceInfos;
  d.m_hDeviceWindow = hWnd;
  // The window is recorded even when it is null, and nothing else is changed in that case.
  if (!hWnd) {
    si->m_iLastError = K_MAIN_MODULE_NOT_REGISTERED;
    return K_MAIN_MODULE_NOT_REGISTERED;
  }
  if (bFullscreen) {
    DEVMODEW mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.dmSize = 212;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = wWidth;
    mode.dmPelsHeight = wHeight;
    mode.dmBitsPerPel = byBits;
    LONG answer = ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN);
    if (answer != DISP_CHANGE_SUCCESSFUL) {
      // Not fatal: the game goes on in a window, and says why in the log.
      PrintLog(si->m_szLogPath, false,
               u"# C3DEngineGL::SetDisplayMode failed! (%ux%u, %u bits, answer %d) staying windowed\n",
               (UINT)wWidth, (UINT)wHeight, (UINT)byBits, (int)answer);
      // The error stays in the shared record even if the windowed mode then succeeds and the call
      // returns K_OK. The cleared flag tells the base class which mode was really reached.
      si->m_iLastError = K_FAIL;
      bFullscreen = false;
    }
  }
  // The format is set through a DC of its own but belongs to the window, so the DC taken below has
  // it too.
  if (SetupPixelFormat(hWnd) < 0) return K_FAIL;
  // A second call without RestoreDisplayMode would otherwise leave the old DC behind.
  if (d.m_hDC) ReleaseDC(hWnd, d.m_hDC);
  d.m_hDC = GetDC(hWnd);
  if (!d.m_hDC) {
    si->m_iLastError = K_NO_WINDOW;
    return K_NO_WINDOW;
  }
  // During Load there is no context yet and this is skipped. On a later mode change the existing
  // context moves to the new DC, so its textures and lists survive.
  if (d.m_hGLRC && !wglMakeCurrent(d.m_hDC, d.m_hGLRC)) {
    si->m_iLastError = K_NO_WINDOW;
    return K_NO_WINDOW;
  }
  return C3DEngine::SetDisplayMode(hWnd, wWidth, wHeight, bFullscreen, byBits, bRestoreObjects) < 0 ? K_FAIL
                                                                                                     : K_OK;
}

HRESULT C3DEngineGL::SetupPixelFormat(HWND hWnd) {
  DeviceInfosGL& d = m_deviceInfos;
  HDC dc = GetDC(hWnd);
  if (!dc) {
    m_pSharedInfos->m_iLastError = K_NO_WINDOW;
    return K_NO_WINDOW;
  }
  PIXELFORMATDESCRIPTOR pfd;
  std::memset(&pfd, 0, sizeof(pfd));
  pfd.nSize = 40;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO_DONTCARE;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cRedBits = 8;
  pfd.cRedShift = 16;
  pfd.cGreenBits = 8;
  pfd.cGreenShift = 8;
  pfd.cBlueBits = 8;
  pfd.cBlueShift = 0;
  pfd.cAccumBits = 64;
  pfd.cAccumRedBits = 16;
  pfd.cAccumGreenBits = 16;
  pfd.cAccumBlueBits = 16;
  pfd.cDepthBits = 32;
  pfd.cStencilBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  // The descriptor is only a wish: Windows picks the nearest format it has.
  int format = ChoosePixelFormat(dc, &pfd);
  if (!format || !SetPixelFormat(dc, format, &pfd)) {
    ReleaseDC(hWnd, dc);
    return K_FAIL;
  }
  // Overwrites the wish with the format really chosen, so the palette test and channel bits below
  // describe the actual one.
  DescribePixelFormat(dc, format, sizeof(pfd), &pfd);

  if ((pfd.dwFlags & PFD_NEED_PALETTE) || pfd.iPixelType == PFD_TYPE_COLORINDEX) {
    // A palette has at most 256 entries; a format with 4 colour bits gets 1 << 4 = 16.
    int count = pfd.cColorBits >= 8 ? 256 : 1 << pfd.cColorBits;
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + (size_t)count * sizeof(PALETTEENTRY), 0);
    LOGPALETTE* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = (WORD)count;
    PALETTEENTRY* entries = palette->palPalEntry;
    GetSystemPaletteEntries(dc, 0, (UINT)count, entries);
    // With colour indices the first four entries are fixed to black, red, green and blue and the
    // rest keep the system's colours. With RGBA every entry is computed from the bits of its own
    // index.
    if (pfd.iPixelType == PFD_TYPE_COLORINDEX) {
      static const BYTE kFirst[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
      for (int i = 0; i < 4 && i < count; ++i)
        entries[i] = {kFirst[i][0], kFirst[i][1], kFirst[i][2], PC_NOCOLLAPSE};
    } else {
      for (int i = 0; i < count; ++i)
        entries[i] = {PaletteChannel(i, pfd.cRedBits, pfd.cRedShift), PaletteChannel(i, pfd.cGreenBits, pfd.cGreenShift),
                      PaletteChannel(i, pfd.cBlueBits, pfd.cBlueShift), 0};
    }
    if (d.m_hPalette) DeleteObject(d.m_hPalette);
    d.m_hPalette = CreatePalette(palette);
    if (d.m_hPalette) {
      SelectPalette(dc, d.m_hPalette, FALSE);
      RealizePalette(dc);
    }
  }
  ReleaseDC(hWnd, dc);
  return K_OK;
}

// The batch and the base class go first, while the context is still current. The context itself is
// kept, so SetDisplayMode can bind it again; if it cannot be unbound, the DC stays in the record
// and the call fails.
HRESULT C3DEngineGL::RestoreDisplayMode(bool bInvalidateObjects) {
  DeviceInfosGL& d = m_deviceInfos;
  m_drawBatch.Close();
  HRESULT hr = C3DEngine::RestoreDisplayMode(bInvalidateObjects);
  // A null mode brings back the desktop mode stored in the registry.
  if (m_pSharedInfos->m_bFullscreen) ChangeDisplaySettingsW(nullptr, 0);
  if (!wglMakeCurrent(nullptr, nullptr)) return K_FAIL;
  if (d.m_hDC) ReleaseDC(d.m_hDeviceWindow, d.m_hDC);
  d.m_hDC = nullptr;
  return hr < 0 ? K_FAIL : K_OK;
}

HRESULT C3DEngineGL::SetLight(DWORD dwIndex) {
  SharedInfos* si = m_pSharedInfos;
  // The index is unsigned, so this one test covers the whole range of the light array.
  if (dwIndex >= sizeof(si->m_light) / sizeof(si->m_light[0])) return K_FAIL;
  LightSettings& light = si->m_light[dwIndex];
  // Flushed before the light is switched off as well, since gathered draws may depend on it.
  m_drawBatch.Flush();
  GLenum name = GL_LIGHT0 + dwIndex;
  if (!light.bEnable) {
    glDisable(name);
    return K_OK;
  }
  glEnable(name);
  float ambient[4], diffuse[4], specular[4];
  GreyColor(light.fAmbient, ambient);
  GreyColor(light.fDiffuse, diffuse);
  GreyColor(light.fSpecular, specular);
  glLightfv(name, GL_AMBIENT, ambient);
  glLightfv(name, GL_DIFFUSE, diffuse);
  glLightfv(name, GL_SPECULAR, specular);
  const float shininess[1] = {25.0f};
  const float emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // GL has one material, not one for each light, so the last enabled light set here decides it.
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  // Constant 1 with no linear or quadratic part means the light does not weaken with distance.
  glLightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
  glLightf(name, GL_LINEAR_ATTENUATION, 0.0f);
  glLightf(name, GL_QUADRATIC_ATTENUATION, 0.0f);
  float position[4];
  if (light.iType != 0) {
    // A positional light has no direction, so old values are removed from the shared record too.
    light.fDirX = light.fDirY = light.fDirZ = 0.0f;
    position[0] = light.fPosX;
    position[1] = light.fPosY;
    position[2] = light.fPosZ;
    position[3] = 1.0f;
  } else {
    // A directional light shines from its position towards the origin.
    Vec3 from = {light.fPosX, light.fPosY, light.fPosZ};
    // Starts as a plain copy, so without the math object the position is used at its own length.
    // With it, a light at (3, 0, 4) gets the direction (0.6, 0, 0.8).
    Vec3 direction = from;
    if (si->m_p3DMath) si->m_p3DMath->Vec3Normalize(&direction, &from);
    light.fDirX = direction.x;
    light.fDirY = direction.y;
    light.fDirZ = direction.z;
    position[0] = direction.x;
    position[1] = direction.y;
    position[2] = direction.z;
    // A fourth component of 0 tells GL that this is a direction towards the light, while 1 above
    // makes it a point.
    position[3] = 0.0f;
  }
  // GL transforms the position by the modelview matrix current at this call, so the view matrix
  // has to be loaded before.
  glLightfv(name, GL_POSITION, position);
  return K_OK;
}

HRESULT C3DEngineGL::LightingInit(DWORD dwCount) { return C3DEngine::LightingInit(dwCount); }

HRESULT C3DEngineGL::PointSpriteInit() {
  SharedInfos* si = m_pSharedInfos;
  // Point parameters came with OpenGL 1.4. Without them, sprites keep GL's defaults and this still
  // counts as success.
  if (!m_deviceInfos.m_bGL14 || !glPointParameterfv || !glPointParameterf) return K_OK;
  m_drawBatch.Flush();
  glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, si->m_fPointSpriteAttenuation);
  glPointParameterf(GL_POINT_SIZE_MAX, si->m_fPointSpriteMaxSize);
  glPointParameterf(GL_POINT_SIZE_MIN, si->m_fPointSpriteMinSize);
  return K_OK;
}

HRESULT C3DEngineGL::FogingInit() {
  const FogSettings& fog = m_pSharedInfos->m_fog;
  float color[4];
  ArgbToFloats(fog.dwColor, color);
  m_drawBatch.Flush();
  glFogfv(GL_FOG_COLOR, color);
  glFogf(GL_FOG_START, fog.fStart);
  glFogf(GL_FOG_END, fog.fEnd);
  // Load selects linear fog, which uses only start and end: with 10 and 50, a fragment at distance
  // 30 keeps (50 - 30) / 40 = half its colour. Density matters only in the exponential modes.
  glFogf(GL_FOG_DENSITY, fog.fDensity);
  return K_OK;
}

HRESULT C3DEngineGL::BeginFrame() {
  DeviceInfosGL& d = m_deviceInfos;
  // Another renderer in the same process (the Direct3D layer also draws through GL) may have
  // taken the thread's current context since the last frame.
  if (d.m_hGLRC && d.m_hDC && wglGetCurrentContext() != d.m_hGLRC) wglMakeCurrent(d.m_hDC, d.m_hGLRC);
  // A frame that never ended gathers no more.
  m_drawBatch.Close();
  Clear();
  glMatrixMode(GL_MODELVIEW);
  // The view goes in before the lights, whose positions GL transforms when they are set.
  glLoadMatrixf(m_pSharedInfos->m_matView.m);
  if (m_pView) m_pView->Apply3D();
  FogingInit();
  LightingInit(0xFFFFFFFF);
  C3DEngine::BeginFrame();
  // Opened last, so that gathering starts only once the frame's clear, matrices, fog and lights
  // are in place.
  m_drawBatch.Open();
  return K_OK;
}

HRESULT C3DEngineGL::EndFrame() {
  // The last run has to reach the back buffer before the swap, or it would be missing from the
  // picture shown.
  m_drawBatch.Close();
  SwapBuffers(m_deviceInfos.m_hDC);
  C3DEngine::EndFrame();
  return K_OK;
}

void C3DEngineGL::Clear() {
  float color[4];
  ArgbToFloats(m_pSharedInfos->m_dwClearColor, color);
  m_drawBatch.Flush();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // glClear obeys the depth mask: with depth writes left off by an earlier mesh, the old depths
  // would remain.
  glDepthMask(GL_TRUE);
  glClearColor(color[0], color[1], color[2], color[3]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

C3DObject* C3DEngineGL::CreateObject(DWORD dwCreateFlags, DWORD dwRenderFlags) {
  // Flags that name no vertex kind are refused before anything is allocated; the caller gets null
  // and finds the reason in m_iLastError.
  if (!ObjectVertexKind(dwCreateFlags)) {
    m_pSharedInfos->m_iLastError = K_NO_VERTEX_KIND;
    return nullptr;
  }
  return AddNewObject(NewObjectGL(m_pSharedInfos, dwCreateFlags), dwCreateFlags, dwRenderFlags);
}

HRESULT C3DEngineGL::ReleaseObject(C3DObject* pObject) { return ReleaseListedObject(pObject); }

C3DObjectIndex* C3DEngineGL::CreateObjectIndex(DWORD, int iType) {
  return AddNewObjectIndex(NewObjectIndexGL(m_pSharedInfos, iType), iType);
}

HRESULT C3DEngineGL::ReleaseObjectIndex(C3DObjectIndex* pIndex) { return ReleaseListedObjectIndex(pIndex); }

C3DTexture* C3DEngineGL::CreateTexture(DWORD dwTextureFlags, DWORD dwTextureFlags2) {
  // The allocation does not throw: when memory runs out, AddNewTexture receives null. Shaders and
  // stencil shadows are made the same way.
  return AddNewTexture(new (std::nothrow) C3DTextureGL(m_pSharedInfos), dwTextureFlags, dwTextureFlags2);
}

HRESULT C3DEngineGL::ReleaseTexture(C3DTexture* pTexture) { return ReleaseListedTexture(pTexture); }

C3DShader* C3DEngineGL::CreateShader(DWORD dwFlags, DWORD) {
  return AddNewShader(new (std::nothrow) C3DShaderGL(m_pSharedInfos), dwFlags);
}

HRESULT C3DEngineGL::ReleaseShader(C3DShader* pShader) { return ReleaseListedShader(pShader); }

C3DStencilShadow* C3DEngineGL::CreateStencilShadow(DWORD nCasterCount, DWORD dwShadowColor) {
  return AddNewStencilShadow(new (std::nothrow) C3DStencilShadowGL(m_pSharedInfos), nCasterCount, dwShadowColor);
}

HRESULT C3DEngineGL::ReleaseStencilShadow(C3DStencilShadow* pShadow) { return ReleaseListedStencilShadow(pShadow); }

// Answers without asking GL; stencil bits are requested in SetupPixelFormat.
HRESULT C3DEngineGL::CheckStencilCaps() { return K_OK; }

// The OpenGL device record the engine owns and publishes in SharedInfos m_p3DDeviceInfos: the
// OpenGL object classes read the capabilities found at Load from it.
#pragma once

#include <windows.h>

class C3DDrawBatchGL;

struct DeviceInfosGL {
  HWND m_hDeviceWindow;
  HDC m_hDC;  // from SetDisplayMode until RestoreDisplayMode
  HGLRC m_hGLRC;
  HPALETTE m_hPalette;  // only for palette-based pixel formats
  // GLEW keeps its entry points in its own globals; this is its answer at initialisation
  // (GLEW_OK once the context's entry points are loaded).
  unsigned int m_glew;
  BYTE m_bGL14;  // GL_VERSION reads 1.4 or later: point parameters exist
  BYTE m_bMultitexture;  // GL_ARB_multitexture is in the extension string
  // The engine's batch of gathered draws, which the objects add to and flush.
  C3DDrawBatchGL* m_pDrawBatch;
};

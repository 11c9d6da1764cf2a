// A software mouse cursor and a window-corner picture, for platforms without a system cursor.
// The managed world owns it, updates and draws it; it needs only the renderer, so it lives
// beside the managers.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;
class C3DObject;

// Load flags.
#define CURSOR_OVERLAY_CURSOR 0x1u
#define CURSOR_OVERLAY_CORNER 0x2u

class CCursorOverlay : public CRootObject {
 public:
  explicit CCursorOverlay(SharedInfos* pSharedInfos);
  // The object is the renderer's: Unload gives it back.
  ~CCursorOverlay() override;

  // Answers 0: the overlay is made by Load(flags).
  virtual HRESULT Load();
  virtual HRESULT Unload();
  virtual void Update();
  // The corner (not in full screen), then the cursor with its top-left corner at the pointer.
  virtual void Render();
  // The cursor quad (group 0) and the corner quad at the virtual screen's lower right (group
  // 1), each only with its flag, textured from [EXTRA_PLATFORM] in the packer. 0, or
  // 0x80000001 when the object or a texture cannot be made.
  virtual HRESULT Load(DWORD dwFlags);

  SharedInfos* m_pSharedInfos;
  DWORD m_nFlags;
  C3DObject* m_pCursorObject;

 private:
  // Corners (x0, y0) and (x1, y1), the whole picture on it.
  void PlaceQuad(int iGroup, float x0, float y0, float x1, float y1);
  HRESULT LoadQuadTexture(int iGroup, const WCHAR* szKey, const WCHAR* szDefault);
};

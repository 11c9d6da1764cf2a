// Shadow volumes counted into the OpenGL stencil buffer, then one black quad over the
// virtual screen that darkens the pixels inside a volume.
#pragma once

#include <GL/glew.h>
#include <windows.h>

#include "render/3DStencilShadow.h"

class C3DView;

class C3DStencilShadowGL : public C3DStencilShadow {
 public:
  explicit C3DStencilShadowGL(SharedInfos* pSharedInfos);
  ~C3DStencilShadowGL() override;

  HRESULT Render(DWORD iIndex) override;

 private:
  // The renderer's view, reached through the world; null when there is none.
  C3DView* View() const;
};

/*
 * Builds a speech bubble from a nine-part frame and a single arrow quad. Load reads the measures
 * and makes both parts, SetSize fits them to a text, SetPosition moves them and Render draws them
 * with one alpha. The arrow uses the frame's matrix through a pointer, so moving the frame is
 * enough, and the frame must be made before the arrow and released after it. Until SetSize is
 * called the arrow has no area.
 */
#include "BubbleText.h"

#include <algorithm>
#include <new>

#include "Params.h"
#include "ResultCodes.h"
#include "Screen.h"
#include "SharedInfos.h"
#include "load/AutoLoad.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

const WCHAR kSection[] = u"BUBBLE_TEXT";
// The arrow is mirrored for a flipped bubble: it is drawn from both sides.
const DWORD kArrowRenderFlags = OBJECT_QUAD_RENDER_FLAGS & ~OBJECT_RENDER_MATERIAL;
const DWORD kTextureFlags = 1;
const DWORD kTextureFlags2 = 0x52;

// The names run left to right and top to bottom, which is the order the frame takes its parts in.
const WCHAR* const kPartDefaults[eNinePartCount] = {
    u"bubble_up_left.png",     u"bubble_up.png",     u"bubble_up_right.png",
    u"bubble_left.png",        u"bubble_body.png",   u"bubble_right.png",
    u"bubble_bottom_left.png", u"bubble_bottom.png", u"bubble_bottom_right.png",
};

float ReadFloat(CParams* params, const WCHAR* key, float fDefault) {
  return params ? params->GetFloat(kSection, key, fDefault) : fDefault;
}

}  // namespace

CBubbleText::CBubbleText(SharedInfos* pSharedInfos)
    : CScreenElement(pSharedInfos),
      m_fBubbleBorder(0.0f),
      m_pBubbleFrame(nullptr),
      m_fArrowWidth(0.0f),
      m_fArrowHeight(0.0f),
      m_dwReserved(0),
      m_pArrowObject(nullptr),
      m_fMinWidth(0.0f),
      m_fMinHeight(0.0f) {}

CBubbleText::~CBubbleText() {
  // The meshes are the renderer's: Unload hands them back.
  delete m_pBubbleFrame;
}

HRESULT CBubbleText::Load() {
  CParams* params = m_pSharedInfos->m_pGameParams;
  m_fBubbleBorder = ReadFloat(params, u"BUUBLE_BORDER", 32.0f);
  m_fArrowWidth = ReadFloat(params, u"BUBBLE_ARROW_WIDTH", 50.0f);
  m_fArrowHeight = ReadFloat(params, u"BUBBLE_ARROW_HEIGHT", 50.0f);
  m_fMinWidth = ReadFloat(params, u"BUBBLE_MIN_WIDTH", 50.0f);
  m_fMinHeight = ReadFloat(params, u"BUBBLE_MIN_HEIGHT", 50.0f);
  // LoadArrow takes the address of the frame's matrix, so it may run only when LoadFrame has
  // succeeded.
  if (LoadFrame() != K_OK || LoadArrow() != K_OK) return K_FAIL;
  return K_OK;
}

HRESULT CBubbleText::LoadFrame() {
  m_pBubbleFrame = new (std::nothrow) CNinePartFrame(m_pSharedInfos);
  // The nothrow allocation gives null when memory runs out, which is answered as a failure.
  return m_pBubbleFrame ? m_pBubbleFrame->CreateFromParams(WorldResourceRoad(m_pSharedInfos), kSection, kPartDefaults,
                                                           m_pSharedInfos->m_pGameParams)
                        : K_FAIL;
}

HRESULT CBubbleText::LoadArrow() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  m_pArrowObject = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, kArrowRenderFlags);
  if (!m_pArrowObject || m_pArrowObject->Create(1, 4, 4) != K_OK || m_pArrowObject->Lock() != K_OK) return K_FAIL;
  m_pArrowObject->SetSequentialIndices();
  m_pArrowObject->SetGroup(0, 0, 4, 0, 4, 2, ePrimitiveTriangleStrip, eCullNone, 0);
  // All four corners start at the origin; Layout gives them their real places and texture
  // coordinates.
  for (int i = 0; i < 4; ++i) m_pArrowObject->SetVertex(i, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0);
  m_pArrowObject->Unlock(true);
  // The arrow moves with the frame.
  m_pArrowObject->SetMatrixPointer(&m_pBubbleFrame->m_matLocal);
  return AutoLoad3DObjectTextureFromParam(eLoadTextureFromPacker, m_pArrowObject, kTextureFlags, kTextureFlags2, 0,
                                          kSection, u"BUBBLE_ARROW_TEXTURE_FILE_NAME", u"bubble_arrow.png",
                                          m_pSharedInfos->m_pGameParams, m_pSharedInfos) < 0
             ? K_FAIL
             : K_OK;
}

HRESULT CBubbleText::Unload() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  // The arrow goes first because it still points to the matrix inside the frame, which is deleted
  // below.
  if (m_pArrowObject) {
    m_pArrowObject->SetTexture(nullptr, 0);
    if (engine) engine->ReleaseObject(m_pArrowObject);
    m_pArrowObject = nullptr;
  }
  if (m_pBubbleFrame) {
    m_pBubbleFrame->Release();
    delete m_pBubbleFrame;
    m_pBubbleFrame = nullptr;
  }
  return K_OK;
}

void CBubbleText::SetPosition(const Vec2* pOffset) {
  if (!m_pBubbleFrame || !pOffset) return;
  // Whole halves of the virtual screen, so the frame's snapped edges stay on whole units.
  const Vec3 centre = {(float)(m_pSharedInfos->m_wVirtualWidth / 2) + pOffset->x,
                       (float)(m_pSharedInfos->m_wVirtualHeight / 2) + pOffset->y, 0.0f};
  m_pBubbleFrame->UseOwnMatrix();
  // The old matrix is cleared before the new position is set. On a screen of 1024 by 768 an offset
  // of (10, -20) puts the centre at (522, 364).
  m_pBubbleFrame->Identity();
  m_pBubbleFrame->SetPosition(&centre);
}

void CBubbleText::Render(int iAlpha) {
  if (m_pArrowObject) {
    m_pArrowObject->SetAlpha(iAlpha);
    m_pArrowObject->Render();
  }
  if (m_pBubbleFrame) {
    m_pBubbleFrame->SetAlpha(iAlpha);
    m_pBubbleFrame->Render();
  }
}

void CBubbleText::SetSize(float fTextWidth, float fTextHeight, bool bFlipped) {
  Layout(fTextWidth, fTextHeight, bFlipped);
}

void CBubbleText::Layout(float fTextWidth, float fTextHeight, bool bFlipped) {
  if (!m_pBubbleFrame) return;
  // The text gets one and a half borders of room in each direction, but the bubble does not shrink
  // below its minimum. With the default border of 32, a text of 200 by 40 gives 248 by 88, and an
  // empty one gives 48, which is raised to 50.
  const float width = std::max(1.5f * m_fBubbleBorder + fTextWidth, m_fMinWidth);
  const float height = std::max(1.5f * m_fBubbleBorder + fTextHeight, m_fMinHeight);
  // The arrow is placed from the rectangle the frame answers, not from the size asked for, so it
  // stays attached to the edge really laid out.
  const FrameRect r = m_pBubbleFrame->Layout(width, height, m_fBubbleBorder, 0xFFFFFFFF);
  if (!m_pArrowObject || m_pArrowObject->Lock() != K_OK) return;
  // Under the frame's lower edge from its centre: to the left when flipped, else to the right
  // with the picture mirrored.
  const float cx = (r.fLeft + r.fRight) / 2;
  // With the default width of 50 and a centre at 0, the outer edge is at -50 when flipped and at
  // 50 otherwise. The outer corners have u 0 in both cases, and that is what mirrors the picture.
  const float side = bFlipped ? 1.0f : -1.0f;
  const float outer = cx - side * m_fArrowWidth;
  const float top = r.fBottom, bottom = r.fBottom + m_fArrowHeight;
  m_pArrowObject->SetVertex(0, outer, top, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0);
  m_pArrowObject->SetVertex(1, cx, top, 0, 0xFFFFFFFF, 1, 0, 0, 0, 0, 0);
  m_pArrowObject->SetVertex(2, outer, bottom, 0, 0xFFFFFFFF, 0, 1, 0, 0, 0, 0);
  m_pArrowObject->SetVertex(3, cx, bottom, 0, 0xFFFFFFFF, 1, 1, 0, 0, 0, 0);
  m_pArrowObject->Unlock(true);
}

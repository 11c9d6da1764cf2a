/*
 * Runs the visibility fade of a sub-object through its flags and m_fFade. ToggleSubObject picks a
 * direction, StepSubObjectFade moves the fade until it settles the visible flag, and
 * RenderSubObjectGroup turns both into an alpha.
 */
#include "SubObjectFades.h"

#include <cstring>

#include "mesh/3DObject.h"

float SubObjectValue(const ScreenSubObject& sub, int k) {
  float value = 0.0f;
  // Copies the bits, because the stored integer holds a float's pattern and a cast would convert
  // it.
  memcpy(&value, &sub.m_anValues[k], sizeof(float));
  return value;
}

void ToggleSubObject(ScreenSubObject* pSub) {
  // The visible flag changes when a fade ends, so a toggle during a fade-in restarts it from 0.
  if (pSub->m_nFlags & SUBOBJECT_VISIBLE) {
    pSub->m_nFlags = (pSub->m_nFlags | SUBOBJECT_FADE_OUT) & ~SUBOBJECT_FADE_IN;
    pSub->m_fFade = 1.0f;
  } else {
    pSub->m_nFlags = (pSub->m_nFlags | SUBOBJECT_FADE_IN) & ~SUBOBJECT_FADE_OUT;
    pSub->m_fFade = 0.0f;
  }
}

bool StepSubObjectFade(ScreenSubObject* pSub, float fStep) {
  if (pSub->m_nFlags & SUBOBJECT_FADE_OUT) {
    pSub->m_fFade -= fStep;
    // The negated test also ends the fade when the value is not a number.
    if (!(pSub->m_fFade > 0.0f)) {
      pSub->m_fFade = 0.0f;
      pSub->m_nFlags &= ~(SUBOBJECT_VISIBLE | SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT);
    }
    return true;
  }
  if (pSub->m_nFlags & SUBOBJECT_FADE_IN) {
    pSub->m_fFade += fStep;
    if (!(pSub->m_fFade < 1.0f)) {
      pSub->m_fFade = 1.0f;
      pSub->m_nFlags = (pSub->m_nFlags | SUBOBJECT_VISIBLE) & ~(SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT);
    }
    return true;
  }
  return false;
}

void RenderSubObjectGroup(C3DObject* pObject, DWORD nGroup, const ScreenSubObject& sub) {
  // -1 means draw nothing; a fade of 0.5 gives alpha 127.
  int alpha = -1;
  if (sub.m_nFlags & (SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT))
    alpha = !(sub.m_fFade > 0.0f) ? 0 : (sub.m_fFade >= 1.0f ? 255 : (int)(sub.m_fFade * 255.0f));
  else if (sub.m_nFlags & SUBOBJECT_VISIBLE)
    alpha = 255;
  if (alpha < 0) return;
  pObject->SetColor(0xFFFFFFFF);
  pObject->SetAlpha(alpha);
  pObject->RenderGroup((int)nGroup);
}

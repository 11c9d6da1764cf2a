/*
 * Gives screen elements a base that loads with success and draws nothing, plus a lookup of where
 * their resources come from.
 */
#include "ScreenElement.h"

#include "ManagedWorld.h"
#include "SharedInfos.h"
#include "load/AutoLoad.h"

CScreenElement::CScreenElement(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

CScreenElement::~CScreenElement() {}

HRESULT CScreenElement::Load() { return 0; }

HRESULT CScreenElement::Unload() { return 0; }

void CScreenElement::Update() {}

void CScreenElement::Render() {}

DWORD WorldResourceRoad(SharedInfos* pSharedInfos) {
  // The cast gives null for a null world as well as for one of another type.
  CManagedWorld* world = pSharedInfos ? dynamic_cast<CManagedWorld*>(pSharedInfos->m_pWorld) : nullptr;
  return world ? world->ResourceMode() : (DWORD)eLoadTextureFromPacker;
}

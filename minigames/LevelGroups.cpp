/*
 * Walks a level's sub-objects and its model's groups by one shared index and draws the groups
 * whose sub-object has the wanted kind.
 */
#include "LevelGroups.h"

#include "GameData.h"
#include "Screen.h"
#include "SharedInfos.h"
#include "mesh/3DObject.h"

void RenderGroupsOfKind(CScreen* pLevel, DWORD nKind) {
  const GameData* data = pLevel->m_pSharedInfos->m_pGameData;
  C3DObject* model = pLevel->m_p3DObject;
  if (!data || !model || !pLevel->m_pSubObjects) return;
  // The two counts may differ, so the smaller one ends the loop.
  for (DWORD i = 0; i < pLevel->m_nSubObjects && i < model->m_nGroupCount; ++i) {
    if (pLevel->m_pSubObjects[i].m_nParam != nKind) continue;
    model->UseOwnMatrix();
    model->SetMatrix(&data->m_matSceneCamera);
    model->SetColor(0xFFFFFFFFu);
    model->RenderGroup((int)i);
  }
}

/*
 * Reads a table of plates from the screen's definition and draws single plates out of one mesh,
 * shifted sideways by a slide factor. ReadDefinition fills the table and LoadObjects supplies the
 * mesh; ShowLabel needs both and draws nothing while either is absent. The table belongs to this
 * object.
 */
#include "Labels.h"

#include <new>

#include "GameData.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"

namespace {

// Read field by field: the file packs 4 + 2 + 12 + 4 = 22 bytes, while the struct in memory is
// padded after the width.
bool ReadLabel(CStream* pStream, LabelRecord* pLabel) {
  return ReadValue(pStream, &pLabel->m_nGroup) && ReadValue(pStream, &pLabel->m_wWidth) &&
         ReadValue(pStream, &pLabel->m_vAnchor.x) && ReadValue(pStream, &pLabel->m_vAnchor.y) &&
         ReadValue(pStream, &pLabel->m_vAnchor.z) && ReadValue(pStream, &pLabel->m_nSide);
}

}  // namespace

CLabels::CLabels(SharedInfos* pSharedInfos, WORD wIndex)
    : CScreen(pSharedInfos, wIndex), m_pLabelRecords(nullptr), m_nLabelRecords(0) {
  m_nType = eTypeLabels;
}

CLabels::~CLabels() { delete[] m_pLabelRecords; }

HRESULT CLabels::LoadObjects() {
  if (LoadModel(m_p3DObject, u"labels", u"obj") != K_OK) return K_FAIL;
  return CScreen::LoadObjects();
}

HRESULT CLabels::UnloadObjects() {
  CScreen::UnloadObjects();
  if (m_p3DObject) m_p3DObject->Release();
  return K_OK;
}

HRESULT CLabels::ReadDefinition(CStream* pStream) {
  if (CScreen::ReadDefinition(pStream) != K_OK) return K_FAIL;
  DWORD n = 0;
  // The count is tested against the stream before it sizes an allocation.
  if (!ReadValue(pStream, &n) || !StreamHolds(pStream, n, LABEL_RECORD_SIZE)) return K_FAIL;
  delete[] m_pLabelRecords;
  m_pLabelRecords = nullptr;
  m_nLabelRecords = 0;
  if (!n) return K_OK;
  m_pLabelRecords = new (std::nothrow) LabelRecord[n]();
  if (!m_pLabelRecords) return K_OUT_OF_MEMORY;
  // Set only once the array exists, so the range test in ShowLabel admits no index without a
  // record.
  m_nLabelRecords = n;
  for (DWORD i = 0; i < n; ++i)
    if (!ReadLabel(pStream, &m_pLabelRecords[i])) return K_FAIL;
  return K_OK;
}

void CLabels::ShowLabel(int iIndex, float fFactor) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (iIndex < 0 || (DWORD)iIndex >= m_nLabelRecords || !m_p3DObject || !data) return;
  const LabelRecord& label = m_pLabelRecords[iIndex];
  // The model loads after the definition: its groups are checked where they are drawn.
  if (label.m_nGroup >= m_p3DObject->m_nGroupCount) return;
  m_p3DObject->UseOwnMatrix();
  m_p3DObject->SetMatrix(&data->m_matBackgroundScale);
  const float width = (float)label.m_wWidth;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  // Width 200 at factor 0.25: a left plate sits at 50 - 200 = -150, a right one at 200 - 50 = 150.
  if (label.m_nSide == LABEL_SIDE_LEFT)
    math->MatrixSetTranslationXYZ(m_p3DObject->m_pMatrix, width * fFactor - width, 0.0f, 0.0f);
  else if (label.m_nSide == LABEL_SIDE_RIGHT)
    math->MatrixSetTranslationXYZ(m_p3DObject->m_pMatrix, width - width * fFactor, 0.0f, 0.0f);
  m_p3DObject->RenderGroup((int)label.m_nGroup);
}

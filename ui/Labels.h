// The speakers' name plates of the popup texts: each a group of the labels model with a width,
// the anchor where the speaker's text goes and the side the plate slides in from.
#pragma once

#include <windows.h>

#include "MathTypes.h"
#include "Screen.h"

#define LABEL_SIDE_LEFT 1u
#define LABEL_SIDE_RIGHT 3u
// Bytes of one label record in the labels file.
#define LABEL_RECORD_SIZE 22u

struct LabelRecord {
  // The display group that draws the plate.
  DWORD m_nGroup;
  // The plate's width, the distance it slides.
  WORD m_wWidth;
  Vec3 m_vAnchor;
  // LABEL_SIDE_LEFT or LABEL_SIDE_RIGHT; any other side does not slide.
  DWORD m_nSide;
};

class CLabels : public CScreen {
 public:
  // Type eTypeLabels.
  CLabels(SharedInfos* pSharedInfos, WORD wIndex);
  // Frees the label table.
  ~CLabels() override;

  // "%s_labels_%d.obj.3dx" into the display mesh, then the base's.
  HRESULT LoadObjects() override;
  HRESULT UnloadObjects() override;
  // The screen definition, then a u32 count and the label records.
  HRESULT ReadDefinition(CStream* pStream) override;

  // Draws plate iIndex slid in by fFactor: 1 in place, 0 one width off to its side. Nothing
  // for an index out of range or a group the loaded model lacks.
  void ShowLabel(int iIndex, float fFactor);

  LabelRecord* m_pLabelRecords;
  DWORD m_nLabelRecords;
};

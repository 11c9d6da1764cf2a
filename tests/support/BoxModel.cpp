/*
 * Turns each box into its own group of four vertices, filling the mesh between its lock and its
 * unlock.
 */
#include "BoxModel.h"

#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"

bool MakeBoxModel(C3DObject* pModel, const std::vector<ModelBox>& boxes) {
  const DWORD groups = (DWORD)boxes.size();
  if (pModel->Create(groups, 4 * groups, 4 * groups) != 0 || pModel->Lock() != 0) return false;
  pModel->SetSequentialIndices();
  for (DWORD g = 0; g < groups; ++g) {
    const ModelBox& b = boxes[g];
    // Group 2 owns vertices 8 to 11. Their zigzag order, top left, top right, bottom left, bottom
    // right, makes both triangles of the strip.
    const int first = (int)(4 * g);
    pModel->SetVertex(first, b[0], b[1], 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0);
    pModel->SetVertex(first + 1, b[2], b[1], 0, 0xFFFFFFFF, 1, 0, 0, 0, 0, 0);
    pModel->SetVertex(first + 2, b[0], b[3], 0, 0xFFFFFFFF, 0, 1, 0, 0, 0, 0);
    pModel->SetVertex(first + 3, b[2], b[3], 0, 0xFFFFFFFF, 1, 1, 0, 0, 0, 0);
    pModel->SetGroup((int)g, 0, (int)(4 * groups), first, 4, 2, ePrimitiveTriangleStrip, eCullNone, (int)g);
  }
  return pModel->Unlock(true) == 0;
}

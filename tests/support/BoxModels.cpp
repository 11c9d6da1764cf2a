/*
 * Fills a mesh with one quad per box from a corner table, as strips or as separate triangles,
 * between lock and unlock.
 */
#include "BoxModels.h"

#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"

bool FillBoxModel(C3DObject* pModel, const std::vector<ModelBox>& boxes, bool bTriangleList) {
  const int groups = (int)boxes.size(), per = bTriangleList ? 6 : 4, vertices = groups * per;
  if (pModel->Create(groups, vertices, vertices) != 0 || pModel->Lock() != 0) return false;
  pModel->SetSequentialIndices();
  // Corners as (x index, y index) into the box: a strip's order, or two triangles.
  const int strip[4][2] = {{0, 1}, {2, 1}, {0, 3}, {2, 3}};
  // The pair {2, 1} picks b[2] and b[1], the top right corner. Both triangles share the diagonal
  // from there to {0, 3}, so two corners appear twice and each box takes six vertices.
  const int list[6][2] = {{0, 1}, {2, 1}, {0, 3}, {2, 1}, {2, 3}, {0, 3}};
  for (int g = 0; g < groups; ++g) {
    const ModelBox& b = boxes[g];
    pModel->SetGroup(g, 0, vertices, g * per, per, 2, bTriangleList ? ePrimitiveTriangleList : ePrimitiveTriangleStrip,
                     eCullNone, g);
    for (int v = 0; v < per; ++v) {
      const int* corner = bTriangleList ? list[v] : strip[v];
      pModel->SetVertex(g * per + v, b[corner[0]], b[corner[1]], 0, 0xFFFFFFFF, corner[0] ? 1.0f : 0.0f,
                        corner[1] == 3 ? 1.0f : 0.0f, 0, 0, 0, 0);
    }
  }
  return pModel->Unlock(true) == 0;
}

// Display and pick models made of axis-aligned boxes, one group per box, for the levels whose
// tests need a level model without a model file: the mini-games' boards and targets.
#pragma once

#include <array>
#include <vector>

class C3DObject;

// x0, y0, x1, y1 in scene units.
typedef std::array<float, 4> ModelBox;

// Group g is box g as a textured quad (u, v from 0 to 1): a four-vertex strip for display, or
// two triangles of a list, the way the pick test reads a pick model. False when the mesh
// refuses its geometry.
bool FillBoxModel(C3DObject* pModel, const std::vector<ModelBox>& boxes, bool bTriangleList = false);

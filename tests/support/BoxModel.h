// A level model made by hand: group g is one quad over box g, (x0, y0)-(x1, y1), with the whole
// texture from (0, 0) at its top-left corner to (1, 1).
#pragma once

#include <array>
#include <vector>

class C3DObject;

typedef std::array<float, 4> ModelBox;

// False when the mesh refuses the size, the lock or the unlock.
bool MakeBoxModel(C3DObject* pModel, const std::vector<ModelBox>& boxes);

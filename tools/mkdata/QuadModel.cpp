/*
 * Turns flat quads into the bytes of one indexed model, each quad a group of its own with four
 * vertices and two triangles.
 */
#include "QuadModel.h"

#include "ModelWriters.h"
#include "model/3DObjectRaw.h"

ModelQuad QuadAt(float x, float y, float w, float h, const std::string& texture) {
  ModelQuad q;
  q.x0 = x;
  q.y0 = y;
  q.x1 = x + w;
  q.y1 = y + h;
  q.texture = texture;
  return q;
}

std::string QuadModelBytes(const std::vector<ModelQuad>& quads) {
  ModelFile m;
  m.flags = MODEL_POSITIONS | MODEL_UV | MODEL_DIFFUSE | MODEL_TEXTURE_NAMES | MODEL_TEXTURE_FLAGS | MODEL_TEXTURE_FLAGS2;
  for (size_t i = 0; i < quads.size(); ++i) {
    const ModelQuad& q = quads[i];
    ModelGroup g;
    g.record[0] = (int32_t)i;
    // Quad 2 starts at vertex 8 and index 12: the offsets count what the earlier quads have
    // pushed, four vertices and six indices each.
    g.record[1] = (int32_t)(4 * i);
    g.record[2] = 4;
    g.record[3] = (int32_t)(6 * i);
    g.record[4] = 6;
    g.record[5] = 2;
    g.textureName = q.texture;
    // The flag words the engine's texture loader takes for a level's pictures.
    g.flags1 = 1;
    g.flags2 = 0x52;
    m.groups.push_back(g);
    // The indices start at 0 again in each group, as they count from its first vertex.
    for (uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u}) m.indices.push_back(k);
    const float corners[4][4] = {{q.x0, q.y0, q.u0, q.v0}, {q.x1, q.y0, q.u1, q.v0}, {q.x0, q.y1, q.u0, q.v1}, {q.x1, q.y1, q.u1, q.v1}};
    for (const auto& c : corners) {
      ModelVertex v;
      v.x = c[0];
      v.y = c[1];
      v.u = c[2];
      v.v = c[3];
      v.diffuse = q.diffuse;
      m.vertices.push_back(v);
    }
  }
  return Write3dxBytes(m);
}

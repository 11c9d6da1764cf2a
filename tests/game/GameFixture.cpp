/*
 * Builds a flat model in memory, each group adding four vertices and six indices to lists shared
 * by the groups.
 */
#include "GameFixture.h"

#include <algorithm>

#include "model/3DObjectRaw.h"

ModelFile SquaresModel(int groups) {
  ModelFile m;
  m.flags = MODEL_POSITIONS | MODEL_UV;
  for (int g = 0; g < groups; ++g) {
    ModelGroup group;
    const int32_t record[8] = {g, 0, 4 * groups, 6 * g, 6, 2, 1, 0};
    std::copy(record, record + 8, group.record);
    m.groups.push_back(group);
    const float x = 100.0f * g;
    m.vertices.push_back({x, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    m.vertices.push_back({x + 100, 0, 0, 0, 0, 0, 0, 0, 1, 0});
    m.vertices.push_back({x, 100, 0, 0, 0, 0, 0, 0, 0, 1});
    m.vertices.push_back({x + 100, 100, 0, 0, 0, 0, 0, 0, 1, 1});
    // Two triangles meeting along corners 1 and 2; group 1 shifts them by 4 to 4, 5, 6 and 6, 5,
    // 7.
    for (uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u}) m.indices.push_back(4 * g + k);
  }
  return m;
}

/*
 * Gathers draws into one vertex array and one 32-bit index array; Start empties both and sets the
 * stride by which each later Add copies.
 */
#include "d3d8/DrawBatch.h"

namespace host::d3d8 {

void DrawBatch::Start(GLenum mode, DWORD fvf, UINT stride) {
  Clear();
  mode_ = mode;
  fvf_ = fvf;
  stride_ = stride;
}

void DrawBatch::Add(const BYTE* vertices, UINT lowest, UINT highest, const void* indices, bool wideIndices,
                    UINT count) {
  const uint32_t base = uint32_t(vertexCount_);
  vertices_.insert(vertices_.end(), vertices + size_t(lowest) * stride_, vertices + (size_t(highest) + 1) * stride_);
  vertexCount_ += highest - lowest + 1;
  // Wraps when lowest exceeds base, and the 32-bit addition wraps back: base 0 and lowest 100 turn
  // index 105 into 5.
  const uint32_t shift = base - lowest;
  if (!indices) {
    for (UINT k = 0; k < count; ++k) indices_.push_back(base + k);
  } else if (wideIndices) {
    for (UINT k = 0; k < count; ++k) indices_.push_back(static_cast<const uint32_t*>(indices)[k] + shift);
  } else {
    for (UINT k = 0; k < count; ++k) indices_.push_back(static_cast<const uint16_t*>(indices)[k] + shift);
  }
}

void DrawBatch::Clear() {
  vertices_.clear();
  indices_.clear();
  vertexCount_ = 0;
}

}  // namespace host::d3d8

// Consecutive small draws of lists that share every state, gathered into one GL draw: their
// vertices copied one after another and their indices moved onto them, in the order drawn.
// Lists only: triangles, lines and points joined end to end draw what they drew apart.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "d3d8/Objects.h"

namespace host::d3d8 {

class DrawBatch {
 public:
  // A draw reading more vertices than this is drawn at once, not copied.
  static constexpr UINT kMostVerticesADraw = 4096;
  static constexpr size_t kMostVertices = 65536;

  static bool Gathers(GLenum mode, UINT lowest, UINT highest) {
    return (mode == GL_TRIANGLES || mode == GL_LINES || mode == GL_POINTS) && highest - lowest < kMostVerticesADraw;
  }
  bool Empty() const { return indices_.empty(); }
  // Whether a draw of this mode and vertex layout can join the draws gathered.
  bool Accepts(GLenum mode, DWORD fvf, UINT stride, UINT lowest, UINT highest) const {
    return !Empty() && mode == mode_ && fvf == fvf_ && stride == stride_ &&
           vertexCount_ + (highest - lowest + 1) <= kMostVertices;
  }
  void Start(GLenum mode, DWORD fvf, UINT stride);
  // One draw of `count` vertices, through `count` indices when there are any, reading the
  // vertices `lowest` to `highest` of `vertices`.
  void Add(const BYTE* vertices, UINT lowest, UINT highest, const void* indices, bool wideIndices, UINT count);
  void Clear();

  GLenum Mode() const { return mode_; }
  DWORD Fvf() const { return fvf_; }
  UINT Stride() const { return stride_; }
  const BYTE* Vertices() const { return vertices_.data(); }
  const uint32_t* Indices() const { return indices_.data(); }
  GLsizei Count() const { return GLsizei(indices_.size()); }

 private:
  GLenum mode_ = GL_TRIANGLES;
  DWORD fvf_ = 0;
  UINT stride_ = 0;
  size_t vertexCount_ = 0;
  std::vector<BYTE> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace host::d3d8

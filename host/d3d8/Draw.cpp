// Draws: checked against their buffers, gathered while nothing they depend on changes, then
// handed to GL from client arrays.
#include <algorithm>
#include <cstring>

#include "d3d8/Device.h"
#include "d3d8/Gl.h"

namespace host::d3d8 {

// The vertices `count` primitives read; 0 for a type the layer cannot draw or a count whose
// vertices no buffer could hold (the sums are made wide, so no count wraps to a small one).
static UINT VerticesOf(D3DPRIMITIVETYPE type, UINT count, GLenum* mode) {
  uint64_t n = count;
  switch (type) {
    case D3DPT_POINTLIST: *mode = GL_POINTS; break;
    case D3DPT_LINELIST: *mode = GL_LINES; n *= 2; break;
    case D3DPT_LINESTRIP: *mode = GL_LINE_STRIP; n += 1; break;
    case D3DPT_TRIANGLELIST: *mode = GL_TRIANGLES; n *= 3; break;
    case D3DPT_TRIANGLESTRIP: *mode = GL_TRIANGLE_STRIP; n += 2; break;
    case D3DPT_TRIANGLEFAN: *mode = GL_TRIANGLE_FAN; n += 2; break;
    default: return 0;
  }
  return n > (1u << 28) ? 0 : UINT(n);
}

// Bytes of one vertex of a fixed-function format; 0 for a format the layer cannot draw.
static UINT VertexSize(DWORD fvf) {
  DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) return 0;
  UINT size = position == D3DFVF_XYZ ? 12 : 16;
  if (fvf & D3DFVF_NORMAL) size += 12;
  if (fvf & D3DFVF_PSIZE) size += 4;
  if (fvf & D3DFVF_DIFFUSE) size += 4;
  if (fvf & D3DFVF_SPECULAR) size += 4;
  UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (sets > 4) return 0;
  return size + sets * 8;
}

static bool Pretransformed(DWORD fvf) { return (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW; }

// The vertices a draw reads and the lowest and highest of them, or 0 when it reads past its
// buffer or its format or type cannot be drawn: every vertex a draw reads must lie inside
// the buffer.
UINT Device::VerticesToDraw(D3DPRIMITIVETYPE type, UINT count, size_t vertexBytes, UINT stride,
                            const void* indices, size_t indexCount, bool wideIndices, unsigned int* mode,
                            UINT* lowest, UINT* highest) const {
  const UINT needed = VerticesOf(type, count, mode);
  const UINT size = VertexSize(fvf_);
  if (needed == 0 || size == 0 || stride < size) return 0;
  const size_t vertexCount = vertexBytes >= size ? (vertexBytes - size) / stride + 1 : 0;
  if (!indices) {
    *lowest = 0;
    *highest = needed - 1;
    return needed <= vertexCount ? needed : 0;
  }
  if (indexCount < needed) return 0;
  UINT bottom = ~0u, top = 0;
  for (UINT i = 0; i < needed; ++i) {
    const UINT v = wideIndices ? static_cast<const uint32_t*>(indices)[i] : static_cast<const uint16_t*>(indices)[i];
    bottom = std::min(bottom, v);
    top = std::max(top, v);
  }
  *lowest = bottom;
  *highest = top;
  return size_t(top) < vertexCount ? needed : 0;
}

bool Device::DrawStateUnchanged() {
  const AppliedState& a = applied_;
  if (!a.valid || fvf_ != a.fvf || lightingVersion_ != a.lightingVersion) return false;
  for (int i = 0; i < kStages; ++i) {
    if (textures_[i] != a.textures[i]) return false;
    if (textures_[i] && static_cast<Texture*>(textures_[i])->Version() != a.textureVersions[i]) return false;
  }
  // What was set again to its old value leaves nothing to send.
  if (dirty_ & kDirtyRenderStates) {
    if (std::memcmp(renderStates_, a.renderStates, sizeof renderStates_) != 0) return false;
    dirty_ &= ~kDirtyRenderStates;
  }
  if (dirty_ & kDirtyStageStates) {
    if (std::memcmp(stageStates_, a.stageStates, sizeof stageStates_) != 0) return false;
    dirty_ &= ~kDirtyStageStates;
  }
  if (dirty_ & kDirtyTransforms) {
    if (std::memcmp(&world_, &a.world, sizeof world_) != 0 || std::memcmp(&view_, &a.view, sizeof view_) != 0 ||
        std::memcmp(&projection_, &a.projection, sizeof projection_) != 0 ||
        std::memcmp(textureTransforms_, a.textureTransforms, sizeof textureTransforms_) != 0)
      return false;
    dirty_ &= ~kDirtyTransforms;
  }
  if (dirty_ & kDirtyViewport) {
    if (std::memcmp(&viewport_, &a.viewport, sizeof viewport_) != 0) return false;
    dirty_ &= ~kDirtyViewport;
  }
  return true;
}

void Device::NoteAppliedState() {
  AppliedState& a = applied_;
  a.valid = true;
  a.fvf = fvf_;
  std::memcpy(a.renderStates, renderStates_, sizeof renderStates_);
  std::memcpy(a.stageStates, stageStates_, sizeof stageStates_);
  for (int i = 0; i < kStages; ++i) {
    a.textures[i] = textures_[i];
    a.textureVersions[i] = textures_[i] ? static_cast<Texture*>(textures_[i])->Version() : 0;
  }
  a.world = world_, a.view = view_, a.projection = projection_;
  std::memcpy(a.textureTransforms, textureTransforms_, sizeof textureTransforms_);
  a.viewport = viewport_;
  a.lightingVersion = lightingVersion_;
  dirty_ = 0;
}

void Device::ApplyDrawState(bool pretransformed) {
  ApplyRenderStates();
  ApplyTransforms(pretransformed);
  ApplyStages();
  NoteAppliedState();
}

// A clear of depth or stencil that waits happens before the first draw that tests either.
void Device::ClearDepthStencilForDraw() {
  const DWORD* rs = renderStates_;
  const bool depth = HasDepth() && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  const bool stencil = HasStencil() && rs[D3DRS_STENCILENABLE];
  if (depth || stencil) ClearPendingDepthStencil();
}

// Points GL's client arrays at the fields of the vertex format, in the order the format lays
// them out; arrays the format lacks are switched off.
void Device::BindVertexArrays(const BYTE* vertices, UINT stride, DWORD fvf) {
  const bool pretransformed = Pretransformed(fvf);
  const BYTE* at = vertices;
  const GLsizei step = GLsizei(stride);
  gl_.ClientArray(GL_VERTEX_ARRAY, true);
  // Pre-transformed vertices hand their 1/w to the vertex stage.
  glVertexPointer(pretransformed ? 4 : 3, GL_FLOAT, step, at);
  at += pretransformed ? 16 : 12;
  gl_.ClientArray(GL_NORMAL_ARRAY, (fvf & D3DFVF_NORMAL) != 0);
  if (fvf & D3DFVF_NORMAL) {
    glNormalPointer(GL_FLOAT, step, at);
    at += 12;
  }
  if (fvf & D3DFVF_PSIZE) at += 4;
  gl_.ClientArray(GL_COLOR_ARRAY, (fvf & D3DFVF_DIFFUSE) != 0);
  if (fvf & D3DFVF_DIFFUSE) {
    // D3DCOLOR lies in memory as B, G, R, A.
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, step, at);
    at += 4;
  } else {
    glColor4f(1, 1, 1, 1);
  }
  gl_.ClientArray(GL_SECONDARY_COLOR_ARRAY, (fvf & D3DFVF_SPECULAR) != 0);
  if (fvf & D3DFVF_SPECULAR) {
    gl::SecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, step, at);
    at += 4;
  }
  const int sets = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  for (int i = 0; i < kStages; ++i) {
    gl_.TexCoordArray(i, i < sets);
    if (i < sets) {
      gl_.ClientActiveTexture(i);
      glTexCoordPointer(2, GL_FLOAT, step, at + i * 8);
    }
  }
}

void Device::FlushDraws() {
  if (batch_.Empty()) return;
  MakeCurrent();
  BindVertexArrays(batch_.Vertices(), batch_.Stride(), batch_.Fvf());
  glDrawElements(batch_.Mode(), batch_.Count(), GL_UNSIGNED_INT, batch_.Indices());
  ++glDraws_;
  batch_.Clear();
}

HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT count, const BYTE* vertices,
                     size_t vertexBytes, UINT stride, const void* indices, size_t indexCount,
                     bool wideIndices) {
  GLenum mode = GL_POINTS;
  UINT lowest = 0, highest = 0;
  const UINT needed =
      vertices ? VerticesToDraw(type, count, vertexBytes, stride, indices, indexCount, wideIndices, &mode, &lowest,
                                &highest)
               : 0;
  if (needed == 0) return D3DERR_INVALIDCALL;
  const bool gathers = DrawBatch::Gathers(mode, lowest, highest);
  // Nothing changed since the draws gathered: this one joins them.
  if (gathers && batch_.Accepts(mode, fvf_, stride, lowest, highest) && DrawStateUnchanged()) {
    batch_.Add(vertices, lowest, highest, indices, wideIndices, needed);
    return D3D_OK;
  }
  FlushDraws();
  MakeCurrent();
  ClearDepthStencilForDraw();
  ApplyDrawState(Pretransformed(fvf_));
  if (gathers) {
    batch_.Start(mode, fvf_, stride);
    batch_.Add(vertices, lowest, highest, indices, wideIndices, needed);
    return D3D_OK;
  }
  BindVertexArrays(vertices, stride, fvf_);
  if (indices)
    glDrawElements(mode, GLsizei(needed), wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indices);
  else
    glDrawArrays(mode, 0, GLsizei(needed));
  ++glDraws_;
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) {
  if (!stream_ || streamStride_ == 0) return D3DERR_INVALIDCALL;
  const std::vector<BYTE>& bytes = stream_->Bytes();
  size_t offset = size_t(startVertex) * streamStride_;
  if (offset >= bytes.size()) return D3DERR_INVALIDCALL;
  return Draw(type, count, bytes.data() + offset, bytes.size() - offset, streamStride_, nullptr,
              0, false);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT, UINT, UINT startIndex,
                                     UINT count) {
  if (!stream_ || !indices_ || streamStride_ == 0) return D3DERR_INVALIDCALL;
  const std::vector<BYTE>& bytes = stream_->Bytes();
  const std::vector<BYTE>& index = indices_->Bytes();
  bool wide = indices_->Format() == D3DFMT_INDEX32;
  size_t indexSize = wide ? 4 : 2;
  size_t offset = size_t(baseVertex_) * streamStride_;
  size_t first = size_t(startIndex) * indexSize;
  if (offset >= bytes.size() || first >= index.size()) return D3DERR_INVALIDCALL;
  return Draw(type, count, bytes.data() + offset, bytes.size() - offset, streamStride_,
              index.data() + first, (index.size() - first) / indexSize, wide);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                                UINT stride) {
  GLenum mode;
  UINT needed = VerticesOf(type, count, &mode);
  if (!data || needed == 0) return D3DERR_INVALIDCALL;
  // The caller's array holds exactly the vertices the primitives need.
  HRESULT result = Draw(type, count, static_cast<const BYTE*>(data), size_t(needed) * stride,
                        stride, nullptr, 0, false);
  // D3D8 unsets the stream after a draw from user memory.
  SetStreamSource(0, nullptr, 0);
  return result;
}

}  // namespace host::d3d8

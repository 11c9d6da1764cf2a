// What a recorded state block holds: the states recorded, each once with its last value, in
// the order first recorded, packed together so that applying one walks a few hundred bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "d3d8/Objects.h"

namespace host::d3d8 {

struct StateBlock {
  struct Entry {
    uint32_t state;  // a render state, or stage x kStageStates + stage state
    DWORD value;
  };

  void RecordRenderState(DWORD state, DWORD value) { Record(renderStates, state, value); }
  void RecordStageState(DWORD stage, DWORD type, DWORD value) {
    Record(stageStates, stage * kStageStates + type, value);
  }
  void RecordTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    textureStages |= 1u << stage;
    textures[stage].Hold(texture);
  }
  void RecordLight(DWORD index, BOOL on) { Record(lightsOn, index, DWORD(on)); }

  bool operator==(const StateBlock& o) const {
    if (textureStages != o.textureStages || !Same(renderStates, o.renderStates) ||
        !Same(stageStates, o.stageStates) || !Same(lightsOn, o.lightsOn))
      return false;
    for (int i = 0; i < kStages; ++i)
      if (textures[i].Get() != o.textures[i].Get()) return false;
    return true;
  }
  std::unique_ptr<StateBlock> Copy() const {
    auto copy = std::make_unique<StateBlock>();
    copy->renderStates = renderStates;
    copy->stageStates = stageStates;
    copy->lightsOn = lightsOn;
    copy->textureStages = textureStages;
    for (int i = 0; i < kStages; ++i) copy->textures[i].Hold(textures[i].Get());
    return copy;
  }

  std::vector<Entry> renderStates;
  std::vector<Entry> stageStates;
  std::vector<Entry> lightsOn;  // light index, enable
  unsigned textureStages = 0;   // bit n: stage n's texture is held
  // Held while the block keeps them: the block hands them back to the device when applied,
  // long after the program may have released its own reference.
  Held<IDirect3DBaseTexture8> textures[kStages];

 private:
  static bool Same(const std::vector<Entry>& a, const std::vector<Entry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].state != b[i].state || a[i].value != b[i].value) return false;
    return true;
  }
  // Recording replaces an entry already there; it happens once a mesh, applying every draw.
  static void Record(std::vector<Entry>& entries, DWORD state, DWORD value) {
    for (Entry& entry : entries)
      if (entry.state == state) {
        entry.value = value;
        return;
      }
    entries.push_back({state, value});
  }
};

}  // namespace host::d3d8

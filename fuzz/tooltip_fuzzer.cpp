// Both tooltip files as the world reads them after the ".raw" header, and their state streams
// as a profile carries them. The first byte chooses: 0 (mod 4) an action tooltip's file, 1 an
// items tooltip's file, 2 and 3 the state stream of the sample action and items tooltips. The
// panel models are taken as loaded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ByteStream.h"
#include "FuzzSupport.h"
#include "GameFuzzWorld.h"
#include "LevelScene.h"
#include "SceneFileWriter.h"
#include "TooltipAction.h"
#include "TooltipFileWriter.h"
#include "TooltipItems.h"

namespace {

// Works for either tooltip class, as both take the infos and an index. The override reports
// success and leaves the object it is given as it was.
template <typename Kind>
class FuzzTooltip : public Kind {
 public:
  FuzzTooltip(SharedInfos* si, WORD index) : Kind(si, index) {}
  HRESULT Load3DObjectFromPacker(C3DObject*, const WCHAR*) override { return 0; }
};

// The tooltip over the sample scene as level 0: opened, slid, revealed, clicked and used.
void Play(GameFuzzWorld& f, CTooltip* tooltip, CLevelScene* scene) {
  // The tooltip must have read its definition and stand in the world, with the scene as level 0,
  // before this is called.
  SharedInfos* si = f.si;
  tooltip->OnStartLevel();
  tooltip->Open(2);
  for (int frame = 0; frame < 12; ++frame) tooltip->UpdateFade();
  // The mouse and press positions are set to the very point passed to the clicks, so code that
  // reads either sees the same place.
  si->m_fMouseX = si->m_fMousePressX = 150;
  si->m_fMouseY = si->m_fMousePressY = 50;
  tooltip->OnClick(150, 50);
  tooltip->OnClickZone(150, 50);
  // The last argument alternates, false for even numbers and true for odd ones.
  for (int key2 = 0; key2 < 8; ++key2) tooltip->RevealObject(0, key2, key2 & 1);
  tooltip->CheckCompleted();
  tooltip->ShowZoneHint();
  tooltip->RenderPanel();
  tooltip->RenderInMenu(true);
  // The cast gives null for an action tooltip, which skips this part. Every event is armed by hand
  // first, whatever the file or state left there; then each zone is offered each of its own keys
  // before its event runs.
  if (CTooltipItems* items = dynamic_cast<CTooltipItems*>(tooltip)) {
    for (DWORD e = 0; e < items->m_nEvents; ++e) items->m_pEvents[e].m_wArmed = 1;
    for (DWORD z = 0; z < items->m_nZones; ++z) {
      const TooltipItemsZone& zone = items->Zones()[z];
      for (WORD k = 0; k < zone.m_nKeys; ++k) items->OnItemUsed(zone.m_wZoneObject, z, 0, 2, zone.m_pKeys[k]);
      items->RunEvent(zone.m_wZoneObject, z);
    }
  }
  // The second dozen frames let the closing fade run. Both queues are then emptied, -1 meaning
  // that nothing waits.
  tooltip->RequestClose();
  for (int frame = 0; frame < 12; ++frame) tooltip->UpdateFade();
  while (tooltip->PeekQueued() != -1) tooltip->PopQueued();
  while (scene->PeekNextText() != -1) scene->PopNextText();
}

void FuzzFile(GameFuzzWorld& f, CTooltip* tooltip, CLevelScene* scene, const std::string& body) {
  ByteStream stream(body);
  if (tooltip->ReadDefinition(&stream) != 0) return;
  for (DWORD i = 0; i < tooltip->m_nZones; ++i) {
    const WORD object = tooltip->GetZone(i)->m_wZoneObject;
    // 0xFFFF is let through as a zone object outside the range; with 3 sub-objects the other valid
    // values are 0 to 2.
    FUZZ_CHECK(object == 0xFFFF || object < tooltip->m_nSubObjects);
  }
  Play(f, tooltip, scene);
  ByteStream state;
  FUZZ_CHECK(tooltip->SaveState(&state) == 0);
  // One stream is written and then read, so an empty rest shows that LoadState took exactly the
  // bytes SaveState wrote.
  FUZZ_CHECK(tooltip->LoadState(&state) == 0 && state.Left().empty());
}

// Needs a tooltip whose definition is already read. A state that is taken must also save again,
// which is checked before Play changes it.
void FuzzState(GameFuzzWorld& f, CTooltip* tooltip, CLevelScene* scene, const std::string& bytes) {
  ByteStream stream(bytes);
  if (tooltip->LoadState(&stream) != 0) return;
  FUZZ_CHECK(tooltip->m_nTooltipState <= eTooltipClosing);
  ByteStream saved;
  FUZZ_CHECK(tooltip->SaveState(&saved) == 0);
  Play(f, tooltip, scene);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  GameFuzzWorld& f = GameFuzzWorld::Shared();
  static const std::string sceneBody = SceneBodyBytes(SampleSceneFile());
  static const std::string actionBody = TooltipBodyBytes(SampleActionTooltip());
  static const std::string itemsBody = TooltipBodyBytes(SampleItemsTooltip());
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  f.renderer->ForgetRecordings();
  f.font.printed.clear();
  f.world.m_nCurrentLevel = 0;
  f.toolbar.Clear();
  // The tooltip plays over this scene, so it is read and put in slot 0 before the tooltip is
  // created.
  CLevelScene scene(f.si, 0);
  FUZZ_CHECK(scene.Create() == 0);
  ByteStream sceneStream(sceneBody);
  FUZZ_CHECK(scene.ReadDefinition(&sceneStream) == 0);
  f.levels[0] = &scene;
  // The low bit picks the kind and the next bit the input: a first byte of 7 gives 3, a state
  // stream for the items tooltip, while 4 gives 0, an action tooltip's file.
  const int choice = data[0] % 4;
  FuzzTooltip<CTooltipAction> action(f.si, 0);
  FuzzTooltip<CTooltipItems> items(f.si, 0);
  CTooltip* tooltip = choice % 2 == 0 ? static_cast<CTooltip*>(&action) : &items;
  FUZZ_CHECK(tooltip->Create() == 0);
  f.tooltips[0] = tooltip;
  if (choice < 2) {
    FuzzFile(f, tooltip, &scene, rest);
  } else {
    ByteStream body(choice == 2 ? actionBody : itemsBody);
    FUZZ_CHECK(tooltip->ReadDefinition(&body) == 0);
    FuzzState(f, tooltip, &scene, rest);
  }
  tooltip->Release();
  // The slot goes back to the world's own tooltip, not to null, because action and items end with
  // this call.
  f.tooltips[0] = &f.tooltip;
  f.toolbar.Clear();
  scene.Release();
  f.levels[0] = nullptr;
  f.world.m_nCurrentLevel = -1;
  return 0;
}

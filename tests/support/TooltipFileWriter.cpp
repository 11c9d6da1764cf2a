/*
 * Serialises tooltip specs field by field into a RawWriter. TooltipFile and TooltipBodyBytes share
 * AppendBody and differ only in the header, so the body cannot drift between them. The sample
 * functions return filled specs that a test may alter before writing them. The items flag selects
 * the layout in both the file and the state stream, and fields of the other kind are left out.
 */
#include "TooltipFileWriter.h"

namespace {

const int kTooltipListWidths[5] = {2, 2, 2, 2, 2};

void AppendBody(RawWriter& w, const TooltipFileSpec& t) {
  AppendScreenDefinition(w, t.definition);
  // A negative zoneCount means the real number of zones. Any other value is written as given while
  // the zones themselves stay unchanged, so a count of 9 over two zones makes a file that promises
  // more than it holds.
  w.U8(t.locked).U32(t.state).F32(t.slide).U32(t.zoneCount < 0 ? (uint32_t)t.zones.size() : (uint32_t)t.zoneCount);
  w.U16(t.openSound);
  for (const TooltipZoneSpec& z : t.zones) w.U16(z.zoneObject).U16(z.key).U16(z.key2);
  if (!t.items) {
    // The reveal texts form their own run after all the zone heads instead of sitting inside each
    // zone.
    for (const TooltipZoneSpec& z : t.zones) w.I32(z.revealText);
    w.I32(t.completionText);
    for (int k = 0; k < 5; ++k) AppendActionList(w, t.completion[k], kTooltipListWidths[k]);
    w.U16(t.completionSound);
    return;
  }
  for (const TooltipZoneSpec& z : t.zones) {
    w.U16((uint16_t)z.keys.size());
    for (uint32_t key : z.keys) w.U32(key);
    w.U16(z.uses).I32(z.useText).U16(z.useSound).I32(z.wrongText).U16(z.wrongSound).I32(z.lastUseText);
  }
  w.U32(t.eventCount < 0 ? (uint32_t)t.events.size() : (uint32_t)t.eventCount);
  for (const TooltipEventSpec& e : t.events) {
    w.U16((uint16_t)e.zones.size());
    for (uint16_t z : e.zones) w.U16(z);
    w.I32(e.text);
    for (int k = 0; k < 5; ++k) AppendActionList(w, e.lists[k], kTooltipListWidths[k]);
    w.U16(e.sound);
  }
}

ScreenDefinitionSpec FourObjects(const uint32_t kinds[4]) {
  ScreenDefinitionSpec d;
  for (int i = 0; i < 4; ++i) {
    SubObjectSpec sub;
    sub.param = kinds[i];
    // The first object gets one flag bit more than the others; SampleActionTooltip then clears the
    // flags of objects 1 and 2.
    sub.flags = i == 0 ? 0x03u : 0x01u;
    d.subObjects.push_back(sub);
  }
  return d;
}

}  // namespace

std::string TooltipBodyBytes(const TooltipFileSpec& t) {
  RawWriter w = RawWriter::Headless();
  AppendBody(w, t);
  return w.Data();
}

std::string TooltipFile(const TooltipFileSpec& t) {
  RawWriter w;
  AppendBody(w, t);
  return w.Data();
}

TooltipFileSpec SampleActionTooltip() {
  TooltipFileSpec t;
  const uint32_t kinds[4] = {4, 2, 2, 0};
  t.definition = FourObjects(kinds);
  t.definition.subObjects[1].flags = 0;
  t.definition.subObjects[2].flags = 0;
  t.openSound = 1;
  TooltipZoneSpec a, b;
  a.zoneObject = 1;
  a.key = 0;
  a.key2 = 4;
  a.revealText = 11;
  b.zoneObject = 2;
  b.key = 0;
  b.key2 = 5;
  b.revealText = 12;
  t.zones = {a, b};
  t.completionText = 13;
  // Index 1 is the second of the five action lists; the other four stay empty but are still
  // written.
  t.completion[1].elements = {ObjectRef(4, 0)};
  t.completionSound = 2;
  return t;
}

TooltipFileSpec SampleItemsTooltip() {
  TooltipFileSpec t;
  t.items = true;
  const uint32_t kinds[4] = {4, 2, 2, 0};
  t.definition = FourObjects(kinds);
  t.openSound = 1;
  TooltipZoneSpec a, b;
  a.zoneObject = 1;
  a.key2 = 2;
  a.keys = {2};
  a.uses = 2;
  a.useText = 14;
  a.useSound = 3;
  a.wrongText = 15;
  a.wrongSound = 4;
  a.lastUseText = 16;
  b.zoneObject = 2;
  b.key2 = 3;
  b.keys = {3};
  b.uses = 1;
  b.useText = 17;
  b.wrongText = 18;
  t.zones = {a, b};
  TooltipEventSpec e;
  e.zones = {0, 1};
  e.text = 19;
  e.lists[1].elements = {ObjectRef(4, 0)};
  e.sound = 5;
  t.events = {e};
  return t;
}

std::string TooltipStateBytes(const TooltipStateSpec& s) {
  RawWriter w = RawWriter::Headless();
  w.Bytes(ScreenStateBytes(s.screen));
  w.U8(s.completed).U8(s.locked).F32(s.fade).U32(s.state);
  // As with the zones, a queueCount of 0 or more replaces the true length without changing the
  // entries that follow.
  w.U32(s.queueCount < 0 ? (uint32_t)s.queue.size() : (uint32_t)s.queueCount);
  for (int32_t q : s.queue) w.I32(q);
  if (!s.items) {
    w.I32(s.completionText);
    return w.Data();
  }
  w.I32(s.heldItem);
  // No counts precede these two arrays, so their lengths must match what the reader expects from
  // the tooltip.
  for (uint16_t u : s.uses) w.U16(u);
  for (uint16_t a : s.armed) w.U16(a);
  return w.Data();
}

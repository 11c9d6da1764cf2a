#include "MenuDialogFileWriter.h"

#include "RawWriter.h"

namespace {

const size_t kItemCount = 101;

RawWriter& AppendBody(RawWriter& writer, const MenuDialogFileSpec& spec) {
  writer.F32(spec.scale).U16(spec.clickSound);
  for (size_t i = 0; i < kItemCount; ++i) writer.I32(i < spec.stringIds.size() ? spec.stringIds[i] : (int32_t)i);
  return writer;
}

}  // namespace

std::string MenuDialogBody(const MenuDialogFileSpec& spec) {
  RawWriter writer = RawWriter::Headless();
  return AppendBody(writer, spec).Data();
}

std::string MenuDialogFile(const MenuDialogFileSpec& spec) {
  RawWriter writer;
  return AppendBody(writer, spec).Data();
}

/*
 * Writes one menu dialog body with or without a header, depending on which RawWriter AppendBody is
 * given.
 */
#include "MenuDialogFileWriter.h"

#include "RawWriter.h"

namespace {

const size_t kItemCount = 101;

RawWriter& AppendBody(RawWriter& writer, const MenuDialogFileSpec& want) {
  writer.F32(want.scale).U16(want.clickSound);
  // With ids {7, 8}, item 2 gets 2; entries past the 101st are not written.
  for (size_t i = 0; i < kItemCount; ++i) writer.I32(i < want.stringIds.size() ? want.stringIds[i] : (int32_t)i);
  return writer;
}

}  // namespace

std::string MenuDialogBody(const MenuDialogFileSpec& want) {
  RawWriter writer = RawWriter::Headless();
  return AppendBody(writer, want).Data();
}

std::string MenuDialogFile(const MenuDialogFileSpec& want) {
  RawWriter writer;
  return AppendBody(writer, want).Data();
}

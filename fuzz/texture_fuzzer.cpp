// Pictures as the texture loader decodes them from memory; the first byte picks the decoder
// by name, as the file's extension does in the game.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "SharedInfos.h"
#include "image/3DTextureRaw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const WCHAR* names[] = {u"picture.png", u"picture.jpg", u"picture.tga", u"picture.raw"};
  const WCHAR* name = names[data[0] & 3];
  static SharedInfos* si = new SharedInfos();
  C3DTextureRaw texture(si);
  texture.Create();
  if (texture.MakeFromAddress(data + 1, (DWORD)(size - 1), name) == 0) {
    FUZZ_CHECK(texture.m_pPixels != nullptr);
    FUZZ_CHECK(texture.m_wWidth > 0 && texture.m_wHeight > 0);
    FUZZ_CHECK(texture.m_byBits == 8 || texture.m_byBits == 16 || texture.m_byBits == 24 || texture.m_byBits == 32);
    // The buffer holds the whole picture: ASan checks the last byte is ours.
    const size_t bytes = (size_t)texture.m_wWidth * texture.m_wHeight * (texture.m_byBits / 8);
    volatile BYTE last = texture.m_pPixels[bytes - 1];
    (void)last;
  }
  texture.Release();
  return 0;
}

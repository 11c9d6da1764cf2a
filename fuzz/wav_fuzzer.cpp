// WAV sounds as the sound loader reads them: the header through the multimedia file calls,
// then every sample piece by piece.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "audio_dsound/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = FuzzWide(WriteFuzzFile("sound.wav", data, size));
  CWavReader reader;
  reader.Create();
  if (reader.OpenFile(path.c_str()) == 0) {
    FUZZ_CHECK(reader.m_pwfx != nullptr);
    BYTE piece[4096];
    size_t total = 0;
    for (int pass = 0; pass < 2; ++pass) {
      for (;;) {
        DWORD got = 0;
        if (reader.Read(piece, sizeof piece, &got) != 0 || got == 0) break;
        FUZZ_CHECK(got <= sizeof piece);
        total += got;
        // More samples than the file holds means the reader walks outside it.
        FUZZ_CHECK(total <= size);
      }
      reader.Rewind();
      total = 0;
    }
  }
  reader.Close();
  return 0;
}

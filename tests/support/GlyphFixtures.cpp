/*
 * Runs a table description through the engine's encoder into a fixed-size byte image, then stores
 * that image whole or cut short. The font helpers read a system face fully into memory before
 * copying it, and an empty string from them means failure.
 */
#include "GlyphFixtures.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "font/GlyphBaker.h"

std::string GlyphFileBytes(const GlyphTableDesc& desc) {
  std::vector<FontCharRect> rects = desc.rects;
  rects.resize(GLYPH_FILE_RECTS, FontCharRect{});
  FontInfo info = {};
  info.byCharSize = desc.byCharSize;
  info.fTextureWidth = desc.fTextureWidth;
  info.fTextureHeight = desc.fTextureHeight;
  BYTE image[GLYPH_FILE_SIZE];
  EncodeGlyphFile(rects.data(), info, image);
  // The version goes in low byte first after encoding, over whatever the encoder put there, so a
  // table can carry any version.
  image[0] = (BYTE)(desc.wVersion & 0xFF);
  image[1] = (BYTE)(desc.wVersion >> 8);
  return std::string(reinterpret_cast<const char*>(image), sizeof image);
}

bool WriteGlyphFile(const std::string& path, const GlyphTableDesc& desc, size_t nBytes) {
  std::string bytes = GlyphFileBytes(desc);
  if (nBytes < bytes.size()) bytes.resize(nBytes);
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing comes first in the condition so that the file is closed even after a short write, and
  // a failed flush still counts as failure.
  return fclose(file) == 0 && written;
}

GlyphTableDesc SampleGlyphTable() {
  GlyphTableDesc desc;
  for (int k = 0; k < GLYPH_FILE_RECTS; ++k)
    desc.rects[k] = {(float)k / 1024.0f, 0.25f, (float)(k + 10) / 1024.0f, 0.5f};
  desc.byCharSize = 20;
  desc.fTextureHeight = 64.0f;
  return desc;
}

std::string SystemFontPath(const std::string& fileName) { return "/usr/share/fonts/truetype/dejavu/" + fileName; }

std::string ReadFontBytes(const std::string& fileName) {
  std::ifstream in(SystemFontPath(fileName), std::ios::binary);
  if (!in) return std::string();
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string CopyFontInto(const TempDir& dir, const std::string& fileName) {
  const std::string bytes = ReadFontBytes(fileName);
  if (bytes.empty()) return std::string();
  dir.Write(fileName, bytes);
  return dir.File(fileName);
}

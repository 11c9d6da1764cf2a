// Writes the seed corpora of the fuzz targets with the tests' fixture writers: a few valid
// files and a few damaged ones per reader, into <folder>/<target>/.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "BuiltinParams.h"
#include "CharsetFixtures.h"
#include "FuzzSupport.h"
#include "GlyphFixtures.h"
#include "ImageWriters.h"
#include "JigsawFileWriter.h"
#include "HudFileWriter.h"
#include "LabelsFileWriter.h"
#include "LayeredMenuFileWriter.h"
#include "Match3FileWriter.h"
#include "MenuDialogFileWriter.h"
#include "LevelFileWriter.h"
#include "MiniGameFileWriter.h"
#include "ShootFileWriter.h"
#include "SlidingFileWriter.h"
#include "ModelWriters.h"
#include "OptionsFileWriter.h"
#include "PackerWriter.h"
#include "ProfileFileWriter.h"
#include "RawWriter.h"
#include "SceneFileWriter.h"
#include "ScreenDefinitionWriter.h"
#include "TextTableWriter.h"
#include "TimerFileWriter.h"
#include "TooltipFileWriter.h"
#include "WavWriter.h"

namespace {

// Taken from the command line in main before a writer runs; Seed and PackerBytes build their paths
// from it.
std::string g_root;
// Starts true and is only ever cleared, so one failed seed does not stop the others and still
// shows in the exit code.
bool g_ok = true;

// Writes one corpus file, replacing one of the same name. The results of mkdir are not looked at,
// since both folders exist from the second seed on; a folder that could not be made shows as a
// failed fopen. Only the root and the target folder are created, so the parent of the root must
// exist.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  const std::string folder = g_root + "/" + target;
  mkdir(g_root.c_str(), 0755);
  mkdir(folder.c_str(), 0755);
  FILE* file = fopen((folder + "/" + name).c_str(), "wb");
  // Empty bytes skip the write and still leave a file of length zero, which is a seed in its own
  // right.
  if (!file || (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())) g_ok = false;
  if (file) fclose(file);
}

// Keeps the first bytes, at most the whole string. A caller's size() - 5 on a string of 3 bytes
// wraps to a huge number and so gives the string back uncut.
std::string Cut(const std::string& bytes, size_t keep) { return bytes.substr(0, keep < bytes.size() ? keep : bytes.size()); }

const char kParams[] = "[WORLD]\r\nWIDTH = 800\r\nPATH = textures\\a.png\r\n[CAMERA]\r\nVIEW_NEAR_DISTANCE = 0.5\r\n";

// Besides the two built-in texts, which are taken by their sizes and not up to a zero, there are a
// small text, a value of 5000 digits on one line to press on the line and value buffers, and a
// section name that ends without its bracket.
void Params() {
  Seed("params_fuzzer", "engine.params", std::string((const char*)g_abyEngineParams, g_abyEngineParamsSize));
  Seed("params_fuzzer", "game.params", std::string((const char*)g_abyGameParams, g_abyGameParamsSize));
  Seed("params_fuzzer", "small.params", kParams);
  Seed("params_fuzzer", "long-line.params", "[WORLD]\nWIDTH = " + std::string(5000, '9') + "\n");
  Seed("params_fuzzer", "no-end.params", "[WORLD");
}

// Goes through a temporary file directly under the root, which must exist by then: in main, Params
// runs earlier and its first seed creates it. A packer that cannot be written gives an empty
// string, and the temporary file is removed either way.
std::string PackerBytes(const PackerWriter& packer) {
  // The writer writes files only; read the bytes back.
  const std::string path = g_root + "/.packer.tmp";
  std::string bytes;
  if (packer.WriteTo(path)) {
    FILE* file = fopen(path.c_str(), "rb");
    char buffer[4096];
    size_t n;
    while (file && (n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    if (file) fclose(file);
  }
  remove(path.c_str());
  return bytes;
}

void Packer() {
  const std::string good = PackerBytes(PackerWriter().Add("a.params", kParams).Add("levels/level_1.raw", "BODY"));
  Seed("packer_fuzzer", "good.pak", good);
  Seed("packer_fuzzer", "cut.pak", Cut(good, good.size() / 2));
  // The header states an entry of 0xFFFFFFF0 bytes where one follows. The 8 is the true length of
  // "a.params", so only the entry size lies; the next seed does the reverse, with a name length of
  // 65535 and a true size of 4.
  Seed("packer_fuzzer", "huge-entry.pak", PackerBytes(PackerWriter().AddWithHeader(0xFFFFFFF0u, 8, "a.params", "x")));
  Seed("packer_fuzzer", "long-name.pak", PackerBytes(PackerWriter().AddWithHeader(4, 0xFFFFu, "a.params", "abcd")));
  Seed("packer_fuzzer", "empty.pak", "");
}

// The raw target asks for version 259 and the identifier "Tarn", so the first seed is accepted.
// The others each change one thing: version 258, an identifier length of 0xFFFFFFFF, a length of 4
// that covers the letters without a zero after them, and a file of a single byte.
void Raw() {
  Seed("raw_fuzzer", "good.raw", RawWriter("Tarn").U32(0x11223344).Bytes("BODY").Data());
  Seed("raw_fuzzer", "old-version.raw", RawWriter("Tarn", 258).Data());
  Seed("raw_fuzzer", "long-identifier.raw", RawWriter::WithHeader(259, 0xFFFFFFFFu, "Tarn").Data());
  Seed("raw_fuzzer", "no-terminator.raw", RawWriter::WithHeader(259, 4, "Tarn").Data());
  Seed("raw_fuzzer", "cut.raw", "\x03");
}

void Tables() {
  std::string good;
  // A failed build of the good table clears g_ok but goes on, as the remaining seeds do not all
  // depend on it.
  if (!TextTableWriter().Add(u"Play").Add(u"Options").Add(u"").Build(&good)) g_ok = false;
  Seed("texttable_fuzzer", "strings.bin", good);
  Seed("texttable_fuzzer", "symbols.bin", TextTableWriter::SymbolTableFile(TextTableWriter::BuiltinSymbols()));
  Seed("texttable_fuzzer", "cut.bin", Cut(good, good.size() - 3));
  // The header gives a character width, a character count, an offset width and an offset count.
  // Both counts are 0xFFFFFFFF here with nothing behind them, so a reader that trusted them would
  // multiply and allocate far beyond the file.
  Seed("texttable_fuzzer", "huge.bin", TextTableWriter::Header(2, 0xFFFFFFFFu, 2, 0xFFFFFFFFu));
  Seed("texttable_fuzzer", "odd-widths.bin", TextTableWriter::Header(1, 4, 4, 1) + "abcd\x01\x00\x00\x00");
}

// The more-games panel's input: a 16-bit table length, the table, the more-games params.
std::string PanelInput(const std::string& table, const std::string& params) {
  std::string out;
  // Low byte first: a table of 300 bytes, 0x012C, starts with 0x2C and 0x01. Two bytes hold at
  // most 65535, so a longer table would state a wrong length.
  out += (char)(table.size() & 0xFF);
  out += (char)((table.size() >> 8) & 0xFF);
  return out + table + params;
}

void PanelTables() {
  TextTableWriter writer;
  // Two strings per game, a title with a line break mark and a description, so 18 games give 36
  // strings. The titles run from "Game A" to "Game R".
  for (int k = 1; k <= 18; ++k)
    writer.Add(u"Game " + std::u16string(1, (char16_t)(u'A' + k - 1)) + u"|second line").Add(u"About this game");
  std::string table;
  if (!writer.Build(&table)) g_ok = false;
  std::string params = "[MORE_GAMES]\r\nENABLE_MORE_GAMES = 1\r\n";
  // Steps of three enable games 1, 4, 7, 10, 13 and 16 and leave gaps between them, so enabled and
  // disabled games alternate in the panel's input.
  for (int k = 1; k <= 18; k += 3)
    params += "MORE_GAMES_" + std::to_string(k) + "_ENABLE = 1\r\nMORE_GAMES_" + std::to_string(k) +
              "_URL = https://example.org/" + std::to_string(k) + "\r\n";
  Seed("string_table_fuzzer", "panel.bin", PanelInput(table, params));
  Seed("string_table_fuzzer", "long-address.bin",
       PanelInput(table, "[MORE_GAMES]\r\nMORE_GAMES_1_ENABLE = 1\r\nMORE_GAMES_1_URL = https://" +
                             std::string(600, 'a') + "\r\n"));
  // The length in front is that of the shortened table, so the split between table and params
  // stays right and the damage is confined to the table.
  Seed("string_table_fuzzer", "cut-table.bin", PanelInput(Cut(table, table.size() - 5), params));
  // Three characters of two bytes and two offsets of two bytes make the 10 bytes. The first offset
  // is 0, the second 9, which lies past the three characters. The length is spelled out because
  // the zeros would otherwise end the literal.
  Seed("string_table_fuzzer", "lying-offsets.bin",
       PanelInput(TextTableWriter::Header(2, 3, 2, 2) + std::string("a\0b\0\0\0\0\0\x09\0", 10), params));
  Seed("string_table_fuzzer", "no-params.bin", PanelInput(table, ""));
}

void Textures() {
  // The leading byte of a texture seed names the format: 0 PNG, 1 JPEG, 2 TGA and 3 raw. The
  // pictures are tiny, so that mutated copies stay quick to decode.
  PngFixture png;
  png.width = 4;
  png.height = 2;
  png.colorType = 6;  // RGBA
  png.rows.assign(4 * 2 * 4, 0x80);
  const std::string pngBytes = WritePngBytes(png);
  PngFixture grey;
  grey.width = 3;
  grey.height = 3;
  grey.colorType = 0;
  grey.bitDepth = 1;
  // At one bit per pixel a row of three pixels fits in one byte, so three rows are three bytes;
  // 0xA0 is 1010 0000, which gives the pixels 1, 0, 1.
  grey.rows.assign(3, 0xA0);
  JpegFixture jpeg;
  jpeg.width = 8;
  jpeg.height = 8;
  jpeg.pixels.assign(8 * 8 * 3, 0x40);
  const std::string jpegBytes = WriteJpegBytes(jpeg);
  // The zero byte is built with a count because a literal "\0" counts as an empty C string and
  // would add nothing in front.
  Seed("texture_fuzzer", "rgba.png", std::string(1, '\0') + pngBytes);
  Seed("texture_fuzzer", "grey1.png", std::string(1, '\0') + WritePngBytes(grey));
  Seed("texture_fuzzer", "lying.png", std::string(1, '\0') + WriteLyingPngBytes(4096, 4096));
  Seed("texture_fuzzer", "cut.png", std::string(1, '\0') + Cut(pngBytes, pngBytes.size() / 2));
  Seed("texture_fuzzer", "rgb.jpg", "\x01" + jpegBytes);
  // The size fields say 65000 by 65000 while the coded data is still that of the 8 by 8 picture,
  // so the size must be weighed before memory is taken for it.
  Seed("texture_fuzzer", "huge.jpg", "\x01" + PatchJpegSize(jpegBytes, 65000, 65000));
  Seed("texture_fuzzer", "cut.jpg", "\x01" + Cut(jpegBytes, jpegBytes.size() / 2));
  // Type 2 is uncompressed: 2 by 2 pixels of 24 bits need the 12 bytes that follow.
  Seed("texture_fuzzer", "plain.tga", "\x02" + TgaHeader(2, 2, 2, 24) + std::string(12, '\x7f'));
  // Type 10 is run-length coded. The packet byte 0x83 has its top bit set for a run and 3 in the
  // rest, which means 3 + 1 = 4 copies of the next pixel, the full width of the picture.
  Seed("texture_fuzzer", "rle.tga", "\x02" + TgaHeader(10, 4, 1, 32) + Bytes({0x83, 1, 2, 3, 4}));
  // 0xFF asks for a run of 128 pixels in a picture that holds two, so the decoder has to stop at
  // the end of its buffer.
  Seed("texture_fuzzer", "rle-overrun.tga", "\x02" + TgaHeader(10, 2, 1, 24) + Bytes({0xFF, 1, 2, 3}));
  Seed("texture_fuzzer", "cut.raw", "\x03" + RawTextureBytes(1000));
}

// The smallest valid model: one group, three vertices at (0,0), (1,1) and (2,0), and the indices
// 0, 1, 2. The model seeds below start from it and change one thing, so the group record must keep
// agreeing with the vertices and indices pushed here.
ModelFile Triangle(uint32_t version) {
  ModelFile model;
  model.version = version;
  model.flags = 0x3DF0000u;
  ModelGroup group;
  group.record[2] = 3;  // vertex count
  group.record[4] = 3;  // index count
  group.record[5] = 1;  // primitive count
  group.textureName = "box.png";
  model.groups.push_back(group);
  for (int i = 0; i < 3; ++i) {
    ModelVertex v;
    v.x = (float)i;
    v.y = (float)(i & 1);
    model.vertices.push_back(v);
    model.indices.push_back((uint32_t)i);
  }
  return model;
}

void Models() {
  // The same triangle in four file versions, to reach the reader's branch for each.
  for (uint32_t version : {16u, 8u, 4u, 2u}) {
    Seed("model3dx_fuzzer", "triangle-v" + std::to_string(version) + ".3dx", Write3dxBytes(Triangle(version)));
  }
  ModelFile short16 = Triangle(16);
  short16.indexSize = 1;
  Seed("model3dx_fuzzer", "index16.3dx", Write3dxBytes(short16));
  ModelFile bad = Triangle(16);
  // The model has three vertices, so index 7 points outside while the rest of the file is sound.
  bad.indices[2] = 7;
  Seed("model3dx_fuzzer", "index-outside.3dx", Write3dxBytes(bad));
  ModelFile huge = Triangle(16);
  // The stated count is set apart from the vertices themselves: the file promises 2147483647 of
  // them and holds three.
  huge.vertexCount = 0x7FFFFFFF;
  Seed("model3dx_fuzzer", "huge-count.3dx", Write3dxBytes(huge));
  const std::string good = Write3dxBytes(Triangle(16));
  // The cut falls two bytes into the index data, so the header and the vertices before it are
  // complete and the loss shows only late in the read.
  Seed("model3dx_fuzzer", "cut.3dx", Cut(good, Layout3dx16(Triangle(16)).indicesStart + 2));
  // Larger than the file stream's read-ahead: its vertices and indices go straight through.
  ModelFile strip = Triangle(16);
  // The group record is raised together with the data: 2400 vertices and indices make 800
  // triangles. Three of each come from Triangle, which is why the loop starts at 3.
  strip.groups[0].record[2] = strip.groups[0].record[4] = 2400;
  strip.groups[0].record[5] = 800;
  for (int i = 3; i < 2400; ++i) {
    ModelVertex v;
    v.x = (float)i;
    strip.vertices.push_back(v);
    strip.indices.push_back((uint32_t)i);
  }
  Seed("model3dx_fuzzer", "large.3dx", Write3dxBytes(strip));

  // A quad with four corners, so its face has to be split into triangles; one z is written as
  // -2.5e1, which is -25, to bring in the exponent form.
  const std::string quad =
      "g Box\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 -2.5e1\nvt 0 0 0\nvt 1 0 0\nvt 1 1 0\nvt 0.5 0.25 0\n"
      "vn 0 0 1\nusemtl box.png\nf 1/1 2/2 3/3 4/4\n";
  // The same quad is written under two header lines and in two encodings, 8-bit text and UTF-16
  // with a byte order mark.
  Seed("obj_fuzzer", "quad.obj", ObjBytes(std::string(kObjCinema4dHeader) + "\n" + quad, OBJ_8BIT));
  Seed("obj_fuzzer", "quad16.obj", ObjBytes(std::string(kObjMaxHeader) + "\n" + quad, OBJ_UTF16_BOM));
  // One vertex is defined, so 9 is past the end and -4, which counts back from the last vertex in
  // this format, falls before the beginning.
  Seed("obj_fuzzer", "bad-index.obj", ObjBytes(std::string(kObjCinema4dHeader) + "\nv 0 0 0\nf 1 9 -4\n", OBJ_8BIT));
  Seed("obj_fuzzer", "no-header.obj", "v 0 0 0\nf 1 1 1\n");
}

void Sounds() {
  using namespace wav;
  const std::string good = PcmFile(1, 22050, 16, Ramp16(64));
  Seed("wav_fuzzer", "mono16.wav", good);
  // In 8-bit PCM the samples are unsigned and 0x80 is silence; 40 bytes over two channels are 20
  // frames.
  Seed("wav_fuzzer", "stereo8.wav", PcmFile(2, 11025, 8, std::string(40, '\x80')));
  Seed("wav_fuzzer", "cut.wav", Cut(good, 50));
  // The data chunk states 0x7FFFFFF0 bytes and the file ends after eight samples, so the reader
  // has to go by what is there.
  Seed("wav_fuzzer", "long-data.wav",
       Riff("WAVE", PcmFormatChunk(1, 22050, 16) + ChunkSized("data", 0x7FFFFFF0u, Ramp16(8))));
  // The format chunk states nearly 4 GB. Added to a position in 32 bits, such a size wraps round
  // to a smaller one, which is the case a bounds check has to survive.
  Seed("wav_fuzzer", "big-fmt.wav", Riff("WAVE", ChunkSized("fmt ", 0xFFFFFF00u, FormatFields(1, 1, 8000, 8))));
}

// Variants of one sample table, each from a fresh copy so that the changes do not pile up: another
// version, a character size of zero, a cut end and extra bytes after a complete file.
void Glyphs() {
  const std::string sample = GlyphFileBytes(SampleGlyphTable());
  Seed("glyph_fuzzer", "sample.glyph", sample);
  Seed("glyph_fuzzer", "blank.glyph", GlyphFileBytes(GlyphTableDesc()));
  GlyphTableDesc old = SampleGlyphTable();
  old.wVersion = 1;
  Seed("glyph_fuzzer", "version1.glyph", GlyphFileBytes(old));
  GlyphTableDesc sizeless = SampleGlyphTable();
  sizeless.byCharSize = 0;
  Seed("glyph_fuzzer", "size0.glyph", GlyphFileBytes(sizeless));
  GlyphTableDesc wide = SampleGlyphTable();
  // 3e38 is just below the largest float, about 3.4e38, so doubling it already gives infinity;
  // widths and texture coordinates worked out from such rectangles must cope with that.
  wide.rects[33] = {-1e30f, 0.0f, 3e38f, 1.0f};
  wide.fTextureWidth = 3e38f;
  Seed("glyph_fuzzer", "huge-rects.glyph", GlyphFileBytes(wide));
  Seed("glyph_fuzzer", "cut.glyph", Cut(sample, sample.size() - 5));
  Seed("glyph_fuzzer", "trailing.glyph", sample + "tail");
}

void Charsets() {
  const CharsetDesc two = TwoPageCharset();
  const std::string good = CharsetBytes(two);
  Seed("charset_fuzzer", "two-pages.charset", good);
  CharsetDesc one = two;
  // The texture count is a field of its own and does not follow the number of pages, so both are
  // changed together here. The seed with few textures further down lets them disagree: two pages,
  // one texture.
  one.pages.resize(1);
  one.dwTextureCount = 1;
  Seed("charset_fuzzer", "one-page.charset", CharsetBytes(one));
  CharsetDesc four = two;
  // The pages are taken from the untouched original, not from the vector being grown, whose
  // iterators the insertion may invalidate. Two pages and two more make four.
  four.pages.insert(four.pages.end(), two.pages.begin(), two.pages.end());
  four.dwTextureCount = 4;
  Seed("charset_fuzzer", "four-pages.charset", CharsetBytes(four));
  CharsetDesc fewTextures = two;
  fewTextures.dwTextureCount = 1;
  Seed("charset_fuzzer", "few-textures.charset", CharsetBytes(fewTextures));
  CharsetDesc old = two;
  old.wVersion = 5;
  Seed("charset_fuzzer", "version5.charset", CharsetBytes(old));
  CharsetDesc sizeless = one;
  sizeless.pages[0].byCharSize = 0;
  Seed("charset_fuzzer", "size0.charset", CharsetBytes(sizeless));
  CharsetDesc crowded = one;
  // 300 characters on one page are more than a single byte can count or index, and they are all
  // the same letter, so duplicates are tried as well.
  crowded.pages[0].characters.assign(300, 'A');
  Seed("charset_fuzzer", "300-chars.charset", CharsetBytes(crowded));
  std::string lying = good;
  // Overwriting the four bytes of the page count makes it 0xFFFFFFFF in either byte order; the
  // data of the two real pages stays behind it.
  lying[2] = lying[3] = lying[4] = lying[5] = '\xFF';  // page count
  Seed("charset_fuzzer", "huge-pages.charset", lying);
  Seed("charset_fuzzer", "cut.charset", Cut(good, good.size() - 7));
  Seed("charset_fuzzer", "empty.charset", "");
}

// A TrueType face of our own, a few hundred bytes: four glyphs (a box, a square with a short
// hinting program, a triangle, a composite of the triangle), 'A' to 'C' mapped, a ppem-independent
// head. Small faces keep most mutations cheap; DejaVu Sans brings the real tables.
struct Sfnt {
  std::string bytes;
  // High byte first, as the TrueType format stores its numbers: 0x1234 becomes 0x12, 0x34. Bits
  // above the lower 16 are dropped. The calls return the object, so a table can be written as one
  // chain.
  Sfnt& U16(unsigned v) {
    bytes += (char)((v >> 8) & 0xFF);
    bytes += (char)(v & 0xFF);
    return *this;
  }
  Sfnt& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
  Sfnt& Raw(const std::string& b) {
    bytes += b;
    return *this;
  }
};

// One closed contour through the given points. Both lists must have the same length and at least
// one point, since the first is read to start the bounds. The order is fixed by the format:
// contour count, bounds, last point, program, flags, then the x and the y steps.
std::string SimpleGlyph(const std::vector<int>& xs, const std::vector<int>& ys, const std::string& program) {
  int x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
  for (size_t i = 0; i < xs.size(); ++i) {
    x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
    y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
  }
  Sfnt g;
  // Coordinates are signed 16-bit values in the file; the mask keeps the two's complement, so -200
  // is stored as 0xFF38.
  g.U16(1).U16(x0 & 0xFFFF).U16(y0 & 0xFFFF).U16(x1 & 0xFFFF).U16(y1 & 0xFFFF);
  g.U16((unsigned)xs.size() - 1).U16((unsigned)program.size()).Raw(program);
  for (size_t i = 0; i < xs.size(); ++i) g.bytes += '\x01';  // on curve, 16-bit deltas
  int last = 0;
  // Points are stored as steps from the one before: the x values 0, 300, 600 become 0, 300, 300.
  for (int x : xs) g.U16((x - last) & 0xFFFF), last = x;
  // The y steps start from zero again; without the reset the first one would be measured from the
  // last x.
  last = 0;
  for (int y : ys) g.U16((y - last) & 0xFFFF), last = y;
  // An even length is needed because TinyTrueType stores glyph offsets halved, and an odd one
  // would lose its last bit.
  if (g.bytes.size() % 2) g.bytes += '\0';
  return g.bytes;
}

// Builds the glyphs first, because the offsets, the metrics and the glyph count of the other
// tables follow from them, and puts the directory together last, when the lengths and checksums
// are known.
std::string TinyTrueType() {
  std::vector<std::string> glyphs;
  glyphs.push_back(SimpleGlyph({50, 50, 450, 450}, {0, 700, 700, 0}, ""));
  // PUSHB 0, MDAP: rounds point 0, enough to start the interpreter.
  glyphs.push_back(SimpleGlyph({100, 100, 500, 500}, {0, 500, 500, 0}, std::string("\xB0\x00\x2E", 3)));
  glyphs.push_back(SimpleGlyph({0, 300, 600}, {-200, 750, -200}, ""));
  Sfnt composite;
  // A contour count of -1 marks a composite. The triangle spans 0 to 600 and is moved by 40, hence
  // the bounds 40 to 640; its height is unchanged.
  composite.U16(0xFFFF).U16(40).U16(0xFFFF & -200).U16(640).U16(750);
  composite.U16(0x0003).U16(2).U16(40).U16(0);  // word xy offsets, glyph 2
  glyphs.push_back(composite.bytes);
  const unsigned count = (unsigned)glyphs.size();

  Sfnt glyf, loca, hmtx;
  // One entry more than there are glyphs, so that the end of the last is known too. Offsets are
  // halved: the box takes 34 bytes, so the list begins 0, 17.
  loca.U16(0);
  for (const std::string& g : glyphs) {
    glyf.Raw(g);
    loca.U16((unsigned)glyf.bytes.size() / 2);
  }
  // Advance widths of 500, 550, 600 and 650, with a left bearing of 50, or 0 for the triangle,
  // which starts at x = 0. The largest advance is repeated in the hhea table and has to follow if
  // these change.
  for (unsigned i = 0; i < count; ++i) hmtx.U16(500 + 50 * i).U16(i == 2 ? 0 : 50);

  Sfnt head;
  // Version, revision, an empty checksum adjustment, the magic number the format demands, flags,
  // and 1000 units per EM. That last value lies 4 + 4 + 4 + 4 + 2 = 18 bytes in, where TrueType
  // overwrites it.
  head.U32(0x00010000).U32(0x00010000).U32(0).U32(0x5F0F3CF5).U16(0x000B).U16(1000);
  head.U32(0).U32(0).U32(0).U32(0);
  // The bounds enclose the four glyphs, the shifted triangle giving 640. The last value but one is
  // the offset format, where 0 announces the halved 16-bit offsets written above.
  head.U16(0).U16(0xFFFF & -200).U16(640).U16(750).U16(0).U16(8).U16(2).U16(0).U16(0);
  Sfnt hhea;
  hhea.U32(0x00010000).U16(800).U16(0xFFFF & -200).U16(0).U16(650).U16(0).U16(0).U16(640);
  // The closing number says how many full advance and bearing pairs hmtx holds; it is the glyph
  // count, so no glyph has to share the last advance.
  hhea.U16(1).U16(0).U16(0).U16(0).U16(0).U16(0).U16(0).U16(0).U16(count);
  Sfnt maxp;
  // Limits an interpreter sizes its memory by: at most 4 points and 1 contour in a simple glyph, 3
  // and 1 in a composite, and on the next line a program of 3 bytes, that of the square. A larger
  // glyph needs larger numbers here.
  maxp.U32(0x00010000).U16(count).U16(4).U16(1).U16(3).U16(1).U16(2).U16(0).U16(0).U16(0).U16(0);
  maxp.U16(16).U16(3).U16(1).U16(1);
  // Format 4: 'A'..'C' to glyphs 1..3, and the closing segment.
  Sfnt cmap;
  cmap.U16(0).U16(1).U16(3).U16(1).U32(12);
  // The length of 32 covers seven 16-bit values on this line and nine on the next. Two segments
  // give the doubled count of 4, from which the three search values follow.
  cmap.U16(4).U16(32).U16(0).U16(4).U16(4).U16(1).U16(0);
  // The glyph number is the character plus the segment's delta, modulo 65536. For 'B' that is 0x42
  // + 0xFFC0 = 0x10002, so glyph 2; the closing segment takes 0xFFFF plus 1 to glyph 0.
  cmap.U16(0x43).U16(0xFFFF).U16(0).U16(0x41).U16(0xFFFF).U16(0xFFFF & (1 - 0x41)).U16(1).U16(0).U16(0);
  Sfnt name;
  // No name records, and the string storage would begin right after these six bytes.
  name.U16(0).U16(0).U16(6);
  Sfnt post;
  // Version 3 of this table states that the font carries no glyph names, so nothing follows the
  // fixed fields.
  post.U32(0x00030000).U32(0).U16(0xFFFF & -100).U16(50).U32(0).U32(0).U32(0).U32(0).U32(0);

  // Sorted by tag, as the directory must be.
  const std::vector<std::pair<const char*, std::string>> tables = {
      {"cmap", cmap.bytes}, {"glyf", glyf.bytes}, {"head", head.bytes}, {"hhea", hhea.bytes},
      {"hmtx", hmtx.bytes}, {"loca", loca.bytes}, {"maxp", maxp.bytes}, {"name", name.bytes},
      {"post", post.bytes}};
  const unsigned n = (unsigned)tables.size();
  Sfnt font;
  // The three search values depend on the number of tables. With nine, the largest power of two is
  // 8, so 8 x 16 = 128, its exponent 3, and 9 x 16 - 128 = 16. The constants hold for 8 to 15
  // tables.
  font.U32(0x00010000).U16(n).U16(128).U16(3).U16(n * 16 - 128);
  // The first table lies behind the header of 12 bytes and the nine entries of 16: at 156.
  uint32_t offset = 12 + 16 * n;
  std::string body;
  for (const auto& table : tables) {
    // Tables begin on multiples of four. The checksum and the next offset use the padded copy,
    // while the directory keeps the true length.
    std::string padded = table.second;
    while (padded.size() % 4) padded += '\0';
    // Adds up the table as big-endian 32-bit words and lets the sum wrap. The step through uint8_t
    // matters where char is signed, as a byte of 0x80 or more would otherwise spread its sign over
    // the upper bits.
    uint32_t sum = 0;
    for (size_t i = 0; i < padded.size(); i += 4)
      sum += ((uint32_t)(uint8_t)padded[i] << 24) | ((uint32_t)(uint8_t)padded[i + 1] << 16) |
             ((uint32_t)(uint8_t)padded[i + 2] << 8) | (uint32_t)(uint8_t)padded[i + 3];
    font.Raw(table.first).U32(sum).U32(offset).U32((uint32_t)table.second.size());
    offset += (uint32_t)padded.size();
    body += padded;
  }
  return font.bytes + body;
}

// Big-endian field at a byte offset of a face, overwritten.
std::string Poke32(std::string bytes, size_t at, uint32_t v) {
  // Works on a copy, so the caller's face stays whole for the next seed. Bytes that would fall
  // behind the end are left out, and the length does not change.
  for (int i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = (char)(v >> (24 - 8 * i));
  return bytes;
}

std::string Poke16(std::string bytes, size_t at, unsigned v) {
  // 0x1234 at offset 4 puts 0x12 in byte 4 and 0x34 in byte 5, with the same limit at the end as
  // the wider form.
  for (int i = 0; i < 2 && at + i < bytes.size(); ++i) bytes[at + i] = (char)(v >> (8 - 8 * i));
  return bytes;
}

// A file that cannot be opened gives an empty string, which the caller tells apart by its size.
std::string ReadWhole(const char* path) {
  std::string bytes;
  FILE* file = fopen(path, "rb");
  char buffer[65536];
  size_t n;
  while (file && (n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  if (file) fclose(file);
  return bytes;
}

void TrueType() {
  const std::string tiny = TinyTrueType();
  Seed("ttf_fuzzer", "tiny.ttf", tiny);
  Seed("ttf_fuzzer", "tiny-cut.ttf", Cut(tiny, tiny.size() * 2 / 3));
  // The table count sits at byte 4, after the version. It now says 65535 while nine entries
  // follow, so the directory seems to run through the tables and out of the file.
  Seed("ttf_fuzzer", "tiny-many-tables.ttf", Poke16(tiny, 4, 0xFFFF));
  // An entry holds tag, checksum, offset and length, four bytes each. The glyf table is the second
  // entry, at 12 + 16 = 28, so its offset is at 36 and its length, changed by the next seed, at
  // 40.
  Seed("ttf_fuzzer", "tiny-glyf-far.ttf", Poke32(tiny, 12 + 16 * 1 + 8, 0x7FFFFFF0u));
  Seed("ttf_fuzzer", "tiny-glyf-long.ttf", Poke32(tiny, 12 + 16 * 1 + 12, 0xFFFFFFF0u));
  // The head table is the third in the directory; its units per EM are at byte 18.
  const size_t head = ((size_t)(uint8_t)tiny[12 + 32 + 10] << 8) | (uint8_t)tiny[12 + 32 + 11];
  // Scaling divides by the units per EM, so a zero there is the case to try.
  Seed("ttf_fuzzer", "tiny-no-em.ttf", Poke16(tiny, head + 18, 0));

  // Debian's fonts-dejavu-core, which the build installs.
  const std::string dejavu = ReadWhole("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  // An unreadable or very short font counts as a failure of the whole run, and the function ends
  // here, so the seeds after this point are not written either.
  if (dejavu.size() < 1024) {
    fprintf(stderr, "write_fuzz_seeds: no DejaVuSans.ttf (fonts-dejavu-core)\n");
    g_ok = false;
    return;
  }
  Seed("ttf_fuzzer", "dejavu-sans.ttf", dejavu);
  // The cuts go from the bare 12-byte header, through part of the directory, to a face that has
  // lost its later tables.
  for (size_t keep : {12u, 300u, 4096u, 65536u})
    Seed("ttf_fuzzer", "dejavu-cut-" + std::to_string(keep) + ".ttf", Cut(dejavu, keep));
  Seed("ttf_fuzzer", "dejavu-many-tables.ttf", Poke16(dejavu, 4, 0x7FFF));
  // The first table's offset and length run past the end.
  Seed("ttf_fuzzer", "dejavu-lying-offset.ttf", Poke32(Poke32(dejavu, 12 + 8, 0xFFFFFF00u), 12 + 12, 0x00FFFFFFu));
  Seed("ttf_fuzzer", "zeros.ttf", std::string(4096, '\0'));
  std::string noise(4096, '\0');
  uint32_t state = 12345;
  // A fixed start value gives the same noise on each run, so the corpus does not change. The top
  // byte is used because the low bits of such a generator repeat after a short period.
  for (char& c : noise) c = (char)((state = state * 1103515245u + 12345u) >> 24);
  Seed("ttf_fuzzer", "random.ttf", noise);
  Seed("ttf_fuzzer", "empty.ttf", "");
}

// A definition body as it follows a ".raw" header.
std::string DefinitionBody(const ScreenDefinitionSpec& definition) {
  RawWriter writer = RawWriter::Headless();
  return AppendScreenDefinition(writer, definition).Data();
}

// Two sub-objects that differ in param, flags and link, the first linking to the second. The timer
// and layered menu seeds use this definition too, so a change here alters their bodies as well.
ScreenDefinitionSpec TwoSubObjects() {
  ScreenDefinitionSpec d;
  d.value = 3;
  d.subObjects.resize(2);
  d.subObjects[0].param = 1;
  d.subObjects[0].flags = 0x5;  // visible and found
  d.subObjects[0].key = 77;
  d.subObjects[0].link = 1;
  d.subObjects[0].parallaxX = 0.5f;
  d.subObjects[1].param = 8;
  d.subObjects[1].flags = 0x12;  // to find, fading out
  d.links = {1, 0};
  return d;
}

// The first byte is the display model's group count (mod 8); then the definition, the state
// stream and the progress stream.
void ScreenDefinitions() {
  const std::string two = DefinitionBody(TwoSubObjects());
  // One record per sub-object of the definition, two in the state and two in the progress; the
  // three parts are read from one stream in this order.
  const std::string state = ScreenStateBytes({{0x1, 0.5f}, {0x4, 1.0f}});
  const std::string progress = ScreenProgressBytes({0x5, 0x2});
  Seed("screen_definition_fuzzer", "two.bin", "\x02" + two + state + progress);
  // The same bytes under other group counts: 7 groups for two sub-objects here, and none at all in
  // the next seed.
  Seed("screen_definition_fuzzer", "more-groups.bin", "\x07" + two + state + progress);
  Seed("screen_definition_fuzzer", "no-model.bin", std::string(1, '\0') + two + state + progress);
  Seed("screen_definition_fuzzer", "none.bin",
       "\x01" + DefinitionBody(ScreenDefinitionSpec()) + ScreenStateBytes({}) + ScreenProgressBytes({}));
  // The cut falls 7 bytes into the second record, after a first one that is complete; the next
  // seed loses the links after their first byte.
  Seed("screen_definition_fuzzer", "cut-record.bin", "\x02" + Cut(two, ScreenRecordOffset(1) + 7));
  Seed("screen_definition_fuzzer", "cut-links.bin", "\x02" + Cut(two, ScreenLinksOffset(2) + 1));
  ScreenDefinitionSpec huge = TwoSubObjects();
  huge.count = 0x4A7904A8;  // x 55 wraps to 24 in 32 bits
  Seed("screen_definition_fuzzer", "wrapping-count.bin", "\x02" + DefinitionBody(huge));
  Seed("screen_definition_fuzzer", "other-state.bin", "\x02" + two + ScreenStateBytes({{1, 1.0f}}, 3) + progress);
  Seed("screen_definition_fuzzer", "long-progress.bin", "\x02" + two + state + ScreenProgressBytes({1, 2}, 0x40000000));
}

// The first byte chooses the reader: 0 (mod 3) the timer file, 1 the labels file with
// (byte >> 2) mod 8 model groups, 2 the timer state of (byte >> 2) mod 4 sub-objects.
void TimerAndLabels() {
  TimerFileSpec timer;
  timer.definition = TwoSubObjects();
  timer.x = 900;
  timer.y = 40;
  timer.extra = 1;
  timer.size = 64;
  // The fixture writer makes a file with its header, and the target starts behind it, so the
  // header is taken off.
  const std::string timerBody = TimerFile(timer).substr(RawHeaderSize());
  Seed("labels_timer_fuzzer", "timer.bin", std::string(1, '\0') + timerBody);
  Seed("labels_timer_fuzzer", "timer-cut.bin", std::string(1, '\0') + Cut(timerBody, timerBody.size() - 6));

  LabelsFileSpec labels;
  labels.definition.subObjects.resize(1);
  LabelSpec left;
  left.group = 0;
  left.width = 200;
  left.anchorX = 160;
  left.anchorY = 560;
  left.side = 1;
  // Copied from the left label, so width and anchor are the same and only group and side differ.
  LabelSpec right = left;
  right.group = 3;
  right.side = 3;
  labels.labels = {left, right};
  const std::string labelsBody = LabelsFile(labels).substr(RawHeaderSize());
  // 0x10 is 16: 16 mod 3 = 1 picks the labels reader and 16 >> 2 = 4 the groups, just enough for
  // the right label's group 3.
  Seed("labels_timer_fuzzer", "labels.bin", "\x10" + labelsBody);  // four groups
  Seed("labels_timer_fuzzer", "labels-cut.bin", "\x10" + Cut(labelsBody, labelsBody.size() - 3));
  LabelsFileSpec none;
  Seed("labels_timer_fuzzer", "labels-none.bin", "\x01" + LabelsFile(none).substr(RawHeaderSize()));
  labels.count = 0x0BA2E8BB;  // x 22 wraps in 32 bits
  // 0x19 is 25, which again picks the labels, this time with 25 >> 2 = 6 groups. The two labels
  // stay in the file behind the false count.
  Seed("labels_timer_fuzzer", "labels-wrapping-count.bin", "\x19" + LabelsFile(labels).substr(RawHeaderSize()));

  // 5 mod 3 = 2 picks the timer state and 5 >> 2 = 1 gives the one sub-object the record was
  // written for. The next seed's 2 >> 2 = 0 leaves no sub-object for the same bytes.
  Seed("labels_timer_fuzzer", "timer-state.bin", "\x05" + TimerStateBytes({{1, 0.5f}}, 0.5f, 2, 300));
  Seed("labels_timer_fuzzer", "timer-state-other-count.bin", "\x02" + TimerStateBytes({{1, 0.5f}}, 0.5f, 2, 300));
  const std::string state = TimerStateBytes({{1, 0.5f}}, 0.5f, 0, 30);
  Seed("labels_timer_fuzzer", "timer-state-cut.bin", "\x05" + Cut(state, state.size() - 2));
}

// The options byte, the commands' seed, then the text as UTF-16LE.
std::string PopupInput(uint8_t options, uint8_t commands, const std::u16string& text) {
  // The list makes a string of exactly two characters, so options of 0 are kept as a byte.
  std::string bytes = {(char)options, (char)commands};
  for (char16_t unit : text) {
    // Low byte first, the order in which the popup target puts its units together.
    bytes += (char)(unit & 0xFF);
    bytes += (char)(unit >> 8);
  }
  return bytes;
}

void PopupTexts() {
  Seed("popup_text_fuzzer", "one-page.bin", PopupInput(0, 1, u"A text on one page"));
  // Options 4 sets the bit for a sliding first page; '#' parts the pages and '|' the lines.
  Seed("popup_text_fuzzer", "pages.bin", PopupInput(4, 7, u"One#Two|lines#Three"));
  Seed("popup_text_fuzzer", "speakers.bin", PopupInput(4, 3, u"\\L=1\\Left#\\L=2\\Right#\\L=3\\Dialog#Nobody"));
  // Speaker tags in odd places: number 0, number 99 where there are three speakers, and one whose
  // closing backslash never comes.
  Seed("popup_text_fuzzer", "tags.bin", PopupInput(4, 9, u"\\S=voice.wav\\L=2\\Hi#\\L=0\\x#\\L=99\\y#\\L=2open"));
  // Options 2 sends the text through the formatter, which is given two numbers, 12 and -7. The
  // text asks for more than that, in forms such as %s and %n, and ends on a lone percent sign.
  Seed("popup_text_fuzzer", "format.bin", PopupInput(2, 5, u"%d of %d, %03d%% %s %n %x %"));
  // Options 3 adds the charset font to the formatter. With two arguments, $3 has no value and the
  // last $ no number.
  Seed("popup_text_fuzzer", "markers.bin", PopupInput(3, 5, u"A$1 B$2 C$3 $"));
  // Options 6 combine formatter and sliding page. 5000 letters without a space or break test the
  // cut to the page buffer, and 300 percent signs the expansion after it.
  Seed("popup_text_fuzzer", "long.bin", PopupInput(6, 2, std::u16string(5000, u'w') + u"#" + std::u16string(300, u'%')));
}

// The body after the header; the first byte names the page whose texts are read, the second
// an item whose text is read besides.
void MenuDialog() {
  // Both leading bytes are made with a count, so page 0 is kept as a byte. The item is 5 unless
  // the caller names another.
  auto page = [](int id, int item = 5) { return std::string(1, (char)id) + std::string(1, (char)item); };
  MenuDialogFileSpec plain;
  Seed("menu_dialog_fuzzer", "main.bin", page(0) + MenuDialogBody(plain));
  MenuDialogFileSpec sound;
  sound.scale = 24.0f;
  sound.clickSound = 1;
  sound.stringIds = {0, 1, 2};
  Seed("menu_dialog_fuzzer", "click-sound.bin", page(14) + MenuDialogBody(sound));
  Seed("menu_dialog_fuzzer", "profiles.bin", page(6) + MenuDialogBody(sound));
  // Ids before, within and past the strings table.
  MenuDialogFileSpec odd;
  odd.clickSound = 0xFFFE;
  // The extremes of int stand among ordinary ids. The smallest is written as a difference because
  // 2147483648 by itself does not fit an int.
  odd.stringIds = {-1, 2, 3, 0x7FFFFFFF, -2147483647 - 1, 1};
  // Fills up with the id 2: six ids given and 95 added make 101.
  odd.stringIds.resize(101, 2);
  Seed("menu_dialog_fuzzer", "odd-ids.bin", page(16, 3) + MenuDialogBody(odd));
  const std::string body = MenuDialogBody(plain);
  Seed("menu_dialog_fuzzer", "cut-ids.bin", page(2) + Cut(body, body.size() - 1));
  Seed("menu_dialog_fuzzer", "cut-sound.bin", page(2) + Cut(body, 5));
}

// options.sav: the newer and older forms, clamped values, damaged marks and password blocks.
// The blocks are protected with the fuzz runs' own key, so the targets can unprotect them.
void Options() {
  // Must come before the first options file is made, because the protected blocks depend on the
  // key; the options target makes the same call before it reads.
  UseFuzzUserFolder();
  OptionsFileSpec want;
  want.login = u"ada1815abcde";
  Seed("options_fuzzer", "good.sav", OptionsFileBytes(want));
  OptionsFileSpec none;
  none.password.clear();
  Seed("options_fuzzer", "no-password.sav", OptionsFileBytes(none));
  OptionsFileSpec older;
  older.form = OptionsFileSpec::PasswordForm::kOlder;
  Seed("options_fuzzer", "older.sav", OptionsFileBytes(older));
  OptionsFileSpec odd;
  // Outside what the target accepts after reading: languages end at 12, slots at 2 and volumes run
  // from 0 to 1. The reader has to bring such values into range and not merely pass them on.
  odd.language = 99;
  odd.saveSlot = 7;
  odd.musicVolume = -1.0f;
  odd.soundVolume = 3.0f;
  Seed("options_fuzzer", "clamped.sav", OptionsFileBytes(odd));
  const std::string good = OptionsFileBytes(want);
  Seed("options_fuzzer", "cut-block.sav", Cut(good, good.size() - 5));
  Seed("options_fuzzer", "cut-name.sav", Cut(good, 100));
  std::string badMark = good;
  badMark[83] = 1;
  Seed("options_fuzzer", "bad-name-mark.sav", badMark);
  OptionsFileSpec huge;
  huge.form = OptionsFileSpec::PasswordForm::kBlock;
  // The length field claims 4294967280 bytes for the block, close enough to the 32-bit limit that
  // adding a small header size to it would wrap.
  huge.blockLength = 0xFFFFFFF0ll;
  Seed("options_fuzzer", "huge-block.sav", OptionsFileBytes(huge));
  OptionsFileSpec longer;
  longer.form = OptionsFileSpec::PasswordForm::kBlock;
  // Fifteen units, 30 bytes and no closing zero, against the 12 units a web password may have. The
  // block itself is properly protected, so the length is tested after unprotecting.
  const std::u16string fifteen = u"fifteen units!!";
  longer.block = ProtectedBlock(std::string(reinterpret_cast<const char*>(fifteen.data()), fifteen.size() * 2));
  Seed("options_fuzzer", "long-password.sav", OptionsFileBytes(longer));
}

// The first byte is the display model's group count (mod 8); then the menu's body as it
// follows the ".raw" header.
void LayeredMenus() {
  LayeredMenuFileSpec menu;
  menu.definition = TwoSubObjects();
  // Bits 0 and 1 of the group become the two flags, so 0, 1, 2 and 7 give the four combinations of
  // them. Group 7 does not exist in a model of at most 7 groups, the most the first byte can ask
  // for.
  for (uint32_t group : {0u, 1u, 2u, 7u}) {
    MenuLayerSpec layer;
    layer.group = group;
    layer.flagA = group & 1;
    layer.flagB = (group >> 1) & 1;
    layer.scale = 0.1f * (float)group;
    layer.factorX = 20.0f;
    layer.factorY = -10.0f;
    menu.layers.push_back(layer);
  }
  menu.offsetX = 4.0f;
  menu.offsetY = -2.0f;
  menu.value = 1;
  const std::string body = LayeredMenuBody(menu);
  Seed("layered_menu_fuzzer", "four-layers.bin", "\x03" + body);
  Seed("layered_menu_fuzzer", "more-groups.bin", "\x07" + body);
  Seed("layered_menu_fuzzer", "no-model.bin", std::string(1, '\0') + body);
  // Stops six bytes into the offsets, behind four complete layers.
  Seed("layered_menu_fuzzer", "cut-in-offsets.bin", "\x03" + Cut(body, LayeredMenuOffsetsStart(menu) + 6));
  Seed("layered_menu_fuzzer", "no-layers.bin", "\x01" + LayeredMenuBody(LayeredMenuFileSpec()));
  // The stated count changes while the four layers stay. The last seed says 5, so its reader takes
  // the offsets for a layer and runs out of bytes.
  LayeredMenuFileSpec counted = menu;
  counted.count = 0x7FFFFFFF;
  Seed("layered_menu_fuzzer", "huge-count.bin", "\x03" + LayeredMenuBody(counted));
  counted.count = 0x0CCCCCCD;  // x 20 wraps to 4 in 32 bits
  Seed("layered_menu_fuzzer", "wrapping-count.bin", "\x03" + LayeredMenuBody(counted));
  counted.count = 5;
  Seed("layered_menu_fuzzer", "one-layer-more.bin", "\x03" + LayeredMenuBody(counted));
}

// Byte 0 the request, byte 1 the finished games, then the replies the score service gives.
void ScoreReplies() {
  const std::string replies[] = {"1", "2", "-1", "-2", "-3", "1\n", "", "<html>"};
  int n = 0;
  // Two requests, two sets of games and eight replies make 32 seeds, numbered on through the
  // loops. 0x29 has bits 0, 3 and 5 set, so three games are finished and an accepted score has
  // another to follow; with 0x01 it is the last.
  for (char request : {'\1', '\2'})
    for (char games : {'\x01', '\x29'})
      for (const std::string& reply : replies)
        Seed("score_reply_fuzzer", "reply-" + std::to_string(n++) + ".bin", std::string{request, games} + reply);
}

// Byte 0 the read (bit 0 full, bit 1 forced), then a profile body.
void Profiles() {
  const ProfileFileSpec want;
  const std::string good = ProfileBody(want);
  Seed("profile_fuzzer", "full.bin", "\x01" + good);
  Seed("profile_fuzzer", "record-only.bin", "\x00" + good);
  ProfileFileSpec none = want;
  // -1 stands for no level and is within what the target accepts, so this is an ordinary case and
  // not a damaged one.
  none.fields.nCurrentLevel = -1;
  Seed("profile_fuzzer", "no-level.bin", "\x03" + ProfileBody(none));
  ProfileFileSpec unused = want;
  unused.record.m_bInUse = 0;
  Seed("profile_fuzzer", "not-in-use.bin", "\x01" + ProfileBody(unused));
  ProfileFileSpec lying = want;
  // Only the count lies; the records behind it are those of the good profile.
  lying.counts.nLevelCount = 0x7FFFFFFF;
  Seed("profile_fuzzer", "huge-level-count.bin", "\x01" + ProfileBody(lying));
  ProfileFileSpec outside = want;
  outside.fields.nSelectedParam = 9;
  Seed("profile_fuzzer", "param-outside.bin", "\x01" + ProfileBody(outside));
  // Two places to run out of bytes: early, inside the record, and four bytes before the end, when
  // nearly everything has been read. In both cases the target expects record and world unchanged.
  Seed("profile_fuzzer", "cut-in-record.bin", "\x01" + Cut(good, 40));
  Seed("profile_fuzzer", "cut-in-blocks.bin", "\x01" + Cut(good, good.size() - 4));
}

// The first byte chooses: 0 (mod 3) a level file after its header, 1 the sample level's state
// stream, 2 its progress stream.
void Levels() {
  const LevelFileSpec sample = SampleLevelFile();
  const std::string head = LevelHeadBytes(sample);
  Seed("level_fuzzer", "level.bin", std::string(1, '\0') + head);
  // Bytes beyond the head, as a level has when its kind adds a part of its own; reading the head
  // must leave them alone.
  Seed("level_fuzzer", "level-with-tail.bin", std::string(1, '\0') + head + std::string(40, '\x5A'));
  // The first param is complete and the second ends after 310 bytes.
  Seed("level_fuzzer", "level-cut-param.bin", std::string(1, '\0') + Cut(head, LevelParamOffset(sample, 1) + 310));
  LevelFileSpec none = sample;
  none.params.clear();
  none.exits.clear();
  Seed("level_fuzzer", "level-no-params.bin", std::string(1, '\0') + LevelHeadBytes(none));
  LevelFileSpec exits = sample;
  exits.exitCount = 0x20000001;  // x 8 wraps in 32 bits
  Seed("level_fuzzer", "level-many-exits.bin", std::string(1, '\0') + LevelHeadBytes(exits));
  LevelFileSpec list = sample;
  // The list says it has 255 entries while its contents stay those of the sample.
  list.params[0].enter[kEnterHide].count = 255;
  Seed("level_fuzzer", "level-long-list.bin", std::string(1, '\0') + LevelHeadBytes(list));

  LevelStateSpec state;
  state.screen = {{0x3, 1.0f}, {0x5, 0.0f}, {0x0, 0.5f}, {0x13, 0.25f}};
  state.currentParam = 1;
  state.queue = {4, 2, 9};
  // Two params, matching the two the sample state is written for; the seed with more params raises
  // this to three and keeps the rest.
  state.params.resize(2);
  state.params[0][2] = {8, 1, 0, 0};
  Seed("level_fuzzer", "state.bin", "\x01" + LevelStateBytes(state));
  LevelStateSpec wrapping = state;
  wrapping.queueCount = 0x40000001;  // x 4 wraps in 32 bits
  Seed("level_fuzzer", "state-long-queue.bin", "\x01" + LevelStateBytes(wrapping));
  LevelStateSpec more = state;
  more.params.resize(3);
  Seed("level_fuzzer", "state-more-params.bin", "\x01" + LevelStateBytes(more));

  LevelProgressSpec progress;
  progress.snapshot = {0x3, 0x5, 0x0, 0x2};
  progress.ambient[0] = {12.0f, 40.0f, 0};
  progress.ambient[1] = {0.0f, 10.0f, 1};
  progress.currentStar = 1;
  progress.stars = {{100, 200, 0, 0x3, 1.0f}, {500, 300, 0, 0xA, 0.5f}};
  Seed("level_fuzzer", "progress.bin", "\x02" + LevelProgressBytes(progress));
  LevelProgressSpec far = progress;
  // Two stars exist, so 7 points past them. The next seed keeps a valid star and states 65535 of
  // them instead.
  far.currentStar = 7;
  Seed("level_fuzzer", "progress-far-star.bin", "\x02" + LevelProgressBytes(far));
  LevelProgressSpec many = progress;
  many.starCount = 0xFFFF;
  Seed("level_fuzzer", "progress-many-stars.bin", "\x02" + LevelProgressBytes(many));
}

// The first byte chooses: 0 (mod 3) a scene file after its header, 1 the sample scene's state
// stream, 2 its progress stream.
void Scenes() {
  const SceneFileSpec sample = SampleSceneFile();
  Seed("scene_fuzzer", "scene.bin", std::string(1, '\0') + SceneBodyBytes(sample));
  SceneFileSpec question = sample;
  // 7 is the highest first search state the scene target lets through.
  question.tails[0].firstSearchState = 7;
  question.tails[0].answerLayout = 0;
  Seed("scene_fuzzer", "scene-question.bin", std::string(1, '\0') + SceneBodyBytes(question));
  SceneFileSpec shuffled = sample;
  shuffled.tails[0].states[1].shuffle = 1;
  shuffled.tails[0].shuffleCount = 1;
  shuffled.tails[0].states[1].objects = {2, 0, 1};
  shuffled.introSway = 1;
  Seed("scene_fuzzer", "scene-shuffled.bin", std::string(1, '\0') + SceneBodyBytes(shuffled));
  SceneFileSpec masks = sample;
  masks.masks[0].wordCount = 0x40000001;  // x 4 wraps in 32 bits
  Seed("scene_fuzzer", "scene-long-mask.bin", std::string(1, '\0') + SceneBodyBytes(masks));
  SceneFileSpec linked = sample;
  linked.tails[0].linked[0].entries = {0x00010009};
  Seed("scene_fuzzer", "scene-far-link.bin", std::string(1, '\0') + SceneBodyBytes(linked));
  SceneFileSpec looping = sample;
  looping.tails[0].firstSearchState = 0;
  // State 0 leads to 3 and 3 back to 0, so code that follows the states to their end would not
  // finish without a limit.
  looping.tails[0].states[0].nextState = 3;
  looping.tails[0].states[3].nextState = 0;
  Seed("scene_fuzzer", "scene-looping-states.bin", std::string(1, '\0') + SceneBodyBytes(looping));

  // Taken from the sample, so the per-object lists below keep their right length when the sample
  // changes.
  const size_t n = sample.level.definition.subObjects.size();
  LevelStateSpec level;
  for (size_t i = 0; i < n; ++i) level.screen.push_back({0x3, 1.0f});
  level.levelState = 1;
  level.params.resize(1);
  SceneStateTailSpec own;
  own.params.resize(1);
  own.effectDone.assign(n, 0);
  own.dependantCounters.assign(n, 1);
  own.pendingTrigger = 5;
  Seed("scene_fuzzer", "state.bin", "\x01" + LevelStateBytes(level) + SceneStateTailBytes(own));
  SceneStateTailSpec more = own;
  more.paramCount = 2;
  Seed("scene_fuzzer", "state-more-params.bin", "\x01" + LevelStateBytes(level) + SceneStateTailBytes(more));
  SceneStateTailSpec far = own;
  // Far beyond the sub-objects of the sample. If the reader took it, the range check on the
  // trigger in the scene target would fail.
  far.pendingTrigger = 0x7FFFFFFF;
  Seed("scene_fuzzer", "state-far-trigger.bin", "\x01" + LevelStateBytes(level) + SceneStateTailBytes(far));

  LevelProgressSpec progress;
  progress.snapshot.assign(n, 0x3);
  Seed("scene_fuzzer", "progress.bin", "\x02" + LevelProgressBytes(progress));
}

// The first byte chooses: 0 (mod 4) an action tooltip's file, 1 an items tooltip's, 2 and 3
// the state streams of the sample action and items tooltips.
void Tooltips() {
  const TooltipFileSpec action = SampleActionTooltip(), items = SampleItemsTooltip();
  Seed("tooltip_fuzzer", "action.bin", std::string(1, '\0') + TooltipBodyBytes(action));
  Seed("tooltip_fuzzer", "items.bin", "\x01" + TooltipBodyBytes(items));
  TooltipFileSpec none = action;
  none.zones[0].zoneObject = 0xFFFF;
  // Copied after the change, so both zones carry 0xFFFF.
  none.zones.push_back(none.zones[0]);
  Seed("tooltip_fuzzer", "action-no-object.bin", std::string(1, '\0') + TooltipBodyBytes(none));
  TooltipFileSpec zones = items;
  zones.zoneCount = 0x2AAAAAAB;  // x 6 wraps in 32 bits
  Seed("tooltip_fuzzer", "items-many-zones.bin", "\x01" + TooltipBodyBytes(zones));
  TooltipFileSpec events = items;
  events.events[0].zones = {0, 1, 7};
  Seed("tooltip_fuzzer", "items-far-event-zone.bin", "\x01" + TooltipBodyBytes(events));
  TooltipStateSpec state;
  state.screen.assign(4, {0x1, 1.0f});
  state.queue = {3, 4};
  state.state = 2;
  state.fade = 0.5f;
  state.completionText = 9;
  Seed("tooltip_fuzzer", "action-state.bin", "\x02" + TooltipStateBytes(state));
  TooltipStateSpec held = state;
  held.items = true;
  held.heldItem = 2;
  held.uses = {1, 0};
  held.armed = {1};
  Seed("tooltip_fuzzer", "items-state.bin", "\x03" + TooltipStateBytes(held));
  // The held state is used again with a count whose product with 4 wraps to 4 in 32 bits, while
  // two entries are really there.
  held.queueCount = 0x40000001;
  Seed("tooltip_fuzzer", "items-state-long-queue.bin", "\x03" + TooltipStateBytes(held));
}

// The first byte chooses: 0 (mod 3) a jigsaw level file after its header, 1 the tails after the
// head of a level of two params, 2 the progress of the sample level.
void Jigsaw() {
  const std::vector<JigsawTailSpec> tails = JigsawSampleTails();
  const std::string body = JigsawLevelBody(tails);
  Seed("jigsaw_fuzzer", "file.bin", std::string(1, '\0') + body);
  Seed("jigsaw_fuzzer", "file-cut.bin", std::string(1, '\0') + Cut(body, body.size() - 300));
  // A copy that is set back to the sample before each case, so one seed's odd values do not reach
  // the next.
  std::vector<JigsawTailSpec> odd = tails;
  odd[0].rows = 0;
  Seed("jigsaw_fuzzer", "file-no-rows.bin", std::string(1, '\0') + JigsawLevelBody(odd));
  odd = tails;
  odd[0].front = std::string(260, 'f');
  odd[0].back = std::string(260, 'b');
  // 255 by 255 is the largest board two bytes can state, 65025 cells; with it go two names of 260
  // characters.
  odd[1].columns = odd[1].rows = 255;
  Seed("jigsaw_fuzzer", "file-long-names-big-board.bin", std::string(1, '\0') + JigsawLevelBody(odd));
  const std::string groups = JigsawTailBytes(2, 1, tails);
  Seed("jigsaw_fuzzer", "tails.bin", "\x01" + groups);
  odd = tails;
  odd[0].flags = 0x08;
  odd[1].flags = 0x01;
  odd[1].hole = 3;
  odd[1].scrambleMoves = 0;
  Seed("jigsaw_fuzzer", "tails-unplayable.bin", "\x01" + JigsawTailBytes(-1, 7, odd));

  LevelProgressSpec level;
  level.snapshot = {0x1, 0x1, 0x1};
  // Six pieces in their places, then one kind of change on each of several: two exchanged, one
  // turned twice, one flipped and one with marks.
  std::vector<JigsawPieceSpec> pieces = JigsawPiecesAtHome(6);
  std::swap(pieces[0], pieces[4]);
  pieces[1].turns = 2;
  pieces[2].flipped = 1;
  pieces[3].marks = 0x0F;
  // The length is given because the literal holds zeros and would end after its first byte.
  const std::string bar = std::string("\x01\x00\x00\x01\x01\x00\x00\x01\x01\x00\x00\x01\x00\x01", 14);
  RawWriter charges = RawWriter::Headless();
  charges.F32(120.0f).F32(0.0f);
  const std::string progress = LevelProgressBytes(level);
  Seed("jigsaw_fuzzer", "progress.bin",
       "\x02" + progress + JigsawBoardProgressBytes(pieces, 0, 3) + bar + charges.Data());
  std::vector<JigsawPieceSpec> twice = pieces;
  // Piece 0 now appears twice and the piece that was here not at all, so the board is no longer a
  // permutation.
  twice[5].piece = 0;
  Seed("jigsaw_fuzzer", "progress-piece-twice.bin",
       "\x02" + progress + JigsawBoardProgressBytes(twice, 1, 0xFFFF) + bar + charges.Data());
  std::vector<JigsawPieceSpec> turned = pieces;
  // Four quarter turns would be a full circle, so the turns that differ are 0 to 3 and this is the
  // first value beyond them.
  turned[1].turns = 4;
  Seed("jigsaw_fuzzer", "progress-four-turns.bin",
       "\x02" + progress + JigsawBoardProgressBytes(turned, 1, 6) + bar + charges.Data());
}

// The first byte chooses: 0 (mod 4) the hint's profile block, 1 the toolbar's, 2 the hint's
// file and 3 the stars' file after their header.
void HeadUpDisplay() {
  Seed("hud_fuzzer", "hint.bin", std::string(1, '\0') + HintProfileBytes(1, 120.0f, 4));
  Seed("hud_fuzzer", "hint-unset.bin", std::string(1, '\0') + HintProfileBytes(0, 0.0f, 0xFFFF));
  ToolbarProfileSpec toolbar;
  toolbar.maxVisible = 3;
  toolbar.centred = 1;
  ToolbarItemSpec item;
  item.key = 4;
  item.level = 2;
  item.picture = 1;
  item.count = 2;
  item.pictureWidth = 80;
  item.state = 2;
  item.phase = 0.5f;
  ToolbarItemSpec other = item;
  other.key = 7;
  other.count = 1;
  other.state = 4;
  // The first item is entered twice, so the same key 4 occurs at both ends of the bar.
  toolbar.items = {item, other, item};
  Seed("hud_fuzzer", "toolbar.bin", "\x01" + ToolbarProfileBytes(toolbar));
  ToolbarProfileSpec pictures = toolbar;
  pictures.heightMode = 1;
  Seed("hud_fuzzer", "toolbar-pictures.bin", "\x01" + ToolbarProfileBytes(pictures));
  ToolbarProfileSpec many = toolbar;
  many.count = 0x05D1745E;  // x 44 wraps in 32 bits
  Seed("hud_fuzzer", "toolbar-many.bin", "\x01" + ToolbarProfileBytes(many));
  const size_t header = RawHeaderSize();
  Seed("hud_fuzzer", "hint-file.bin", "\x02" + HudSoundFile(0x00010003).substr(header));
  Seed("hud_fuzzer", "stars-file.bin", "\x03" + HudSoundFile(0xFFFF).substr(header));
  // Two bytes after the header and no more, so the first field is already incomplete.
  Seed("hud_fuzzer", "stars-file-cut.bin", "\x03" + HudSoundFile(2).substr(header, 2));
}

void Sliding() {
  const SlidingParamSpec sample = SampleSlidingParam();
  const std::string one = MiniGameLevelBody(SlidingTailBytes(0, 1, {sample}));
  Seed("sliding_fuzzer", "one.bin", std::string(1, '\0') + one);
  SlidingParamSpec other = sample;
  // The new shape must be in place before the loop, which puts it into every layout as shapes[2];
  // a shape absent from one layout would make the layouts disagree about the blocks.
  other.shapes.push_back({{{0, 0}, {0, 1}}, 3});
  for (auto& layout : other.layouts) PlaceSlidingBlock(layout, 3, other.shapes[2], 2, 5, 2, 0, 6);
  other.shapeFiller = 0xAB;
  other.exits[1] = 4;
  // The 2 is the number of params in the level's head and has to agree with the two specs in the
  // tail.
  Seed("sliding_fuzzer", "two.bin", std::string(1, '\0') + MiniGameLevelBody(SlidingTailBytes(1, 0, {sample, other}), 2));
  Seed("sliding_fuzzer", "cut.bin", std::string(1, '\0') + Cut(one, one.size() - 40));
  SlidingProgressSpec progress;
  progress.cells = sample.layouts[0];
  // The common level progress comes first and the game's own part after it, the order in which the
  // stream is read.
  const std::string record = LevelProgressBytes(LevelProgressSpec()) + SlidingProgressBytes(progress);
  Seed("sliding_fuzzer", "progress.bin", "\x01" + record);
  progress.cells = sample.layouts[1];
  progress.solutionLayout = 1;
  progress.won = 1;
  progress.solveLeft = 30.0f;
  Seed("sliding_fuzzer", "progress-solution.bin", "\x01" + LevelProgressBytes(LevelProgressSpec()) + SlidingProgressBytes(progress));
  Seed("sliding_fuzzer", "progress-cut.bin", "\x01" + Cut(record, record.size() - 9));
}

void Shoot() {
  const ShootLevelSpec positions = SampleShootLevel();
  const ShootParamSpec sample = SampleShootParam();
  const std::string one = MiniGameLevelBody(ShootTailBytes(positions, {sample}));
  Seed("shoot_fuzzer", "one.bin", std::string(1, '\0') + one);
  ShootParamSpec grid = sample;
  grid.gridMode = 1;
  grid.gridColumns = 2;
  grid.gridRows = 2;
  grid.gridOffsetY = 12.0f;
  // A second kind is needed because the position list names kinds 1 and 0. It is a copy of the
  // first, without a tutorial text and with no time to appear.
  grid.kinds.push_back(sample.kinds[0]);
  grid.kinds[1].tutorialText = -1;
  grid.kinds[1].appearSeconds = 0.0f;
  grid.positionKinds = {1, 0};
  grid.loseThreshold = 0;
  ShootLevelSpec enabled = positions;
  enabled.positions[1].enabled = 1;
  Seed("shoot_fuzzer", "grid.bin", std::string(1, '\0') + MiniGameLevelBody(ShootTailBytes(enabled, {sample, grid}), 2));
  Seed("shoot_fuzzer", "cut.bin", std::string(1, '\0') + Cut(one, one.size() - 12));
  ShootProgressSpec progress;
  progress.slots = {{0, 0.5f, 3, 1}, {255, 0.0f, 0, 0}};
  progress.score = 20;
  const std::string record = LevelProgressBytes(LevelProgressSpec()) + ShootProgressBytes(progress);
  Seed("shoot_fuzzer", "progress.bin", "\x01" + record);
  // The empty second slot is filled and the game marked as won; the slots are otherwise those of
  // the first progress seed.
  progress.slots[1] = {1, 0.25f, 2, 3};
  progress.won = 1;
  Seed("shoot_fuzzer", "progress-won.bin", "\x01" + LevelProgressBytes(LevelProgressSpec()) + ShootProgressBytes(progress));
  Seed("shoot_fuzzer", "progress-cut.bin", "\x01" + Cut(record, record.size() - 5));
}

void Match3() {
  Match3TailSpec exchange;
  Match3TailSpec drag;
  drag.columns = 3;
  drag.rows = 4;
  drag.tileColumns = 4;
  drag.kindCount = 3;
  drag.firstKind = 1;
  drag.moveFlags = 1;
  drag.fillName = true;
  const std::string tails = Match3TailBytes(Match3HeadSpec(), {exchange, drag});
  // Four rows of three match the 3 by 4 board of the second param, and the letters b to d are its
  // three kinds, counted from 1. No three alike stand in a line.
  Match3BoardSpec board = Match3BoardFromRows({"bcd", "cdb", "bcd", "cbc"}, 0);
  board.animation = 2;
  // Cells are counted along the rows, so 4 and 5 are neighbours in the second row: 1 x 3 + 1 and 1
  // x 3 + 2.
  board.movingA = 4;
  board.movingB = 5;
  const std::string cells = Match3BoardBytes(board);
  Seed("match3_fuzzer", "two-params.bin", "\x01" + tails + cells);
  Match3ProgressSpec progress;
  progress.board = board;
  progress.selection = 7;
  Seed("match3_fuzzer", "with-progress.bin", "\x01" + tails + Match3ProgressBytes(progress));
  Seed("match3_fuzzer", "one-param.bin",
       "\x00" + Match3TailBytes(Match3HeadSpec(), {exchange}) +
           Match3BoardBytes(Match3BoardFromRows({"abcd", "cdab", "abcd", "bcda"})));
  Seed("match3_fuzzer", "cut-in-name.bin", "\x01" + Cut(tails, 16 + 317 + 100));
  Seed("match3_fuzzer", "cut-in-cells.bin", "\x01" + tails + Cut(cells, 40));
  Match3TailSpec none = exchange;
  none.kindCount = 0;
  Seed("match3_fuzzer", "no-kind.bin", "\x00" + Match3TailBytes(Match3HeadSpec(), {none}));
  board.cells[3].kind = 9;
  // The kinds of this param are 1 to 3, so 9 must be refused or kept from indexing anything by
  // kind.
  Seed("match3_fuzzer", "kind-past-the-last.bin", "\x01" + tails + Match3BoardBytes(board));
}

// The first byte chooses the reader: 0 the construction body, 1 the credits text, 2 the legal
// lines.
void WorldTexts() {
  const std::string construct = RawWriter::Headless().U32(7).U32(2).U32(0x4001).U32(0x4005).U32(1).U32(0x2002).U8(1).U8(0).Data();
  Seed("world_texts_fuzzer", "construct.bin", std::string(1, '\0') + construct);
  Seed("world_texts_fuzzer", "construct-cut.bin", std::string(1, '\0') + Cut(construct, construct.size() - 1));
  // The second number is the count of the list that follows it, 2 in the good body; here it is
  // 0xFFFFFFFF and the data ends there.
  Seed("world_texts_fuzzer", "construct-huge.bin", std::string(1, '\0') + RawWriter::Headless().U32(1).U32(0xFFFFFFFFu).Data());
  TextTableWriter credits;
  credits.Add(u"Credits").Add(u"A|game");
  std::string bytes;
  if (credits.Build(&bytes)) Seed("world_texts_fuzzer", "credits.bin", std::string(1, '\1') + bytes);
  // A header alone: it announces 4097 characters, none of which follow, and no offsets.
  Seed("world_texts_fuzzer", "credits-big.bin", std::string(1, '\1') + TextTableWriter::Header(2, 4097, 2, 0));
  TextTableWriter legals;
  legals.Add(u"@https://example.org/").Add(u"Legal|line");
  if (legals.Build(&bytes)) Seed("world_texts_fuzzer", "legals.bin", std::string(1, '\2') + bytes);
  // Two characters and one offset. The offset is 9, past both of them, so a reader that did not
  // check it would look for the text outside the table.
  Seed("world_texts_fuzzer", "legals-offset.bin",
       std::string(1, '\2') + TextTableWriter::Header(2, 2, 2, 1) + std::string("a\0\0\0\x09\x00", 6));
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 tells a wrong call apart from seeds that failed, which give 1.
  if (argc != 2) {
    fprintf(stderr, "usage: write_fuzz_seeds <folder>\n");
    return 2;
  }
  g_root = argv[1];
  // Comes before Packer because its first seed creates the root folder, where PackerBytes puts its
  // temporary file.
  Params();
  Packer();
  Options();
  Raw();
  Tables();
  PanelTables();
  Textures();
  Models();
  Sounds();
  Glyphs();
  Charsets();
  TrueType();
  ScreenDefinitions();
  TimerAndLabels();
  PopupTexts();
  MenuDialog();
  LayeredMenus();
  ScoreReplies();
  Profiles();
  Levels();
  Jigsaw();
  HeadUpDisplay();
  WorldTexts();
  Sliding();
  Shoot();
  Scenes();
  Tooltips();
  Match3();
  // The seeds that succeeded stay on disk; the exit code of 1 lets a build stop on an incomplete
  // corpus.
  if (!g_ok) fprintf(stderr, "write_fuzz_seeds: some seeds could not be written\n");
  return g_ok ? 0 : 1;
}

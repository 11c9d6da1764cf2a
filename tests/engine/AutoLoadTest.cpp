// The AutoLoad loaders: the road taken by resource mode, the name from the params text, the
// operation called on each road, the failure report (log line and "Missing file"), the
// two-resource glyph sequence, the existence test and names or paths that do not fit.
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Packer.h"
#include "PackerWriter.h"
#include "Params.h"
#include "RecordingRenderer.h"
#include "RendererFixture.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "TestWorld.h"
#include "WideStrings.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "font/KestrinFontCharset.h"
#include "load/AutoLoad.h"
#include "mesh/3DObject.h"
#include "render/3DTexture.h"

namespace {

using Strings = std::vector<std::string>;

// A null pointer gives "(null)" while a valid pointer with size 0 gives an empty string, so the
// recorded text tells a missing buffer from an empty one.
std::string Bytes(const BYTE* pData, DWORD dwSize) {
  return pData ? std::string(reinterpret_cast<const char*>(pData), dwSize) : "(null)";
}

// What a packer record stands at: the entry name and its bytes (read from the file position).
std::string Entry(PackerRecord* pRecord) {
  // A record without an open file answers with a marker text, so a wrong record shows up as a
  // readable mismatch in the expected calls.
  if (!pRecord || !pRecord->pFile) return "(no packer)";
  // The read starts where the file stands and moves it on by dwEntrySize, so the same record can
  // be read only once per lookup. An entry of size 0 skips the read and gives just "name=".
  std::string data(pRecord->dwEntrySize, '\0');
  if (!data.empty() && fread(&data[0], 1, data.size(), pRecord->pFile) != data.size()) data = "<short>";
  return Utf8(pRecord->szEntryName) + "=" + data;
}

// Every double below writes what it was asked into one shared list and answers `result`.
struct Recorder {
  Strings calls;
  HRESULT result = K_OK;
  HRESULT Note(const std::string& call) {
    // The call is noted before the answer is given, so a refused operation is in the list too. The
    // failure tests rely on this to tell "refused" from "never called".
    calls.push_back(call);
    return result;
  }
};

// The texture double: each override turns its arguments into one line of text and touches no real
// texture. The recorder is borrowed and must outlive the double.
class FakeTexture : public C3DTexture {
 public:
  FakeTexture(SharedInfos* si, Recorder* r) : C3DTexture(si), m_r(r) {}
  HRESULT MakeTextureFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName) override {
    // The bytes are copied into the text at once, so nothing in the recorder points into the
    // caller's buffer afterwards.
    return m_r->Note("MakeTextureFromAddress " + Bytes(pData, dwSize) + " " + Utf8(szName));
  }
  HRESULT LoadTextureFromPacker(PackerRecord* pRecord) override {
    return m_r->Note("LoadTextureFromPacker " + Entry(pRecord));
  }
  HRESULT LoadTextureFromFile(const WCHAR* szPath) override {
    return m_r->Note("LoadTextureFromFile " + Utf8(szPath));
  }
  Recorder* m_r;
};

// The object double. The group and one-texture variants write different operation names and
// argument lists, so a loader that picks the wrong variant cannot match the expected line.
class FakeObject : public C3DObject {
 public:
  FakeObject(SharedInfos* si, Recorder* r) : C3DObject(si), m_r(r) {}
  // Both values are written in decimal: the pair 1 and 0xD2 reads "1/210", and 1 and 0x52 reads
  // "1/82" in the expected lines.
  static std::string Flags(DWORD a, DWORD b) { return std::to_string(a) + "/" + std::to_string(b); }
  HRESULT MakeTextureFromAddress(DWORD f, DWORD f2, const BYTE* pData, DWORD dwSize, int iStage,
                                 const WCHAR* szName) override {
    return m_r->Note("MakeTextureFromAddress " + Flags(f, f2) + " " + Bytes(pData, dwSize) + " stage " +
                     std::to_string(iStage) + " " + Utf8(szName));
  }
  HRESULT MakeOneTextureFromAddress(DWORD f, DWORD f2, const BYTE* pData, DWORD dwSize, int iGroup, int iStage,
                                    const WCHAR* szName) override {
    return m_r->Note("MakeOneTextureFromAddress " + Flags(f, f2) + " " + Bytes(pData, dwSize) + " group " +
                     std::to_string(iGroup) + " stage " + std::to_string(iStage) + " " + Utf8(szName));
  }
  HRESULT LoadTextureFromPacker(DWORD f, DWORD f2, PackerRecord* pRecord, int iStage) override {
    return m_r->Note("LoadTextureFromPacker " + Flags(f, f2) + " " + Entry(pRecord) + " stage " +
                     std::to_string(iStage));
  }
  HRESULT LoadOneTextureFromPacker(DWORD f, DWORD f2, PackerRecord* pRecord, int iGroup, int iStage) override {
    return m_r->Note("LoadOneTextureFromPacker " + Flags(f, f2) + " " + Entry(pRecord) + " group " +
                     std::to_string(iGroup) + " stage " + std::to_string(iStage));
  }
  HRESULT LoadTextureFromFile(DWORD f, DWORD f2, const WCHAR* szPath, int iStage) override {
    return m_r->Note("LoadTextureFromFile " + Flags(f, f2) + " " + Utf8(szPath) + " stage " +
                     std::to_string(iStage));
  }
  HRESULT LoadOneTextureFromFile(DWORD f, DWORD f2, const WCHAR* szPath, int iGroup, int iStage) override {
    return m_r->Note("LoadOneTextureFromFile " + Flags(f, f2) + " " + Utf8(szPath) + " group " +
                     std::to_string(iGroup) + " stage " + std::to_string(iStage));
  }
  Recorder* m_r;
};

// The font double covers both the TTF and the glyph operations. Besides the text it keeps the
// packer records it was handed, so a test can check whose records they were.
class FakeFont : public CKestrinFont {
 public:
  FakeFont(SharedInfos* si, Recorder* r) : CKestrinFont(si), m_r(r) {}
  // std::to_string takes the BYTE as a number, so 30 is written "30" and not as the character with
  // that code.
  static std::string Sizes(BYTE c, BYTE s) { return "size " + std::to_string(c) + "/" + std::to_string(s); }
  HRESULT MakeFontTTFFromAddress(const WCHAR* szName, const BYTE* pData, DWORD dwSize, BYTE c, BYTE s) override {
    return m_r->Note("MakeFontTTFFromAddress " + Utf8(szName) + " " + Bytes(pData, dwSize) + " " + Sizes(c, s));
  }
  HRESULT LoadFontTTFFromPacker(PackerRecord* pRecord, BYTE c, BYTE s) override {
    return m_r->Note("LoadFontTTFFromPacker " + Entry(pRecord) + " " + Sizes(c, s));
  }
  HRESULT LoadFontTTFFromFile(const WCHAR* szPath, BYTE c, BYTE s) override {
    return m_r->Note("LoadFontTTFFromFile " + Utf8(szPath) + " " + Sizes(c, s));
  }
  HRESULT MakeFontGlyphFromAddress(const BYTE* t, DWORD ts, const BYTE* g, DWORD gs) override {
    return m_r->Note("MakeFontGlyphFromAddress " + Bytes(t, ts) + " " + Bytes(g, gs));
  }
  HRESULT LoadFontGlyphFromPacker(PackerRecord* pTexture, PackerRecord* pTable) override {
    // The glyph loader passes one record per call and null for the other, so the one that is set
    // is kept. Keep these pointers for comparing addresses only: the records belong to the caller
    // and may be gone after the call.
    glyphRecords.push_back(pTexture ? pTexture : pTable);
    // A null record is written as "null", apart from the "(no packer)" that Entry gives for a
    // record without a file. The expected lines use it to show which half of the pair was passed.
    return m_r->Note("LoadFontGlyphFromPacker " + (pTexture ? Entry(pTexture) : "null") + " " +
                     (pTable ? Entry(pTable) : "null"));
  }
  HRESULT LoadFontGlyphFromFile(const WCHAR* szTexture, const WCHAR* szTable) override {
    return m_r->Note("LoadFontGlyphFromFile " + Utf8(szTexture) + " " + Utf8(szTable));
  }
  Recorder* m_r;
  std::vector<PackerRecord*> glyphRecords;
};

class FakeCharset : public CKestrinFontCharset {
 public:
  FakeCharset(SharedInfos* si, Recorder* r) : CKestrinFontCharset(si), m_r(r) {}
  HRESULT MakeFontCharsetFromAddress(const BYTE* pData, DWORD dwSize) override {
    return m_r->Note("MakeFontCharsetFromAddress " + Bytes(pData, dwSize));
  }
  HRESULT LoadFontCharsetFromPacker(PackerRecord* pRecord) override {
    return m_r->Note("LoadFontCharsetFromPacker " + Entry(pRecord));
  }
  HRESULT LoadFontCharsetFromFile(const WCHAR* szPath) override {
    return m_r->Note("LoadFontCharsetFromFile " + Utf8(szPath));
  }
  Recorder* m_r;
};

// Counts the params reads: an unknown road must not read anything.
class CountingParams : public CParamsFromAddress {
 public:
  using CParamsFromAddress::CParamsFromAddress;
  // Counts the read and passes it on unchanged. The override is const, which is why the counter is
  // mutable.
  HRESULT GetString(const WCHAR* s, const WCHAR* k, const WCHAR* d, WCHAR* o, UINT c) const override {
    ++reads;
    return CParamsFromAddress::GetString(s, k, d, o, c);
  }
  HRESULT GetPath(const WCHAR* s, const WCHAR* k, const WCHAR* d, WCHAR* o, UINT c, const WCHAR* p) const override {
    ++reads;
    return CParamsFromAddress::GetPath(s, k, d, o, c, p);
  }
  mutable int reads = 0;
};

// The finders of the test: built-in memory from a table, the packer through PackerLookup;
// both write the names they are asked for into the recorder.
Recorder* g_recorder = nullptr;
// The map owns the bytes that FindStatic hands out, so an entry must not change while a loader may
// still use its address. SetUp refills the map for each test.
std::map<std::u16string, std::string> g_static;

// Notes the name first and looks it up second, so a miss is recorded as well. On a miss the
// resource is left as it was.
HRESULT FindStatic(const WCHAR* name, StaticResource* resource) {
  g_recorder->calls.push_back("find static " + Utf8(name));
  auto it = g_static.find(name);
  if (it == g_static.end()) return K_FAIL;
  resource->pAddress = reinterpret_cast<const BYTE*>(it->second.data());
  resource->dwSize = (DWORD)it->second.size();
  return K_OK;
}

// Fills the record the caller passes in, which lets the tests see whether a loader uses its own
// record or the main packer's.
HRESULT FindPacker(const WCHAR* name, PackerRecord* record) {
  g_recorder->calls.push_back("find packer " + Utf8(name));
  return PackerLookup(name, record);
}

// The ABSENT keys do exist here, but their values name resources that are neither in g_static nor
// in main.pak. They make the finder miss, whereas a key that is not in the text makes the loader
// take its default.
const char* const kTextParams[] = {
    "[TEX]", "NAME = tex.png", "GLYPH_TEXTURE = glyph.png", "GLYPH_TABLE = table.glyph",
    "ABSENT = absent.png", "ABSENT_TABLE = absent.glyph",
};

// Sets up one world per test in which the same names exist both in memory and in a packer, with
// different bytes. The finders are plain functions, so they reach the recorder through g_recorder,
// which is valid only between SetUp and TearDown.
class AutoLoad : public RendererFixtureFor<TestWorld> {
 protected:
  void SetUp() override {
    // The base runs first because the lines below write into si.
    RendererFixtureFor<TestWorld>::SetUp();
    g_recorder = &rec;
    // The bytes differ from those in main.pak ("T" here, "packed tex" there), so the recorded text
    // alone proves which source a loader used.
    g_static = {{u"tex.png", "T"}, {u"glyph.png", "GT"}, {u"table.glyph", "GG"}, {u"def.png", "DEFDATA"}};
    // The trailing slash is needed because folder and name are joined as they stand: the folder
    // plus "tex.png" is the path the tests expect. No files are written here; the doubles take a
    // path without opening it.
    dataPath = dir.Path() + "/data/";
    StrCopyW(si->m_szDataPath, MAX_PATH, WideFromUtf8(dataPath).c_str());
    StrCopyW(si->m_szLogPath, MAX_PATH, WideFromUtf8(LogPath()).c_str());
    // A marker that no loader writes, so a test can tell "the message was not set" from any
    // message, even an empty one.
    StrCopyW(si->m_szError, MAX_PATH, u"untouched");
    si->pfGetResStatic = FindStatic;
    si->pfGetResPacker = FindPacker;
    // A failed ASSERT in SetUp makes the test framework skip the test body, so no test runs
    // against a half-built packer.
    ASSERT_TRUE(PackerWriter()
                    .Add("def.png", "packed def")
                    .Add("tex.png", "packed tex")
                    .Add("glyph.png", "packed glyph")
                    .Add("table.glyph", "packed table")
                    .WriteTo(dir.File("main.pak")));
    ASSERT_TRUE(OpenPackerRecord(dir.File("main.pak"), &si->m_mainPacker));
    SetParams({});
  }
  void TearDown() override {
    // Closed before the base is torn down, because the record lives in si.
    ClosePackerRecord(&si->m_mainPacker);
    RendererFixtureFor<TestWorld>::TearDown();
    g_recorder = nullptr;
  }

  // The params text: the fixed [TEX] lines and then extra lines.
  void SetParams(std::initializer_list<const char*> extra) {
    // The [TEX] lines come first, so an extra line such as "[EX]" opens its own section after them
    // and the [TEX] keys stay readable.
    std::vector<const char*> lines(std::begin(kTextParams), std::end(kTextParams));
    lines.insert(lines.end(), extra.begin(), extra.end());
    paramsText = "\xEF\xBB\xBF////////\r\n";
    for (const char* line : lines) paramsText += std::string(line) + "\r\n";
    // The reader gets a pointer into paramsText, which is a member for that reason: the text lasts
    // until the next SetParams. Each call makes a new reader, so its read count starts at 0 and
    // pointers to the former one are no longer valid.
    params.reset(new CountingParams(reinterpret_cast<const BYTE*>(paramsText.data()), (DWORD)paramsText.size()));
  }

  std::string LogPath() const { return dir.File("log.txt"); }
  std::string Log() const {
    // A log file that does not exist gives an empty string, so "nothing was logged" and "no file
    // yet" compare equal to "". Binary mode keeps the line ends as they were written.
    std::ifstream in(LogPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Error() const { return Utf8(si->m_szError); }
  void ClearLog() {
    // Removing the file is enough, as Log() reads a missing one as empty. The result is ignored
    // because there may be nothing to remove.
    std::remove(LogPath().c_str());
    StrCopyW(si->m_szError, MAX_PATH, u"untouched");
  }

  // Calls without the finder lines, for comparing operations alone.
  Strings Operations() const {
    // The rfind with position 0 matches only at the start of the line: "find packer tex.png" is
    // dropped, while an operation that holds "find " further on would stay.
    Strings out;
    for (const std::string& c : rec.calls)
      if (c.rfind("find ", 0) != 0) out.push_back(c);
    return out;
  }

  TempDir dir;
  Recorder rec;
  std::string dataPath;
  std::string paramsText;
  std::unique_ptr<CountingParams> params;
};

// One loader of the family driven by key: the name is read from [TEX] key, default def.png.
// The answer, and for the Ex loader the renderer's loads copied into the recorder.
struct Loader {
  // This text is also the prefix of the loader's log line, so it must be spelled exactly like the
  // function.
  const char* function;
  const char* ops[3];  // the operation each road names in its log line: memory, packer, file
  // Runs the loader on one road with one key from [TEX]; the remaining arguments are fixed in
  // Loaders().
  std::function<HRESULT(DWORD road, const WCHAR* key)> call;
  // K_FAIL stands for the null texture here, since ExAnswer turns null into K_FAIL. The other
  // loaders answer K_OK on a road they do not know.
  HRESULT unknownRoadAnswer;  // the Ex loader answers null
};

// The Ex loader answers a texture: its loads through the renderer go into the recorder.
HRESULT ExAnswer(Recorder* r, RecordingRenderer* renderer, C3DTexture* texture) {
  // The prefix "engine " marks loads made by the renderer instead of a double. The list is emptied
  // afterwards so that the next call does not report the same load again.
  for (const std::string& load : renderer->textureLoads) r->calls.push_back("engine " + load);
  renderer->textureLoads.clear();
  return texture ? K_OK : K_FAIL;
}

}  // namespace

// The loaders that read one name, each over its own double, for tables over the whole family.
class AutoLoadFamily : public AutoLoad {
 protected:
  // Every call builds a new set of doubles, all writing into the one recorder. The lambdas capture
  // the doubles by pointer and the fixture by this, so params and si are read at call time, and
  // the table must not outlive the fixture.
  std::vector<Loader> Loaders() {
    FakeTexture* texture = Keep(new FakeTexture(si, &rec));
    FakeObject* object = Keep(new FakeObject(si, &rec));
    FakeFont* font = Keep(new FakeFont(si, &rec));
    FakeCharset* charset = Keep(new FakeCharset(si, &rec));
    return {
        {"AutoLoadTextureFromParam",
         {"MakeTextureFromAddress", "LoadTextureFromPacker", "LoadTextureFromFile"},
         [=](DWORD road, const WCHAR* key) {
           return AutoLoadTextureFromParam(road, texture, u"TEX", key, u"def.png", params.get(), si);
         },
         K_OK},
        {"AutoLoadTextureFromParamEx",
         {"eMakeTextureFromAddress", "eLoadTextureFromPacker", "eLoadTextureFromFile"},
         [=](DWORD road, const WCHAR* key) {
           // Not shareable: every call loads, so each road's load shows.
           C3DTexture* found = AutoLoadTextureFromParamEx(road, 0, 0x52, u"TEX", key, u"def.png", params.get(), si);
           // This loader has no double to write the call down, so its answer and its loads are
           // taken from the renderer.
           return ExAnswer(&rec, renderer, found);
         },
         K_FAIL},
        {"AutoLoad3DObjectTextureFromParam",
         {"MakeTextureFromAddress", "LoadTextureFromPacker", "LoadTextureFromFile"},
         [=](DWORD road, const WCHAR* key) {
           // The numbers differ from those of the one-texture loader below, so swapped or lost
           // arguments show: this one must record "1/210" and "stage 1".
           return AutoLoad3DObjectTextureFromParam(road, object, 1, 0xD2, 1, u"TEX", key, u"def.png", params.get(),
                                                   si);
         },
         K_OK},
        {"AutoLoad3DObjectOneTextureFromParam",
         {"MakeOneTextureFromAddress", "LoadOneTextureFromPacker", "LoadOneTextureFromFile"},
         [=](DWORD road, const WCHAR* key) {
           // Group 3 and stage 0 are different on purpose of the check: passing them in the wrong
           // order would record "group 0 stage 3".
           return AutoLoad3DObjectOneTextureFromParam(road, object, 1, 0x52, 3, 0, u"TEX", key, u"def.png",
                                                      params.get(), si);
         },
         K_OK},
        {"AutoLoadFontTTFFromParam",
         {"MakeFontTTFFromAddress", "LoadFontTTFFromPacker", "LoadFontTTFFromFile"},
         [=](DWORD road, const WCHAR* key) {
           // The font loaders take the params before the section and key, while the texture
           // loaders take them after the default name.
           return AutoLoadFontTTFFromParam(road, font, 30, 3, params.get(), u"TEX", key, u"def.png", si);
         },
         K_OK},
        {"AutoLoadFontCharsetFromParam",
         {"MakeFontCharsetFromAddress", "LoadFontCharsetFromPacker", "LoadFontCharsetFromFile"},
         [=](DWORD road, const WCHAR* key) {
           return AutoLoadFontCharsetFromParam(road, charset, params.get(), u"TEX", key, u"def.png", si);
         },
         K_OK},
    };
  }

  // Hands the object to the fixture and returns the plain pointer for the lambdas. T must derive
  // from CRootObject, since the object is deleted through that base.
  template <class T>
  T* Keep(T* p) {
    kept.emplace_back(p);
    return p;
  }
  std::vector<std::unique_ptr<CRootObject>> kept;
};

// Roads are 1 for memory, 2 for packer and 4 for file. Memory lines carry the bytes "T", packer
// lines "packed tex", and file lines the full path under the data folder.
TEST_F(AutoLoadFamily, EachRoadCallsItsOperationWithTheNameFromTheParams) {
  struct Case {
    // Must equal the function text of an entry in Loaders(): the loop below picks the loader by
    // this string, and a case that matches none makes no call.
    const char* function;
    DWORD road;
    Strings expected;  // operations only; <data> is the data folder
  };
  const std::string d = dataPath;
  const Case cases[] = {
      {"AutoLoadTextureFromParam", 1, {"MakeTextureFromAddress T tex.png"}},
      {"AutoLoadTextureFromParam", 2, {"LoadTextureFromPacker tex.png=packed tex"}},
      {"AutoLoadTextureFromParam", 4, {"LoadTextureFromFile " + d + "tex.png"}},
      {"AutoLoadTextureFromParamEx", 1, {"engine address tex.png"}},
      {"AutoLoadTextureFromParamEx", 2, {"engine packer tex.png"}},
      {"AutoLoadTextureFromParamEx", 4, {"engine file " + d + "tex.png"}},
      {"AutoLoad3DObjectTextureFromParam", 1, {"MakeTextureFromAddress 1/210 T stage 1 tex.png"}},
      {"AutoLoad3DObjectTextureFromParam", 2, {"LoadTextureFromPacker 1/210 tex.png=packed tex stage 1"}},
      {"AutoLoad3DObjectTextureFromParam", 4, {"LoadTextureFromFile 1/210 " + d + "tex.png stage 1"}},
      {"AutoLoad3DObjectOneTextureFromParam", 1, {"MakeOneTextureFromAddress 1/82 T group 3 stage 0 tex.png"}},
      {"AutoLoad3DObjectOneTextureFromParam", 2,
       {"LoadOneTextureFromPacker 1/82 tex.png=packed tex group 3 stage 0"}},
      {"AutoLoad3DObjectOneTextureFromParam", 4, {"LoadOneTextureFromFile 1/82 " + d + "tex.png group 3 stage 0"}},
      {"AutoLoadFontTTFFromParam", 1, {"MakeFontTTFFromAddress tex.png T size 30/3"}},
      {"AutoLoadFontTTFFromParam", 2, {"LoadFontTTFFromPacker tex.png=packed tex size 30/3"}},
      {"AutoLoadFontTTFFromParam", 4, {"LoadFontTTFFromFile " + d + "tex.png size 30/3"}},
      {"AutoLoadFontCharsetFromParam", 1, {"MakeFontCharsetFromAddress T"}},
      {"AutoLoadFontCharsetFromParam", 2, {"LoadFontCharsetFromPacker tex.png=packed tex"}},
      {"AutoLoadFontCharsetFromParam", 4, {"LoadFontCharsetFromFile " + d + "tex.png"}},
  };
  std::vector<Loader> loaders = Loaders();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " road " + std::to_string(c.road));
    for (const Loader& l : loaders) {
      if (std::string(l.function) != c.function) continue;
      rec.calls.clear();
      ClearLog();
      EXPECT_EQ(l.call(c.road, u"NAME"), K_OK);
      EXPECT_EQ(Operations(), c.expected);
      // Success must leave no trace in the log or in the error text.
      EXPECT_EQ(Log(), "");
      EXPECT_EQ(Error(), "untouched");
    }
  }
}

TEST_F(AutoLoadFamily, OnlyTheLowByteOfTheRoadCounts) {
  for (const Loader& l : Loaders()) {
    SCOPED_TRACE(l.function);
    rec.calls.clear();
    // 0x1202 has the low byte 0x02, so it must act as the packer road. One operation and K_OK are
    // expected, where an unknown road would give no operation.
    EXPECT_EQ(l.call(0x1202, u"NAME"), K_OK);
    ASSERT_EQ(Operations().size(), 1u);
  }
}

TEST_F(AutoLoadFamily, UnknownRoadsTouchNothing) {
  // 3 is not "memory and packer": roads are compared as whole values, not as bits. 0x100 has the
  // low byte 0, so it counts as road 0 even though the value is not zero.
  for (DWORD road : {0u, 3u, 8u, 0x100u, 0xFFu}) {
    for (const Loader& l : Loaders()) {
      SCOPED_TRACE(std::string(l.function) + " road " + std::to_string(road));
      rec.calls.clear();
      ClearLog();
      // Only a count of 0 shows that the road is checked before the params are read. It has to be
      // reset because all the loaders share one reader.
      params->reads = 0;
      EXPECT_EQ(l.call(road, u"NAME"), l.unknownRoadAnswer);
      EXPECT_TRUE(rec.calls.empty());
      EXPECT_EQ(params->reads, 0);
      EXPECT_EQ(Log(), "");
      EXPECT_EQ(Error(), "untouched");
    }
  }
}

TEST_F(AutoLoadFamily, AMissingKeyUsesTheDefaultOnEveryRoad) {
  std::vector<Loader> loaders = Loaders();
  // What shows that the default was used: its bytes, its entry or its path (the Ex loader's
  // memory road records the name only).
  const std::pair<DWORD, Strings> roads[] = {
      {1, {"DEFDATA", "address def.png"}}, {2, {"def.png"}}, {4, {dataPath + "def.png"}}};
  for (const auto& road : roads) {
    for (const Loader& l : loaders) {
      SCOPED_TRACE(std::string(l.function) + " road " + std::to_string(road.first));
      rec.calls.clear();
      EXPECT_EQ(l.call(road.first, u"NO_SUCH_KEY"), K_OK);
      const Strings ops = Operations();
      ASSERT_EQ(ops.size(), 1u);
      bool shown = false;
      // One mark is enough. On road 1 a double records the bytes "DEFDATA", while the Ex loader
      // gives "engine address def.png" and no bytes.
      for (const std::string& mark : road.second) shown = shown || ops[0].find(mark) != std::string::npos;
      EXPECT_TRUE(shown) << ops[0];
      // On the memory and packer roads the default is a bare name; the data folder belongs to the
      // file road alone.
      if (road.first != 4) {
        EXPECT_EQ(ops[0].find(dataPath), std::string::npos) << ops[0];
      }
    }
  }
}

TEST_F(AutoLoadFamily, AFailureLogsTheRoadsLineAndSetsMissingFile) {
  std::vector<Loader> loaders = Loaders();
  // How the failure comes about: the finder misses (roads 1 and 2), or the operation refuses.
  struct Way {
    const char* what;
    DWORD road;
    const WCHAR* key;
    // Only meaningful with a key whose resource exists: with ABSENT the finder misses before any
    // operation could refuse. The file road asks no finder, so it has just the "refused" row.
    bool operationFails;
    std::string shown;  // the name or path in the log line and the message
    bool operationCalled;
  };
  const Way ways[] = {
      {"memory, not found", 1, u"ABSENT", false, "absent.png", false},
      {"packer, not found", 2, u"ABSENT", false, "absent.png", false},
      {"memory, refused", 1, u"NAME", true, "tex.png", true},
      {"packer, refused", 2, u"NAME", true, "tex.png", true},
      {"file, refused", 4, u"NAME", true, dataPath + "tex.png", true},
  };
  for (const Way& w : ways) {
    for (const Loader& l : loaders) {
      SCOPED_TRACE(std::string(l.function) + ": " + w.what);
      rec.calls.clear();
      ClearLog();
      // Both switches are needed because the Ex loader loads through the renderer and the others
      // through the doubles. They are set on every round so that a refusal does not carry over
      // into the next one.
      rec.result = w.operationFails ? K_FAIL : K_OK;
      renderer->fakeLoadResult = w.operationFails ? K_FAIL : K_OK;
      EXPECT_EQ(l.call(w.road, w.key), K_FAIL);
      // Maps the road to its place in ops: 1 to 0, 2 to 1 and 4 to 2.
      const int op = w.road == 1 ? 0 : w.road == 2 ? 1 : 2;
      // For example, road 2 with ABSENT must log: #
      // AutoLoadTextureFromParam::LoadTextureFromPacker failed! ("absent.png").
      EXPECT_EQ(Log(), "# " + std::string(l.function) + "::" + l.ops[op] + " failed! (\"" + w.shown + "\")\n");
      EXPECT_EQ(Error(), "Missing file: " + w.shown);
      EXPECT_EQ(!Operations().empty(), w.operationCalled);
    }
  }
}

TEST_F(AutoLoad, TextureByNameLoadsTheDataFolderPathAndReportsTheNameAlone) {
  FakeTexture texture(si, &rec);
  EXPECT_EQ(AutoLoadTexture(4, &texture, u"pics/a.png", si), K_OK);
  EXPECT_EQ(Operations(), Strings({"LoadTextureFromFile " + dataPath + "pics/a.png"}));

  struct Case {
    DWORD road;
    const char* name;
    std::string log;
  } cases[] = {
      {1, "nothing.png", "# AutoLoadTexture::MakeTextureFromAddress failed! (\"nothing.png\")\n"},
      {2, "nothing.png", "# AutoLoadTexture::LoadTextureFromPacker failed! (\"nothing.png\")\n"},
      {4, "nothing.png", "# AutoLoadTexture::LoadTextureFromFile failed! (\"" + dataPath + "nothing.png\")\n"},
      // Outside the data folder: refused without a load.
      {4, "../secret.png", "# AutoLoadTexture::LoadTextureFromFile failed! (\"" + dataPath + "../secret.png\")\n"},
      {4, "/etc/passwd", "# AutoLoadTexture::LoadTextureFromFile failed! (\"" + dataPath + "/etc/passwd\")\n"},
  };
  // Makes the double refuse, so that the file road fails for "nothing.png" as well. The two paths
  // outside the folder must fail before the double is reached.
  rec.result = K_FAIL;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    rec.calls.clear();
    ClearLog();
    // Picks the two rows whose name begins with '/' or '.', for which no load may be recorded at
    // all.
    const bool outside = c.name[0] == '/' || c.name[0] == '.';
    EXPECT_EQ(AutoLoadTexture(c.road, &texture, WideFromUtf8(c.name).c_str(), si), K_FAIL);
    EXPECT_EQ(Log(), c.log);
    // The message holds the name as the caller gave it, although the log line of the file road
    // holds the whole path. The loaders that read the params put the path in both.
    EXPECT_EQ(Error(), std::string("Missing file: ") + c.name);
    if (outside) {
      EXPECT_TRUE(Operations().empty());
    }
  }
  rec.calls.clear();
  // Here the entry exists, so the finder succeeds and the failure comes from the operation. The
  // recorded line shows that the record stood at the right entry.
  EXPECT_EQ(AutoLoadTexture(2, &texture, u"tex.png", si), K_FAIL);
  EXPECT_EQ(Operations(), Strings({"LoadTextureFromPacker tex.png=packed tex"}));
}

TEST_F(AutoLoad, AMemoryRoadWithoutAFinderFails) {
  // With no finder set the loader must fail and not call through the null pointer. The message
  // still names tex.png, so the name has been read from the params by then.
  si->pfGetResStatic = nullptr;
  FakeTexture texture(si, &rec);
  EXPECT_EQ(AutoLoadTextureFromParam(1, &texture, u"TEX", u"NAME", u"", params.get(), si), K_FAIL);
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(Error(), "Missing file: tex.png");
  si->pfGetResPacker = nullptr;
  EXPECT_EQ(AutoLoadTexture(2, &texture, u"tex.png", si), K_FAIL);
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(AutoLoad, ExSharesOneTextureAmongItsUsers) {
  // The third argument is 1 here, where Loaders() passes 0: with 1 the second call must return the
  // same pointer, and the renderer sees one load for two calls.
  C3DTexture* first = AutoLoadTextureFromParamEx(2, 1, 0x52, u"TEX", u"NAME", u"", params.get(), si);
  C3DTexture* second = AutoLoadTextureFromParamEx(2, 1, 0x52, u"TEX", u"NAME", u"", params.get(), si);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(renderer->textureLoads, Strings({"packer tex.png"}));
  // Released once for each call that returned it, not once per texture.
  renderer->ReleaseTexture(first);
  renderer->ReleaseTexture(second);
}

// The call lists include the finder lines because the order matters. Memory finds both resources
// and then makes the font once; the packer finds and loads the texture before it looks for the
// table; the file road passes both paths in one call.
TEST_F(AutoLoad, GlyphLoadsTextureThenTableOnEachRoad) {
  FakeFont font(si, &rec);
  const auto call = [&](DWORD road, const WCHAR* textureKey, const WCHAR* tableKey) {
    return AutoLoadFontGlyphFromParam(road, &font, params.get(), u"TEX", textureKey, u"def.png", u"TEX", tableKey,
                                      u"def.png", si);
  };
  struct Case {
    DWORD road;
    Strings calls;
  } cases[] = {
      {1, {"find static glyph.png", "find static table.glyph", "MakeFontGlyphFromAddress GT GG"}},
      {2,
       {"find packer glyph.png", "LoadFontGlyphFromPacker glyph.png=packed glyph null", "find packer table.glyph",
        "LoadFontGlyphFromPacker null table.glyph=packed table"}},
      {4, {"LoadFontGlyphFromFile " + dataPath + "glyph.png " + dataPath + "table.glyph"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    rec.calls.clear();
    font.glyphRecords.clear();
    // Kept to show that the packer lookups do not move the main packer to another entry: its entry
    // size must be the same afterwards.
    const DWORD entrySizeBefore = si->m_mainPacker.dwEntrySize;
    EXPECT_EQ(call(c.road, u"GLYPH_TEXTURE", u"GLYPH_TABLE"), K_OK);
    EXPECT_EQ(rec.calls, c.calls);
    // Two records of the loader's own: the main packer's record is not used.
    for (PackerRecord* r : font.glyphRecords) EXPECT_NE(r, &si->m_mainPacker);
    // Only the packer road hands records to the font, one for the texture and one for the table.
    if (c.road == 2) {
      ASSERT_EQ(font.glyphRecords.size(), 2u);
      EXPECT_EQ(si->m_mainPacker.dwEntrySize, entrySizeBefore);
    }
  }
}

// The name reported is that of the resource the loader was busy with when it stopped: a missing
// table reports absent.glyph although the texture was found.
TEST_F(AutoLoad, GlyphStopsAtTheFirstFailureAndNamesWhatTheBufferHolds) {
  FakeFont font(si, &rec);
  struct Case {
    const char* what;
    DWORD road;
    const WCHAR* textureKey;
    const WCHAR* tableKey;
    HRESULT opResult;
    Strings calls;
    std::string shown;
  } cases[] = {
      {"memory: texture missing", 1, u"ABSENT", u"GLYPH_TABLE", K_OK, {"find static absent.png"}, "absent.png"},
      {"memory: table missing", 1, u"GLYPH_TEXTURE", u"ABSENT_TABLE", K_OK,
       {"find static glyph.png", "find static absent.glyph"}, "absent.glyph"},
      {"packer: texture missing", 2, u"ABSENT", u"GLYPH_TABLE", K_OK, {"find packer absent.png"}, "absent.png"},
      {"packer: texture refused", 2, u"GLYPH_TEXTURE", u"GLYPH_TABLE", K_FAIL,
       {"find packer glyph.png", "LoadFontGlyphFromPacker glyph.png=packed glyph null"}, "glyph.png"},
      {"packer: table missing", 2, u"GLYPH_TEXTURE", u"ABSENT_TABLE", K_OK,
       {"find packer glyph.png", "LoadFontGlyphFromPacker glyph.png=packed glyph null", "find packer absent.glyph"},
       "absent.glyph"},
  };
  // Indexed by road, so place 0 is only a filler. The file road would be index 4 and is checked on
  // its own after the loop.
  const char* ops[] = {"", "MakeFontGlyphFromAddress", "LoadFontGlyphFromPacker"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rec.calls.clear();
    rec.result = c.opResult;
    ClearLog();
    EXPECT_EQ(AutoLoadFontGlyphFromParam(c.road, &font, params.get(), u"TEX", c.textureKey, u"", u"TEX", c.tableKey,
                                         u"", si),
              K_FAIL);
    // Comparing the whole list, finder lines included, proves that the table is not even looked up
    // once the texture has failed.
    EXPECT_EQ(rec.calls, c.calls);
    EXPECT_EQ(Log(), "# AutoLoadFontGlyphFromParam::" + std::string(ops[c.road]) + " failed! (\"" + c.shown + "\")\n");
    EXPECT_EQ(Error(), "Missing file: " + c.shown);
  }
  // The file road always names the table's path.
  rec.calls.clear();
  // Both paths go into one operation, so its refusal does not tell which of the two files was at
  // fault.
  rec.result = K_FAIL;
  ClearLog();
  EXPECT_EQ(AutoLoadFontGlyphFromParam(4, &font, params.get(), u"TEX", u"GLYPH_TEXTURE", u"", u"TEX", u"GLYPH_TABLE",
                                       u"", si),
            K_FAIL);
  EXPECT_EQ(Log(), "# AutoLoadFontGlyphFromParam::LoadFontGlyphFromFile failed! (\"" + dataPath + "table.glyph\")\n");
}

TEST_F(AutoLoad, ExistingAnswersFromTheFinderOrTheFile) {
  // Written below "data/" because that is the folder set in m_szDataPath; the file road has to
  // find a real file here.
  dir.Write("data/here.png", "x");
  // All four keys can be read. GONE names a resource that is in none of the three places, so its
  // failures come from the search and not from the params.
  SetParams({"[EX]", "PACKED = table.glyph", "STATIC = tex.png", "FILE = here.png", "GONE = gone.png"});
  struct Case {
    DWORD road;
    const WCHAR* key;
    HRESULT result;
    std::string log;
  } cases[] = {
      {1, u"STATIC", K_OK, ""},
      {1, u"GONE", K_FAIL,
       "# AutoExistingFromParam::m_pSharedInfos->pfGetResStatic failed! Section:\"EX\" Key:\"GONE\"\n"},
      {2, u"PACKED", K_OK, ""},
      {2, u"GONE", K_FAIL,
       "# AutoExistingFromParam::m_pSharedInfos->pfGetResPacker failed! Section:\"EX\" Key:\"GONE\"\n"},
      {4, u"FILE", K_OK, ""},
      {4, u"GONE", K_FAIL, "# AutoExistingFromParam::FileOpen failed! Section:\"EX\" Key:\"GONE\"\n"},
      {3, u"GONE", K_OK, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    ClearLog();
    // Unlike the loaders, this function logs the section and key instead of the resource name and
    // leaves the error text alone. Road 3 answers K_OK even for GONE, because an unknown road
    // checks nothing.
    EXPECT_EQ(AutoExistingFromParam(c.road, u"EX", c.key, u"", params.get(), si), c.result);
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(Error(), "untouched");
  }
}

TEST_F(AutoLoad, ExistingLeavesTheMainPackerAtTheEntry) {
  SetParams({"[EX]", "PACKED = glyph.png"});
  // An ASSERT, because the checks below make sense only if the lookup has moved the main packer's
  // record.
  ASSERT_EQ(AutoExistingFromParam(2, u"EX", u"PACKED", u"", params.get(), si), K_OK);
  EXPECT_EQ(Utf8(si->m_mainPacker.szEntryName), "glyph.png");
  // Entry reads from the current file position, so this shows that the file itself stands at the
  // start of the entry's bytes and not only that the record's name is right.
  EXPECT_EQ(Entry(&si->m_mainPacker), "glyph.png=packed glyph");
}

TEST_F(AutoLoad, NamesAndPathsThatDoNotFitAreRefused) {
  // Together 259 units fit; one more would have been cut into another existing file's name.
  const std::string name(40, 'n');
  std::string folder = dir.Path() + "/";
  // Pads the folder to 220 characters: 259 minus the 40 of the name, plus the slash. A name of 39
  // then gives 259, which fits with its terminator; the full 40 gives 260. The temp path must be
  // short enough for the subtraction not to go below zero.
  folder += std::string(MAX_PATH - 1 - folder.size() - name.size(), 'f') + "/";
  StrCopyW(si->m_szDataPath, MAX_PATH, WideFromUtf8(folder).c_str());
  // One character shorter than name and otherwise the same, which makes it exactly what a cut copy
  // of a neighbouring name could turn into.
  const std::string fits = name.substr(1);
  // Longer than MAX_PATH by itself, for the memory and packer roads, where no folder is added to
  // the name.
  const std::string longName(300, 'x');
  const std::string keyLines[] = {"FITS = " + fits, "LONG = " + name, "HUGE = " + longName};
  SetParams({"[P]", keyLines[0].c_str(), keyLines[1].c_str(), keyLines[2].c_str()});

  FakeTexture texture(si, &rec);
  // The double answers K_OK throughout this test, so each failure below comes from the loader's
  // own length check.
  EXPECT_EQ(AutoLoadTextureFromParam(4, &texture, u"P", u"FITS", u"", params.get(), si), K_OK);
  EXPECT_EQ(Operations(), Strings({"LoadTextureFromFile " + folder + fits}));

  struct Case {
    const char* what;
    std::function<HRESULT()> call;
  } cases[] = {
      {"param path", [&] { return AutoLoadTextureFromParam(4, &texture, u"P", u"LONG", u"", params.get(), si); }},
      {"texture by name", [&] { return AutoLoadTexture(4, &texture, WideFromUtf8(name).c_str(), si); }},
      {"packer name", [&] { return AutoLoadTextureFromParam(2, &texture, u"P", u"HUGE", u"", params.get(), si); }},
      {"memory name", [&] { return AutoLoadTextureFromParam(1, &texture, u"P", u"HUGE", u"", params.get(), si); }},
      {"existing file", [&] { return AutoExistingFromParam(4, u"P", u"LONG", u"", params.get(), si); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rec.calls.clear();
    ClearLog();
    EXPECT_EQ(c.call(), K_FAIL);
    // No operation may run with a cut name, since the cut text could name something else that
    // exists.
    EXPECT_TRUE(Operations().empty());
    // The log text differs between the loaders and the existence test, so it is only checked that
    // something was logged.
    EXPECT_NE(Log(), "");
  }
  // The message holds the cut text: the longest that fits.
  ClearLog();
  AutoLoadTextureFromParam(4, &texture, u"P", u"LONG", u"", params.get(), si);
  // With "Missing file: " at 14 characters and the folder at 220, 25 of the 40 n's remain in the
  // 259 that fit. The cut at the end is the same whether the path was already shortened to 259 or
  // not.
  EXPECT_EQ(Error(), ("Missing file: " + folder + name).substr(0, MAX_PATH - 1));
}

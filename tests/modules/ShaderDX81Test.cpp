// Direct3D pixel shaders: with no assembler text anywhere, every load fails cleanly; a shader
// the device holds is bound, prepared and released.
#include <gtest/gtest.h>

#include <d3d8.h>

#include <functional>
#include <string>
#include <vector>

#include "ImageWriters.h"
#include "PackerWriter.h"
#include "RendererHarness.h"
#include "ResultCodes.h"
#include "ShaderPrepareRecorder.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "render_d3d8/3DShaderDX81.h"
#include "render_d3d8/DeviceInfosDX81.h"

namespace {

// Drives a C3DShaderDX81 on a real Direct3D 8 device behind a 32 x 32 renderer window. The fixture
// opens the renderer before a test and borrows the shared infos and the device from it. Loads are
// given shader source text and must return K_FAIL with m_dwShader at zero, so a test that needs a
// held shader writes a handle made straight on the device into m_dwShader. Whether that handle was
// really deleted is then checked by asking the device about it.
constexpr char kShaderText[] = "ps.1.1\ntex t0\nmov r0, t0\n";

class ShaderDX81Test : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still closes the window.
    ASSERT_TRUE(OpenRenderer(rw_, RendererKind::DX81, 32, 32));
    si_ = rw_.world.m_pSharedInfos;
    // Borrowed without AddRef, so device_ is usable only until CloseRenderer.
    device_ = static_cast<DeviceInfosDX81*>(si_->m_p3DDeviceInfos)->m_pDevice;
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override { CloseRenderer(rw_); }

  // A handle the device knows, as an assembled shader would have given.
  DWORD DeviceShader() {
    // Token form rather than text: the version token of pixel shader 1.1 followed at once by the
    // end token, which needs no assembler.
    const DWORD function[] = {0xFFFF0101u, 0x0000FFFFu};
    DWORD handle = 0;
    EXPECT_EQ(device_->CreatePixelShader(function, &handle), D3D_OK);
    return handle;
  }

  RendererWindow rw_;
  SharedInfos* si_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  TempDir dir_;
};

TEST_F(ShaderDX81Test, EveryLoadFailsWithoutAShaderButKeepsTheName) {
  si_->m_iNameCut = -1;
  const std::string file = dir_.File("water.psh");
  dir_.Write("water.psh", kShaderText);
  const std::string packerPath = dir_.File("shaders.pak");
  ASSERT_TRUE(PackerWriter().Add("glow.psh", kShaderText).WriteTo(packerPath));

  struct Case {
    const char* name;
    const char16_t* keptName;
    std::function<HRESULT(C3DShaderDX81&)> load;
  };
  const std::u16string widePath = WideFromBytes(file);
  const Case cases[] = {
      {"from memory", u"inline.psh",
       [](C3DShaderDX81& s) {
         // The size leaves out the literal's closing zero, so just the text is handed over.
         return s.MakeShaderFromAddress(reinterpret_cast<const BYTE*>(kShaderText),
                                        sizeof(kShaderText) - 1, u"folder/inline.psh");
       }},
      {"from a file", u"water.psh",
       [&](C3DShaderDX81& s) { return s.LoadShaderFromFile(widePath.c_str()); }},
      {"from a packer entry", u"glow.psh",
       [&](C3DShaderDX81& s) {
         PackerRecord record = {};
         // No load has run yet, so this returns a value that SUCCEEDED would accept instead of a
         // failure code that could pass for the load's own.
         if (!OpenPackerRecord(packerPath, &record)) return HRESULT(0x7FFFFFFF);
         HRESULT hr = PackerLookup(u"glow.psh", &record);
         if (SUCCEEDED(hr)) hr = s.LoadShaderFromPacker(&record);
         // Closed after the load, which still needs the open record, and also when the lookup
         // failed.
         ClosePackerRecord(&record);
         return hr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh shader for each case, so a name kept by the case before cannot satisfy the checks.
    C3DShaderDX81 shader(si_);
    EXPECT_EQ(c.load(shader), K_FAIL);
    EXPECT_EQ(shader.m_dwShader, 0u);
    ASSERT_NE(shader.m_pszName, nullptr);
    EXPECT_EQ(std::u16string(shader.m_pszName), c.keptName);
  }
}

TEST_F(ShaderDX81Test, DamagedOrMissingSourcesFailWithoutReadingPastThem) {
  const std::string packerPath = dir_.File("short.pak");
  // The entry claims far more data than the file holds.
  ASSERT_TRUE(PackerWriter()
                  .AddWithHeader(0x7FFFFFF0u, 8, "big.psh", "ps.1.1")
                  .WriteTo(packerPath));
  PackerRecord record = {};
  ASSERT_TRUE(OpenPackerRecord(packerPath, &record));
  C3DShaderDX81 shader(si_);
  // Either step may turn the oversized entry down; the load is tried only if the lookup accepted
  // it.
  if (SUCCEEDED(PackerLookup(u"big.psh", &record))) {
    EXPECT_EQ(shader.LoadShaderFromPacker(&record), K_FAIL);
  }
  record.dwEntrySize = 0;
  EXPECT_EQ(shader.LoadShaderFromPacker(&record), K_FAIL);
  ClosePackerRecord(&record);

  PackerRecord closed = {};
  // A size above zero leaves the absent file as the reason for the failure.
  closed.dwEntrySize = 16;
  EXPECT_EQ(shader.LoadShaderFromPacker(&closed), K_FAIL);
  EXPECT_EQ(shader.LoadShaderFromPacker(nullptr), K_FAIL);
  EXPECT_EQ(shader.LoadShaderFromFile(WideFromBytes(dir_.File("absent.psh")).c_str()), K_FAIL);
  EXPECT_EQ(shader.LoadShaderFromFile(nullptr), K_FAIL);
  EXPECT_EQ(shader.MakeShaderFromAddress(nullptr, 10, u"x.psh"), K_FAIL);
  EXPECT_EQ(shader.m_dwShader, 0u);
}

TEST_F(ShaderDX81Test, WithoutAShaderBindPrepareAndReleaseLeaveTheDeviceAlone) {
  C3DShaderDX81 shader(si_);
  RecordingTarget target;
  shader.Bind(nullptr, nullptr, nullptr);
  shader.Unbind();
  shader.Prepare(&target, 5);
  EXPECT_TRUE(target.calls.empty());
  EXPECT_EQ(shader.Release(), K_OK);
  EXPECT_EQ(shader.m_dwShader, 0u);
}

TEST_F(ShaderDX81Test, AHeldShaderIsPreparedAndDeletedOnRelease) {
  C3DShaderDX81 shader(si_);
  shader.m_dwShader = DeviceShader();
  // Zero means no shader, and Prepare would then forward nothing.
  ASSERT_NE(shader.m_dwShader, 0u);
  RecordingTarget target;
  shader.Prepare(&target, 0x1234);
  ASSERT_EQ(target.calls.size(), 1u);
  // The first three arguments are fixed; the caller's value travels in the fourth.
  EXPECT_EQ(target.calls[0], (std::vector<DWORD>{0, 1, 0, 0x1234}));
  shader.Bind(nullptr, nullptr, nullptr);
  shader.Unbind();

  // Copied first, because Release sets the member to zero.
  const DWORD handle = shader.m_dwShader;
  EXPECT_EQ(shader.Release(), K_OK);
  EXPECT_EQ(shader.m_dwShader, 0u);
  // The device no longer knows the handle.
  EXPECT_EQ(device_->SetPixelShader(handle), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DeletePixelShader(handle), D3DERR_INVALIDCALL);
}

TEST_F(ShaderDX81Test, ALoadReleasesTheShaderHeldBefore) {
  C3DShaderDX81 shader(si_);
  shader.m_dwShader = DeviceShader();
  const DWORD handle = shader.m_dwShader;
  EXPECT_EQ(shader.MakeShaderFromAddress(reinterpret_cast<const BYTE*>(kShaderText),
                                         sizeof(kShaderText) - 1, nullptr),
            K_FAIL);
  EXPECT_EQ(shader.m_dwShader, 0u);
  // A second delete is refused, which shows that the failed load had already deleted the old
  // shader.
  EXPECT_EQ(device_->DeletePixelShader(handle), D3DERR_INVALIDCALL);
}

}  // namespace

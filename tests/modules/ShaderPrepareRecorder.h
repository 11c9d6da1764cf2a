// A shader's prepare target that records what Prepare forwards, for both renderers' tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "render/3DShader.h"

// Stores the four arguments of each Prepare call as one row of calls, in call order, and fails the
// running test if a numbered operation is called instead. AddRef and Release count nothing and
// free nothing, so a target can live on the stack.
class RecordingTarget : public IShaderPrepareTarget {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Operation3() override { return Unexpected(); }
  HRESULT Operation4() override { return Unexpected(); }
  HRESULT Operation5() override { return Unexpected(); }
  HRESULT Prepare(DWORD a, DWORD b, DWORD c, DWORD value) override {
    calls.push_back({a, b, c, value});
    return 0;
  }
  HRESULT Unexpected() {
    ADD_FAILURE() << "Prepare reached another operation";
    return 0;
  }
  std::vector<std::vector<DWORD>> calls;
};

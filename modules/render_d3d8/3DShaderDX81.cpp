/*
 * Turns pixel shader text into a Direct3D 8 shader and selects it on the device. The three loaders
 * drop the old shader, run the base class's part and then meet in Assemble, which alone stores a
 * new handle. A handle of 0 means no shader, so after a failed load Bind and Prepare do nothing.
 * The device is looked up through the shared infos at each use and may be absent.
 */
#include "render_d3d8/3DShaderDX81.h"

#include <d3dx8.h>

#include <cstdint>
#include <cstdio>
#include <new>

#include "Packer.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "render_d3d8/DeviceInfosDX81.h"

C3DShaderDX81::C3DShaderDX81(SharedInfos* pSharedInfos) : C3DShader(pSharedInfos) {}

C3DShaderDX81::~C3DShaderDX81() { ReleaseShader(); }

IDirect3DDevice8* C3DShaderDX81::Device() const {
  if (!m_pSharedInfos || !m_pSharedInfos->m_p3DDeviceInfos) return nullptr;
  return static_cast<DeviceInfosDX81*>(m_pSharedInfos->m_p3DDeviceInfos)->m_pDevice;
}

// Direct3D 8 shaders are plain handles without a reference count, so only the device can delete
// them. The handle is forgotten even when no device is left.
void C3DShaderDX81::ReleaseShader() {
  if (!m_dwShader) return;
  if (IDirect3DDevice8* d = Device()) d->DeletePixelShader(m_dwShader);
  m_dwShader = 0;
}

HRESULT C3DShaderDX81::Release() {
  C3DShader::Release();
  ReleaseShader();
  return K_OK;
}

void C3DShaderDX81::Prepare(void* pTarget, DWORD dwValue) {
  if (!m_dwShader || !pTarget) return;
  static_cast<IShaderPrepareTarget*>(pTarget)->Prepare(0, 1, 0, dwValue);
}

// The textures are not used here. Without a shader the call returns early and whatever shader the
// device had stays selected.
void C3DShaderDX81::Bind(C3DTexture*, C3DTexture*, C3DTexture*) {
  if (!m_dwShader) return;
  if (IDirect3DDevice8* d = Device()) d->SetPixelShader(m_dwShader);
}

void C3DShaderDX81::Unbind() {
  // Handle 0 puts the device back on its fixed texture stages.
  if (IDirect3DDevice8* d = Device()) d->SetPixelShader(0);
}

HRESULT C3DShaderDX81::Assemble(const BYTE* pData, DWORD dwSize, const WCHAR* szPath) {
  IDirect3DDevice8* d = Device();
  if (!d) return K_FAIL;
  LPD3DXBUFFER compiled = nullptr;
  const HRESULT assembled =
      szPath ? D3DXAssembleShaderFromFileW(szPath, 0, nullptr, &compiled, nullptr)
             : D3DXAssembleShader(pData, dwSize, 0, nullptr, &compiled, nullptr);
  // Both the result and the buffer are checked, because the code below reads the buffer's pointer.
  if (FAILED(assembled) || !compiled) {
    if (compiled) compiled->Release();
    return K_FAIL;
  }
  DWORD handle = 0;
  const HRESULT created =
      d->CreatePixelShader(static_cast<const DWORD*>(compiled->GetBufferPointer()), &handle);
  // Nothing reads the compiled code once the device has the shader.
  compiled->Release();
  if (FAILED(created)) return K_FAIL;
  // Stored only after success; the loaders have already released the previous handle, so none is
  // overwritten.
  m_dwShader = handle;
  return K_OK;
}

HRESULT C3DShaderDX81::MakeShaderFromAddress(const BYTE* pData, DWORD dwSize,
                                             const WCHAR* szName) {
  Release();
  if (FAILED(C3DShader::MakeShaderFromAddress(pData, dwSize, szName))) return K_FAIL;
  if (!pData) return K_FAIL;
  return Assemble(pData, dwSize, nullptr);
}

HRESULT C3DShaderDX81::LoadShaderFromPacker(PackerRecord* pRecord) {
  Release();
  if (!pRecord || FAILED(C3DShader::LoadShaderFromPacker(pRecord))) return K_FAIL;
  FILE* file = pRecord->pFile;
  const DWORD size = pRecord->dwEntrySize;
  // Reading starts at the file's current position, so the base call must have left it at the
  // entry's data.
  if (!file || size == 0) return K_FAIL;
  // A damaged record may claim more than the packer holds: refuse before allocating it.
  const auto start = ftell(file);
  if (start < 0 || fseek(file, 0, SEEK_END) != 0) return K_FAIL;
  const auto end = ftell(file);
  if (fseek(file, start, SEEK_SET) != 0 || end < start || uint64_t(end - start) < size)
    return K_FAIL;
  // One extra byte holds the terminator set below; the size handed to Assemble leaves it out. The
  // check against the file's remaining length also keeps this sum from wrapping.
  BYTE* buffer = new (std::nothrow) BYTE[size_t(size) + 1];
  if (!buffer) return K_FAIL;
  HRESULT hr = K_FAIL;
  // Reading one item of the full size makes a short read return 0, so a partial text is never
  // assembled.
  if (fread(buffer, size, 1, file) == 1) {
    buffer[size] = 0;
    hr = Assemble(buffer, size, nullptr);
  }
  delete[] buffer;
  return hr;
}

HRESULT C3DShaderDX81::LoadShaderFromFile(const WCHAR* szPath) {
  Release();
  if (!szPath || FAILED(C3DShader::LoadShaderFromFile(szPath))) return K_FAIL;
  return Assemble(nullptr, 0, szPath);
}

/*
 * Compiles a fragment shader text, links it into a program of its own and switches GL between that
 * program and the fixed pipeline. The three loaders follow one path: release the old objects, let
 * the base class accept the request, obtain the text, then call Build. Build stores each handle as
 * soon as it exists, so FreeObjects can clean up after a failure at any later step. A nonzero
 * m_hProgram is what Prepare, Bind and Unbind take as the sign that a shader is usable.
 */
#include "render_gl/3DShaderGL.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Log.h"
#include "Packer.h"
#include "render/3DTexture.h"
// The interface Prepare forwards to is the one the Direct3D shader declares.
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "render_gl/3DDrawBatchGL.h"

namespace {

// Render flags the shader's textures are applied with: every switch a group can carry.
const DWORD kShaderTextureFlags = 0x18C3F;

// Reads size bytes from the file's position into a terminated buffer (free with free());
// null when the file does not hold them.
char* ReadSource(FILE* file, DWORD size) {
  // Reading starts wherever the file stands, so the position is saved, the end is measured and the
  // position is put back.
  const long start = ftell(file);
  if (start < 0 || fseek(file, 0, SEEK_END) != 0) return nullptr;
  const long end = ftell(file);
  if (end < start || fseek(file, start, SEEK_SET) != 0) return nullptr;
  // Checked before allocating, so a wrong size costs no memory: with 1000 bytes in the file,
  // position 900 and size 200, only 100 remain and the result is null.
  if ((long long)size > (long long)(end - start)) return nullptr;
  char* buffer = static_cast<char*>(malloc((size_t)size + 1));
  if (!buffer) return nullptr;
  // A size of 0 skips fread, which would return 0 and look like a failure; the result is then an
  // empty string.
  if (size > 0 && fread(buffer, size, 1, file) != 1) {
    free(buffer);
    return nullptr;
  }
  buffer[size] = 0;
  return buffer;
}

}  // namespace

C3DShaderGL::C3DShaderGL(SharedInfos* pSharedInfos) : C3DShader(pSharedInfos) {}

C3DShaderGL::~C3DShaderGL() {
  C3DShader::Release();
  FreeObjects();
}

// GLEW fills these flags and pointers in glewInit, so before that the answer is false and Build
// stops with K_NO_WINDOW.
bool C3DShaderGL::HasShaderObjects() {
  // A GL without the extension leaves these entry points null.
  return GLEW_ARB_shader_objects && GLEW_ARB_fragment_shader && glCreateShaderObjectARB &&
         glShaderSourceARB && glCompileShaderARB && glCreateProgramObjectARB && glAttachObjectARB &&
         glLinkProgramARB && glUseProgramObjectARB && glGetUniformLocationARB && glUniform1iARB &&
         glDetachObjectARB && glDeleteObjectARB && glGetObjectParameterivARB && glGetInfoLogARB;
}

void C3DShaderGL::FreeObjects() {
  FlushDrawsGL(m_pSharedInfos);
  if (!m_hShader && !m_hProgram) return;
  if (HasShaderObjects()) {
    // Detached first, because GL only marks a shader for deletion while it is still attached to a
    // program.
    if (m_hProgram && m_hShader) glDetachObjectARB(m_hProgram, m_hShader);
    if (m_hProgram) glDeleteObjectARB(m_hProgram);
    if (m_hShader) glDeleteObjectARB(m_hShader);
  }
  // Cleared even when the entry points are absent, so a second call, such as the destructor's
  // after Release, returns early.
  m_hProgram = 0;
  m_hShader = 0;
}

HRESULT C3DShaderGL::Release() {
  C3DShader::Release();
  FreeObjects();
  return K_OK;
}

void C3DShaderGL::Prepare(void* pTarget, DWORD dwValue) {
  if (!m_hProgram || !pTarget) return;
  // The void pointer is cast without a check, so the caller must pass exactly an
  // IShaderPrepareTarget pointer.
  static_cast<IShaderPrepareTarget*>(pTarget)->Prepare(0, 1, 0, dwValue);
}

void C3DShaderGL::Bind(C3DTexture* pTexture0, C3DTexture* pTexture1, C3DTexture* pTexture2) {
  FlushDrawsGL(m_pSharedInfos);
  if (!m_hProgram || !HasShaderObjects()) return;
  glUseProgramObjectARB(m_hProgram);
  // Unit 0 goes last so that it is left active when pTexture0 is given. Blending is global rather
  // than per unit, so the last texture applied also decides the blend state.
  if (pTexture2) pTexture2->Apply(kShaderTextureFlags, 2);
  if (pTexture1) pTexture1->Apply(kShaderTextureFlags, 1);
  if (pTexture0) pTexture0->Apply(kShaderTextureFlags, 0);
  // Samplers take unit numbers, not texture names, and glUniform1iARB writes to the program in
  // use, hence the order. A sampler the shader lacks has location -1, which GL ignores.
  glUniform1iARB(glGetUniformLocationARB(m_hProgram, "Texture0"), 0);
  glUniform1iARB(glGetUniformLocationARB(m_hProgram, "Texture1"), 1);
  glUniform1iARB(glGetUniformLocationARB(m_hProgram, "Texture2"), 2);
}

void C3DShaderGL::Unbind() {
  FlushDrawsGL(m_pSharedInfos);
  if (m_hProgram && HasShaderObjects()) glUseProgramObjectARB(0);
}

HRESULT C3DShaderGL::Build(const char* pSource, GLint iLength, const WCHAR* szOperation) {
  // Expects both handles to be 0, which the loaders ensure by calling Release; a handle still held
  // here would be overwritten and lost.
  FlushDrawsGL(m_pSharedInfos);
  SharedInfos* si = m_pSharedInfos;
  const WCHAR* logPath = si ? si->m_szLogPath : nullptr;
  if (!HasShaderObjects()) {
    PrintLog(logPath, false, u"# C3DShaderGL::%s failed! no shader objects\n", szOperation);
    if (si) si->m_iLastError = K_NO_WINDOW;
    return K_NO_WINDOW;
  }
  m_hShader = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
  if (!m_hShader) {
    PrintLog(logPath, false, u"# C3DShaderGL::%s failed! no shader object\n", szOperation);
    if (si) si->m_iLastError = K_NO_WINDOW;
    return K_NO_WINDOW;
  }
  // The length is passed explicitly, so the text needs no terminator; MakeShaderFromAddress relies
  // on this.
  glShaderSourceARB(m_hShader, 1, &pSource, &iLength);
  glCompileShaderARB(m_hShader);
  // A text that does not compile must not leave a program that draws nothing.
  GLint compiled = 0;
  glGetObjectParameterivARB(m_hShader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
  if (!compiled) {
    // The log is cut to fit the buffer and stays terminated. It has to be read before FreeObjects
    // deletes the object that holds it.
    char info[512] = {};
    glGetInfoLogARB(m_hShader, sizeof(info), nullptr, info);
    PrintLog(logPath, false, u"# C3DShaderGL::%s failed! compile: %S\n", szOperation, info);
    FreeObjects();
    return K_FAIL;
  }
  m_hProgram = glCreateProgramObjectARB();
  if (!m_hProgram) {
    PrintLog(logPath, false, u"# C3DShaderGL::%s failed! no program object\n", szOperation);
    FreeObjects();
    if (si) si->m_iLastError = K_NO_WINDOW;
    return K_NO_WINDOW;
  }
  // Only a fragment shader is attached, so vertices keep going through the fixed-function stage.
  glAttachObjectARB(m_hProgram, m_hShader);
  glLinkProgramARB(m_hProgram);
  GLint linked = 0;
  glGetObjectParameterivARB(m_hProgram, GL_OBJECT_LINK_STATUS_ARB, &linked);
  if (!linked) {
    char info[512] = {};
    glGetInfoLogARB(m_hProgram, sizeof(info), nullptr, info);
    PrintLog(logPath, false, u"# C3DShaderGL::%s failed! link: %S\n", szOperation, info);
    FreeObjects();
    return K_FAIL;
  }
  return K_OK;
}

HRESULT C3DShaderGL::MakeShaderFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName) {
  Release();
  HRESULT hr = C3DShader::MakeShaderFromAddress(pData, dwSize, szName);
  if (FAILED(hr)) return hr;
  // GL takes a negative length to mean terminated text, so a size that would turn negative as a
  // GLint is refused.
  if (!pData || dwSize > (DWORD)INT_MAX) return K_FAIL;
  return Build(reinterpret_cast<const char*>(pData), (GLint)dwSize, u"MakeShaderFromAddress");
}

HRESULT C3DShaderGL::LoadShaderFromPacker(PackerRecord* pRecord) {
  Release();
  HRESULT hr = C3DShader::LoadShaderFromPacker(pRecord);
  if (FAILED(hr)) return hr;
  if (!pRecord || !pRecord->pFile || pRecord->dwEntrySize > (DWORD)INT_MAX) return K_FAIL;
  // The file must stand at the entry's first byte here. It stays open, since it belongs to the
  // record; only the copied text is freed.
  char* source = ReadSource(pRecord->pFile, pRecord->dwEntrySize);
  if (!source) {
    if (m_pSharedInfos)
      PrintLog(m_pSharedInfos->m_szLogPath, false,
               u"# C3DShaderGL::LoadShaderFromPacker failed! \"%s\" not read\n",
               pRecord->szEntryName);
    return K_FAIL;
  }
  hr = Build(source, (GLint)pRecord->dwEntrySize, u"LoadShaderFromPacker");
  free(source);
  return hr;
}

HRESULT C3DShaderGL::LoadShaderFromFile(const WCHAR* szPath) {
  Release();
  HRESULT hr = C3DShader::LoadShaderFromFile(szPath);
  if (FAILED(hr)) return hr;
  const WCHAR* logPath = m_pSharedInfos ? m_pSharedInfos->m_szLogPath : nullptr;
  FILE* file = szPath ? _wfopen(szPath, u"rb") : nullptr;
  if (!file) {
    if (m_pSharedInfos) {
      PrintLog(logPath, false, u"# C3DShaderGL::LoadShaderFromFile failed! \"%s\" is missing !!!\n",
               szPath ? szPath : u"");
      m_pSharedInfos->m_iLastError = K_CANNOT_OPEN_FILE;
    }
    return K_CANNOT_OPEN_FILE;
  }
  char* source = nullptr;
  // Stays -1 when seeking or ftell fails, which skips the read and ends in the "not read" branch
  // after the file is closed.
  long size = -1;
  if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
  if (size >= 0 && size <= INT_MAX && fseek(file, 0, SEEK_SET) == 0)
    source = ReadSource(file, (DWORD)size);
  fclose(file);
  if (!source) {
    PrintLog(logPath, false, u"# C3DShaderGL::LoadShaderFromFile failed! \"%s\" not read\n",
             szPath);
    return K_FAIL;
  }
  hr = Build(source, (GLint)size, u"LoadShaderFromFile");
  // GL keeps its own copy of the text since glShaderSourceARB, so the buffer can go whether or not
  // the build succeeded.
  free(source);
  return hr;
}

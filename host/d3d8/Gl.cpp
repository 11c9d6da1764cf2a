/*
 * Holds the function pointers through which GL calls past 1.1 are made, and fills them by name
 * through SDL. They are null until Load runs, which needs a current GL context, so no call may go
 * through them earlier.
 */
#include "d3d8/Gl.h"

#include <SDL.h>

namespace host::d3d8::gl {

PFNGLACTIVETEXTUREPROC ActiveTexture;
ClientActiveTextureProc ClientActiveTexture;
PFNGLCREATESHADERPROC CreateShader;
PFNGLSHADERSOURCEPROC ShaderSource;
PFNGLCOMPILESHADERPROC CompileShader;
PFNGLGETSHADERIVPROC GetShaderiv;
PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
PFNGLDELETESHADERPROC DeleteShader;
PFNGLCREATEPROGRAMPROC CreateProgram;
PFNGLATTACHSHADERPROC AttachShader;
PFNGLLINKPROGRAMPROC LinkProgram;
PFNGLGETPROGRAMIVPROC GetProgramiv;
PFNGLDELETEPROGRAMPROC DeleteProgram;
PFNGLUSEPROGRAMPROC UseProgram;
PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
PFNGLUNIFORM1IPROC Uniform1i;
PFNGLUNIFORM1FPROC Uniform1f;
PFNGLUNIFORM4FPROC Uniform4f;
PFNGLUNIFORM4FVPROC Uniform4fv;
PFNGLUNIFORMMATRIX4FVPROC UniformMatrix4fv;
PFNGLPROVOKINGVERTEXPROC ProvokingVertex;
PFNGLSECONDARYCOLORPOINTERPROC SecondaryColorPointer;
PFNGLBLENDEQUATIONPROC BlendEquation;

// Writes the looked-up address into the caller's pointer, null included, so a failed lookup clears
// what the pointer held. T carries the entry point's own signature into the cast.
template <class T>
static bool Find(T& entry, const char* name) {
  entry = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
  return entry != nullptr;
}

bool Load() {
  bool ok = true;
  // The &= does not short-circuit: after one failed lookup the rest still run, and ok stays false.
  ok &= Find(ActiveTexture, "glActiveTexture");
  ok &= Find(ClientActiveTexture, "glClientActiveTexture");
  ok &= Find(CreateShader, "glCreateShader");
  ok &= Find(ShaderSource, "glShaderSource");
  ok &= Find(CompileShader, "glCompileShader");
  ok &= Find(GetShaderiv, "glGetShaderiv");
  ok &= Find(GetShaderInfoLog, "glGetShaderInfoLog");
  ok &= Find(DeleteShader, "glDeleteShader");
  ok &= Find(CreateProgram, "glCreateProgram");
  ok &= Find(AttachShader, "glAttachShader");
  ok &= Find(LinkProgram, "glLinkProgram");
  ok &= Find(GetProgramiv, "glGetProgramiv");
  ok &= Find(DeleteProgram, "glDeleteProgram");
  ok &= Find(UseProgram, "glUseProgram");
  ok &= Find(GetUniformLocation, "glGetUniformLocation");
  ok &= Find(Uniform1i, "glUniform1i");
  ok &= Find(Uniform1f, "glUniform1f");
  ok &= Find(Uniform4f, "glUniform4f");
  ok &= Find(Uniform4fv, "glUniform4fv");
  ok &= Find(UniformMatrix4fv, "glUniformMatrix4fv");
  // Tries the core name, then the extension's. Neither result reaches ok, so Load can return true
  // with this pointer null.
  if (!Find(ProvokingVertex, "glProvokingVertex")) Find(ProvokingVertex, "glProvokingVertexEXT");
  ok &= Find(SecondaryColorPointer, "glSecondaryColorPointer");
  ok &= Find(BlendEquation, "glBlendEquation");
  return ok;
}

}  // namespace host::d3d8::gl

// The GL entry points past 1.1, looked up through SDL once a context exists.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace host::d3d8::gl {

extern PFNGLACTIVETEXTUREPROC ActiveTexture;
typedef void(APIENTRYP ClientActiveTextureProc)(GLenum texture);
extern ClientActiveTextureProc ClientActiveTexture;
extern PFNGLCREATESHADERPROC CreateShader;
extern PFNGLSHADERSOURCEPROC ShaderSource;
extern PFNGLCOMPILESHADERPROC CompileShader;
extern PFNGLGETSHADERIVPROC GetShaderiv;
extern PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
extern PFNGLDELETESHADERPROC DeleteShader;
extern PFNGLCREATEPROGRAMPROC CreateProgram;
extern PFNGLATTACHSHADERPROC AttachShader;
extern PFNGLLINKPROGRAMPROC LinkProgram;
extern PFNGLGETPROGRAMIVPROC GetProgramiv;
extern PFNGLDELETEPROGRAMPROC DeleteProgram;
extern PFNGLUSEPROGRAMPROC UseProgram;
extern PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
extern PFNGLUNIFORM1IPROC Uniform1i;
extern PFNGLUNIFORM1FPROC Uniform1f;
extern PFNGLUNIFORM4FPROC Uniform4f;
extern PFNGLUNIFORM4FVPROC Uniform4fv;
extern PFNGLUNIFORMMATRIX4FVPROC UniformMatrix4fv;
extern PFNGLSECONDARYCOLORPOINTERPROC SecondaryColorPointer;
extern PFNGLBLENDEQUATIONPROC BlendEquation;

// Null where the driver lacks it: flat shading then takes GL's last vertex.
extern PFNGLPROVOKINGVERTEXPROC ProvokingVertex;

// False when the context lacks one of the others.
bool Load();

}  // namespace host::d3d8::gl

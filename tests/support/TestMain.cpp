// main() of every test program: tests run headless unless the caller chose otherwise, and
// frames are never held to a display refresh.
#include <dlfcn.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include <host_test.h>

namespace {

// SDL unloads the GL driver when its last window goes; keeping the driver's libraries mapped
// lets the leak checker name them, so the suppressions for the driver's own leaks apply.
void PinGraphicsDriver() {
  const char* libraries[] = {"libEGL.so.1", "libEGL_mesa.so.0", "libGL.so.1", "libGLX_mesa.so.0",
                             "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"};
  for (const char* library : libraries) dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

}  // namespace

// Under the address sanitizer the leak check at exit also scans each thread's dynamic
// thread-local blocks, as it recorded them from the calls that find them; with this machine's
// GL driver one record comes out as a bogus range, and the check crashes reading it after the
// tests have passed. The blocks are left unrecorded: what they alone point to is the driver's.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  PinGraphicsDriver();
  host::test::SetFramePacing(false);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

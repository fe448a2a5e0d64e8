// Linked into every test program: the environment the tests expect, also when
// a test program is started by hand rather than through ctest.

#include <cstdlib>

namespace {
struct TestEnvironment {
  TestEnvironment() {
    // No window and no sound device; a value already set wins.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("QM_QUILLMERE", QM_QUILLMERE_PATH, 0);
    // Tests run side by side: a bot plans on its own thread.
    setenv("QM_AUTOPLAY_THREADS", "1", 0);
  }
} const g_testEnvironment;
}  // namespace

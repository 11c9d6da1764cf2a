// A modal wait that SIGINT and SIGTERM end, as they end a program waiting on a Windows
// message box.
#pragma once

#include <functional>

namespace host {

// Runs show on the calling thread. show waits for a person, usually through a child process
// (SDL's message boxes are one); when SIGINT or SIGTERM comes meanwhile, the children that show
// started are ended, so that it returns, and the signal then goes on to the handling the program
// had for it. A wait that cannot be ended that way ends with the program. A signal the program
// ignores stays ignored. Answers the signal that ended the wait, or 0 when show returned by
// itself.
int RunUntilSignalled(const std::function<void()>& show);

}  // namespace host

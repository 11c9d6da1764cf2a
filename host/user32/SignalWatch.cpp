#include "user32/SignalWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace host {

namespace {

const int kSignals[] = {SIGINT, SIGTERM};
const char kDone = 'd';
// How long a wait may take to end once its children are gone.
const int kEndMilliseconds = 2000;

volatile sig_atomic_t g_signal = 0;
int g_wake = -1;  // write end of the watcher's pipe, for the handler

// A full pipe already holds what the watcher needs to know.
void Send(int fd, char byte) {
  while (write(fd, &byte, 1) < 0 && errno == EINTR) {
  }
}

void OnSignal(int signalNumber) {
  const int saved = errno;
  g_signal = signalNumber;
  Send(g_wake, (char)signalNumber);
  errno = saved;
}

// The live children of one thread of this process.
std::vector<pid_t> ChildrenOf(pid_t thread) {
  std::vector<pid_t> children;
  std::ifstream list("/proc/self/task/" + std::to_string(thread) + "/children");
  pid_t pid;
  while (list >> pid) children.push_back(pid);
  return children;
}

// Reads the next byte of the pipe within the time given; 0 when none came.
char NextByte(int fd, int milliseconds) {
  pollfd p = {fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&p, 1, milliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return 0;
    char byte = 0;
    const ssize_t n = read(fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? byte : 0;
  }
}

// Waits on its own thread for a signal or for the end of the wait.
void Watch(int fd, pid_t waiter, std::vector<pid_t> before) {
  char byte = NextByte(fd, -1);
  if (byte == 0 || byte == kDone) return;
  const int signalNumber = (unsigned char)byte;
  for (pid_t child : ChildrenOf(waiter))
    if (std::find(before.begin(), before.end(), child) == before.end()) kill(child, SIGKILL);
  // The children inherit the handler and may write to the pipe too: only the end counts now.
  for (;;) {
    byte = NextByte(fd, kEndMilliseconds);
    if (byte == kDone) return;
    if (byte == 0) break;
  }
  // Nothing to end but the program itself.
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

}  // namespace

int RunUntilSignalled(const std::function<void()>& show) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    show();
    return 0;
  }
  g_signal = 0;
  g_wake = fds[1];
  struct sigaction previous[2];
  bool installed[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    if (sigaction(kSignals[i], nullptr, &previous[i]) != 0) continue;
    if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    installed[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
  const pid_t waiter = gettid();
  std::thread watcher(Watch, fds[0], waiter, ChildrenOf(waiter));

  show();

  Send(fds[1], kDone);
  watcher.join();
  for (int i = 0; i < 2; ++i)
    if (installed[i]) sigaction(kSignals[i], &previous[i], nullptr);
  g_wake = -1;
  close(fds[0]);
  close(fds[1]);
  const int signalNumber = g_signal;
  // The program hears of the signal as if the wait had never caught it.
  if (signalNumber) raise(signalNumber);
  return signalNumber;
}

}  // namespace host

// The wait of a message box under SIGINT and SIGTERM: the box (a child process, as SDL shows
// it) is ended, the signal goes on to the program's own handling, and nothing else is touched.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "user32/SignalWatch.h"

namespace {

volatile sig_atomic_t g_heard = 0;
void Hear(int signalNumber) { g_heard = signalNumber; }

// The program's own handling of both signals while a test runs.
class SignalWatch : public testing::Test {
 protected:
  void SetUp() override {
    g_heard = 0;
    struct sigaction action = {};
    action.sa_handler = Hear;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &m_previous[0]);
    sigaction(SIGTERM, &action, &m_previous[1]);
  }
  void TearDown() override {
    sigaction(SIGINT, &m_previous[0], nullptr);
    sigaction(SIGTERM, &m_previous[1], nullptr);
  }

  struct sigaction m_previous[2];
};

pid_t Sleeper(const char* seconds) {
  const pid_t child = fork();
  if (child == 0) {
    execlp("sleep", "sleep", seconds, (char*)nullptr);
    _exit(127);
  }
  return child;
}

// Waits for the child as SDL waits for its box, through interruptions.
int WaitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

TEST_F(SignalWatch, ABoxThatEndsByItselfLeavesTheHandlingAsItWas) {
  int status = -1;
  EXPECT_EQ(host::RunUntilSignalled([&] { status = WaitFor(Sleeper("0")); }), 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(g_heard, 0);
  struct sigaction now;
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, Hear);
}

TEST_F(SignalWatch, EachSignalEndsTheBoxAndReachesTheProgram) {
  for (int signalNumber : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    g_heard = 0;
    int status = 0;
    const int ended = host::RunUntilSignalled([&] {
      const pid_t box = Sleeper("30");
      kill(getpid(), signalNumber);
      status = WaitFor(box);
    });
    EXPECT_EQ(ended, signalNumber);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(g_heard, signalNumber);
  }
}

TEST_F(SignalWatch, OnlyTheBoxIsEnded) {
  const pid_t older = Sleeper("30");
  int status = 0;
  EXPECT_EQ(host::RunUntilSignalled([&] {
              const pid_t box = Sleeper("30");
              kill(getpid(), SIGTERM);
              status = WaitFor(box);
            }),
            SIGTERM);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(waitpid(older, &status, WNOHANG), 0) << "a child from before the box was ended";
  kill(older, SIGKILL);
  WaitFor(older);
}

TEST_F(SignalWatch, AnIgnoredSignalStaysIgnored) {
  signal(SIGINT, SIG_IGN);
  int status = 0;
  EXPECT_EQ(host::RunUntilSignalled([&] {
              const pid_t box = Sleeper("0.2");
              kill(getpid(), SIGINT);
              status = WaitFor(box);
            }),
            0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(g_heard, 0);
}

}  // namespace

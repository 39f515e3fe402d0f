// A call that must never wait forever (on a FIFO with no writer, say), run in a child
// process that a timer ends, so such a wait fails in seconds instead of hanging the
// test.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace duvo::testing {

// What the timer's end looks like in the status bounded_child returns.
constexpr int ended_by_timer = -SIGALRM;

// Runs fn() in a child process ended after seconds; its status (fn's result), or
// -signal when a signal ended it (ended_by_timer: fn was still waiting).
template <typename Fn>
int bounded_child(Fn fn, unsigned seconds = 5) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGALRM, SIG_DFL);
    alarm(seconds);
    _exit(fn());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace duvo::testing

/*
 * Forks, runs the callable in the child, and hands its result back to the parent through the wait
 * status.
 */
#include "support/in_child.h"

#include <sys/wait.h>
#include <unistd.h>

namespace callroll::testkit {

int inChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
  // otherwise run or be flushed twice.
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace callroll::testkit

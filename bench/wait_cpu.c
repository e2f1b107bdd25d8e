/* Measures what a run costs while it waits for a key: starts the program in
 * a board directory with a pseudo-terminal as its console, waits until it
 * has gone quiet (it shows the bulletin and then waits at the prompt), and
 * reads the CPU time it takes over the next SECONDS seconds. Then it answers
 * the prompt with S and lets the run end.
 *
 *   wait_cpu PROGRAM DIRECTORY local|remote SECONDS
 *
 * local: the caller is the console. remote: the caller's line is a second
 * pseudo-terminal, linked as DIRECTORY/COM1 (the drop file there must name
 * COM1:); the console is polled as well. Prints "wait_cpu_ms value" and
 * "run_cpu_ms value" (the whole run, from wait4).
 *
 * System calls: posix_openpt and the pty calls, fork, setsid, ioctl
 * TIOCSCTTY, execv, poll, read, write, symlink, waitid, wait4; the CPU time in the
 * window is the first field of /proc/PID/schedstat (nanoseconds on a CPU). */

#define _GNU_SOURCE

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "child_program.h"

enum { kQuietMs = 500, kStartLimitMs = 10000 };

struct pty {
  int master;
  char slave[128];
};

static void fail(const char *what) {
  perror(what);
  exit(1);
}

static struct pty open_pty(void) {
  struct pty pty;
  pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0 ||
      ptsname_r(pty.master, pty.slave, sizeof pty.slave) != 0)
    fail("wait_cpu: pseudo-terminal");
  return pty;
}

static long long now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* Reads and drops what the program sends on either pty for up to limit ms,
 * adding the bytes to received; answers whether anything came. */
static int drain(const int *masters, int count, int limit_ms, long *received) {
  struct pollfd polls[2];
  for (int i = 0; i < count; ++i) polls[i] = (struct pollfd){masters[i], POLLIN, 0};
  int got_any = 0;
  long long deadline = now_ms() + limit_ms;
  for (long long left = limit_ms; left > 0; left = deadline - now_ms()) {
    if (poll(polls, (nfds_t)count, (int)left) <= 0) break;
    for (int i = 0; i < count; ++i) {
      char buffer[4096];
      ssize_t got = (polls[i].revents & POLLIN) ? read(masters[i], buffer, sizeof buffer) : 0;
      if (got > 0) {
        received[i] += got;
        got_any = 1;
      }
      if (polls[i].revents & (POLLHUP | POLLERR)) polls[i].fd = -1;
    }
  }
  return got_any;
}

/* Whether the child has ended, leaving it to be waited for. */
static int has_ended(pid_t child) {
  siginfo_t info;
  memset(&info, 0, sizeof info);
  return waitid(P_PID, (id_t)child, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}

static double cpu_ms(pid_t child) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%ld/schedstat", (long)child);
  FILE *file = fopen(path, "r");
  unsigned long long nanoseconds = 0;
  if (file == NULL || fscanf(file, "%llu", &nanoseconds) != 1) fail("wait_cpu: schedstat");
  fclose(file);
  return (double)nanoseconds / 1e6;
}

int main(int argc, char **argv) {
  if (argc != 5 || (strcmp(argv[3], "local") != 0 && strcmp(argv[3], "remote") != 0)) {
    fprintf(stderr, "usage: wait_cpu PROGRAM DIRECTORY local|remote SECONDS\n");
    return 2;
  }
  const char *program = argv[1];
  const char *directory = argv[2];
  int remote = strcmp(argv[3], "remote") == 0;
  int seconds = atoi(argv[4]);

  struct pty console = open_pty();
  struct pty line = {-1, ""};
  if (remote) {
    char link[4096];
    line = open_pty();
    snprintf(link, sizeof link, "%s/COM1", directory);
    unlink(link);
    if (symlink(line.slave, link) != 0) fail("wait_cpu: COM1 link");
  }

  pid_t child = fork();
  if (child < 0) fail("wait_cpu: fork");
  if (child == 0) {
    setsid();
    int slave = open(console.slave, O_RDWR);
    if (slave >= 0 && ioctl(slave, TIOCSCTTY, 0) != 0) _exit(126);
    exec_program(slave, directory, program, NULL);
  }

  int masters[2] = {console.master, line.master};
  int count = remote ? 2 : 1;
  long received[2] = {0, 0};
  long long give_up = now_ms() + kStartLimitMs;
  while (drain(masters, count, kQuietMs, received))
    if (now_ms() > give_up) break;
  if (has_ended(child) || received[remote] == 0) {
    fprintf(stderr, "wait_cpu: the run did not show the bulletin and wait for a key\n");
    return 1;
  }

  double before = cpu_ms(child);
  drain(masters, count, seconds * 1000, received);
  double after = cpu_ms(child);
  if (has_ended(child)) {
    fprintf(stderr, "wait_cpu: the run ended during the wait\n");
    return 1;
  }

  if (write(remote ? line.master : console.master, "S", 1) != 1) fail("wait_cpu: key");
  int status = 0;
  struct rusage usage;
  for (long long stop = now_ms() + 5000; !has_ended(child);) {
    drain(masters, count, 100, received);
    if (now_ms() > stop) kill(child, SIGTERM);
  }
  if (wait4(child, &status, 0, &usage) != child) fail("wait_cpu: wait4");
  if (remote) {
    char link[4096];
    snprintf(link, sizeof link, "%s/COM1", directory);
    unlink(link);
  }

  printf("wait_cpu_ms %.3f\n", after - before);
  printf("run_cpu_ms %.3f\n", (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                                  (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
  return 0;
}

/* Measures the peak resident size of a program: starts it RUNS times in a
 * directory and prints the largest peak of any run.
 *
 *   peak_rss RUNS DIRECTORY PROGRAM
 *
 * The program gets no arguments, /dev/null for input and output, and the
 * directory as its working directory. Prints "max_rss_kib value" and
 * "launcher_rss_kib value" (the most that a child of this launcher held
 * just before its exec, which ru_maxrss counts too).
 *
 * A child's peak (ru_maxrss from wait4) is the largest of its image before
 * the exec and after it, and before the exec it is a copy of its parent: a
 * launcher that holds more than the program measured would report its own
 * size. This one is linked statically and allocates nothing, so it holds
 * far less than any program it measures; launcher_rss_kib shows that it
 * did.
 *
 * System calls: fork, pipe2, chdir, open, read, write, dup2, execv, wait4. */

#define _GNU_SOURCE

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_program.h"

/* This process's peak resident size so far, from /proc/self/status (VmHWM). */
static long own_peak_kib(void) {
  int fd = open("/proc/self/status", O_RDONLY);
  if (fd < 0) return -1;
  static char status[8192];
  ssize_t got = read(fd, status, sizeof status - 1);
  close(fd);
  if (got <= 0) return -1;
  status[got] = '\0';
  const char *line = strstr(status, "\nVmHWM:");
  return line == NULL ? -1 : atol(line + strlen("\nVmHWM:"));
}

/* The run's peak; *before_exec is the child's own just before its exec. */
static long run_once(const char *directory, const char *program, long *before_exec) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    perror("peak_rss: pipe2");
    exit(1);
  }
  pid_t child = fork();
  if (child < 0) {
    perror("peak_rss: fork");
    exit(1);
  }
  if (child == 0) {
    long peak = own_peak_kib();
    (void)!write(report[1], &peak, sizeof peak);
    exec_program(open("/dev/null", O_RDWR), directory, program, NULL);
  }
  close(report[1]);
  if (read(report[0], before_exec, sizeof *before_exec) != (ssize_t)sizeof *before_exec) {
    *before_exec = -1;
  }
  close(report[0]);
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "peak_rss: %s failed in %s\n", program, directory);
    exit(1);
  }
  return usage.ru_maxrss;
}

int main(int argc, char **argv) {
  if (argc != 4 || atoi(argv[1]) < 1) {
    fprintf(stderr, "usage: peak_rss RUNS DIRECTORY PROGRAM\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  long largest = 0;
  long launcher = 0;
  for (int run = 0; run < runs; ++run) {
    long before_exec = 0;
    long peak = run_once(argv[2], argv[3], &before_exec);
    if (before_exec > launcher) launcher = before_exec;
    if (peak > largest) largest = peak;
  }
  printf("max_rss_kib %ld\n", largest);
  printf("launcher_rss_kib %ld\n", launcher);
  return 0;
}

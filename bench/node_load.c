/* Many nodes of one board calling in a loop: each node is a process that,
 * until the time is up (or it has made ROUNDS calls, when given), writes
 * its drop file for a new caller and runs the door in its node directory,
 * one call after another. Reports the calls made, calls per second of the
 * time the calls took, the mean and slowest call, and writes every
 * caller's name to a file, so that the script can tell callers lost.
 *
 *   node_load PROGRAM BOARD NODES SECONDS NAMES [ROUNDS]
 *
 * BOARD holds node1 ... nodeNODES, each with its callroll.cfg, and the drop
 * file template DOOR.SYS.template (its line 10, the caller's name, is
 * replaced by "LOAD <node> CALL <n>"). One line per figure on standard
 * output, "name value", for bench/load.sh to read.
 *
 * System calls: fork, chdir, open, write, dup2, execv, waitpid, pipe,
 * clock_gettime. */

#define _DEFAULT_SOURCE

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "child_program.h"

enum { kTemplateLimit = 8192, kNameLine = 10 };

struct call_result {
  double seconds;
  int status;
  int node;
  int call;
};

static double now_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* The template with its line 10 replaced by name; CR LF line ends kept. */
static int write_drop_file(const char *template_text, const char *name) {
  int fd = open("DOOR.SYS", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return -1;
  int line = 1;
  const char *p = template_text;
  while (*p != '\0') {
    const char *end = strstr(p, "\r\n");
    size_t length = end != NULL ? (size_t)(end - p) + 2 : strlen(p);
    if (line == kNameLine) {
      if (write(fd, name, strlen(name)) < 0 || write(fd, "\r\n", 2) != 2) return -1;
    } else if (write(fd, p, length) != (ssize_t)length) {
      return -1;
    }
    p += length;
    ++line;
  }
  return close(fd);
}

static int run_door(const char *program) {
  pid_t child = fork();
  if (child == 0) exec_program(open("/dev/null", O_RDWR), NULL, program, NULL);
  int status = -1;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return status;
}

/* One node's loop; each call's result goes down the pipe. */
static void node_loop(const char *program, const char *board, int node, double until, int rounds,
                      const char *template_text, int out) {
  char directory[4096];
  snprintf(directory, sizeof directory, "%s/node%d", board, node);
  if (chdir(directory) != 0) _exit(1);
  for (int call = 1; now_seconds() < until && (rounds == 0 || call <= rounds); ++call) {
    char name[64];
    snprintf(name, sizeof name, "LOAD %d CALL %d", node, call);
    if (write_drop_file(template_text, name) != 0) _exit(1);
    struct call_result result = {0, 0, node, call};
    double start = now_seconds();
    result.status = run_door(program);
    result.seconds = now_seconds() - start;
    if (write(out, &result, sizeof result) != (ssize_t)sizeof result) _exit(1);
  }
  _exit(0);
}

int main(int argc, char **argv) {
  if (argc != 6 && argc != 7) {
    fprintf(stderr, "usage: node_load PROGRAM BOARD NODES SECONDS NAMES [ROUNDS]\n");
    return 2;
  }
  const char *program = argv[1];
  const char *board = argv[2];
  int nodes = atoi(argv[3]);
  double seconds = atof(argv[4]);
  FILE *names = fopen(argv[5], "w");
  int rounds = argc == 7 ? atoi(argv[6]) : 0;
  if (nodes < 1 || seconds <= 0 || rounds < 0 || names == NULL) return 2;

  char template_path[4096];
  snprintf(template_path, sizeof template_path, "%s/DOOR.SYS.template", board);
  static char template_text[kTemplateLimit];
  int template_fd = open(template_path, O_RDONLY);
  ssize_t template_size =
      template_fd < 0 ? -1 : read(template_fd, template_text, sizeof template_text - 1);
  if (template_size <= 0) return 2;

  /* Results are smaller than PIPE_BUF, so the nodes' writes never mix. */
  int results[2];
  if (pipe(results) != 0) return 2;
  double start = now_seconds();
  double until = start + seconds;
  for (int node = 1; node <= nodes; ++node) {
    if (fork() == 0) {
      close(results[0]);
      node_loop(program, board, node, until, rounds, template_text, results[1]);
    }
  }
  close(results[1]);

  long calls = 0, failed = 0;
  double total = 0, slowest = 0;
  struct call_result result;
  while (read(results[0], &result, sizeof result) == (ssize_t)sizeof result) {
    ++calls;
    total += result.seconds;
    if (result.seconds > slowest) slowest = result.seconds;
    if (result.status != 0) ++failed;
    fprintf(names, "LOAD %d CALL %d\n", result.node, result.call);
  }
  while (wait(NULL) > 0) {
  }
  double elapsed = now_seconds() - start;
  fclose(names);
  printf("calls %ld\n", calls);
  printf("calls_per_second %.1f\n", (double)calls / elapsed);
  printf("mean_call_ms %.2f\n", calls > 0 ? total / (double)calls * 1000 : 0.0);
  printf("slowest_call_ms %.1f\n", slowest * 1000);
  printf("failed_calls %ld\n", failed);
  return 0;
}

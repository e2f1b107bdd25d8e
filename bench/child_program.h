/* The child's side of the harnesses that start a program: the program run
 * with one descriptor as its input, output and error, in the directory
 * given (none: where the harness is), with one argument or none. Does not
 * return: the child exits 126 when the set-up fails, 127 when the exec
 * does.
 *
 * System calls: chdir, dup2, execv. */

#ifndef CALLROLL_BENCH_CHILD_PROGRAM_H
#define CALLROLL_BENCH_CHILD_PROGRAM_H

#include <stddef.h>
#include <unistd.h>

static void exec_program(int io, const char *directory, const char *program, const char *argument) {
  if (io < 0 || (directory != NULL && chdir(directory) != 0)) _exit(126);
  dup2(io, 0);
  dup2(io, 1);
  dup2(io, 2);
  char *const arguments[] = {(char *)program, (char *)argument, NULL};
  execv(program, arguments);
  _exit(127);
}

#endif

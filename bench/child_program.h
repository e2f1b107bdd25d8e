/* The child's side of the harnesses that start a program: the program run
 * with one descriptor as its input, output and error, in the directory
 * given (none: where the harness is), with the arguments given. Does not
 * return: the child exits 126 when the set-up fails, 127 when the exec
 * does.
 *
 * System calls: chdir, dup2, execv. */

#ifndef CALLROLL_BENCH_CHILD_PROGRAM_H
#define CALLROLL_BENCH_CHILD_PROGRAM_H

#include <stddef.h>
#include <unistd.h>

/* arguments: the program's arguments after its name, NULL-terminated; NULL
 * for none. */
static void exec_program(int io, const char *directory, const char *program,
                         char *const *arguments) {
  if (io < 0 || (directory != NULL && chdir(directory) != 0)) _exit(126);
  dup2(io, 0);
  dup2(io, 1);
  dup2(io, 2);
  enum { kMostArguments = 8 };
  char *argv[kMostArguments + 2] = {(char *)program};
  for (int i = 0; arguments != NULL && arguments[i] != NULL && i < kMostArguments; ++i)
    argv[i + 1] = arguments[i];
  execv(program, argv);
  _exit(127);
}

#endif

/* Times two programs side by side: runs them in turn in one directory, each
 * pair in alternating order so that neither always comes first, and reports
 * the median wall time of each and its quartiles, and the median and
 * quartiles of the pairs' ratios (second over first) and of their differences (second less first).
 * Peak resident size is bench/peak_rss.c's: a child of this harness starts
 * as a copy of it, so its peak would count the harness's memory too.
 *
 *   paired_runs RUNS DIRECTORY FIRST SECOND [ARGUMENT...]
 *
 * The programs get no arguments but the ARGUMENTs, which go to SECOND alone
 * (callroll --version, for the cost of the door's image; callroll-view
 * --json CALLERS.ANS), /dev/null for
 * input and output, and the directory as their working directory. One line per figure on standard
 * output, "name value", for bench/run.sh to read.
 *
 * System calls: fork, chdir, open, dup2, execv, waitpid, clock_gettime. */

#define _DEFAULT_SOURCE

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "child_program.h"

enum { kWarmUpPairs = 5 };

static double now_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static double run_once(const char *directory, const char *program, char *const *arguments) {
  double start = now_seconds();
  pid_t child = fork();
  if (child < 0) {
    perror("paired_runs: fork");
    exit(1);
  }
  if (child == 0) exec_program(open("/dev/null", O_RDWR), directory, program, arguments);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "paired_runs: %s failed in %s\n", program, directory);
    exit(1);
  }
  return now_seconds() - start;
}

static int by_value(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

/* The value at fraction p (0 to 1) of the sorted values, between the two
 * nearest where it falls between them. */
static double quantile(double *values, int count, double p) {
  qsort(values, (size_t)count, sizeof *values, by_value);
  double at = p * (count - 1);
  int below = (int)at;
  if (below + 1 >= count) return values[count - 1];
  return values[below] + (at - below) * (values[below + 1] - values[below]);
}

int main(int argc, char **argv) {
  if (argc < 5 || atoi(argv[1]) < 1) {
    fprintf(stderr, "usage: paired_runs RUNS DIRECTORY FIRST SECOND [ARGUMENT...]\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  const char *directory = argv[2];
  const char *programs[2] = {argv[3], argv[4]};
  char *const *arguments[2] = {NULL, argv + 5};
  double *walls[2] = {malloc(sizeof(double) * (size_t)runs), malloc(sizeof(double) * (size_t)runs)};
  double *ratios = malloc(sizeof(double) * (size_t)runs);
  double *differences = malloc(sizeof(double) * (size_t)runs);
  if (walls[0] == NULL || walls[1] == NULL || ratios == NULL || differences == NULL) return 1;

  for (int pair = -kWarmUpPairs; pair < runs; ++pair) {
    double got[2];
    int first = pair & 1;
    got[first] = run_once(directory, programs[first], arguments[first]);
    got[1 - first] = run_once(directory, programs[1 - first], arguments[1 - first]);
    if (pair < 0) continue;
    for (int p = 0; p < 2; ++p) walls[p][pair] = got[p];
    ratios[pair] = got[1] / got[0];
    differences[pair] = got[1] - got[0];
  }

  const char *names[2] = {"first", "second"};
  for (int p = 0; p < 2; ++p) {
    printf("%s_median_ms %.3f\n", names[p], quantile(walls[p], runs, 0.5) * 1e3);
    printf("%s_lower_quartile_ms %.3f\n", names[p], quantile(walls[p], runs, 0.25) * 1e3);
    printf("%s_upper_quartile_ms %.3f\n", names[p], quantile(walls[p], runs, 0.75) * 1e3);
  }
  printf("median_pair_ratio %.3f\n", quantile(ratios, runs, 0.5));
  printf("lower_quartile_pair_ratio %.3f\n", quantile(ratios, runs, 0.25));
  printf("upper_quartile_pair_ratio %.3f\n", quantile(ratios, runs, 0.75));
  printf("median_pair_difference_us %.1f\n", quantile(differences, runs, 0.5) * 1e6);
  printf("lower_quartile_pair_difference_us %.1f\n", quantile(differences, runs, 0.25) * 1e6);
  printf("upper_quartile_pair_difference_us %.1f\n", quantile(differences, runs, 0.75) * 1e6);
  free(differences);
  free(ratios);
  free(walls[1]);
  free(walls[0]);
  return 0;
}

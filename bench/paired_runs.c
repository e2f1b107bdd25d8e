/* Times two programs side by side: runs them in turn in one directory, each
 * pair in alternating order so that neither always comes first, and reports
 * the median wall time of each, the median of the pairs' ratios (second over
 * first) and of their differences (second less first), and the largest peak
 * resident size of each.
 *
 *   paired_runs RUNS DIRECTORY FIRST SECOND
 *
 * The programs get no arguments, /dev/null for input and output, and the
 * directory as their working directory. One line per figure on standard
 * output, "name value", for bench/run.sh to read.
 *
 * System calls: fork, chdir, open, dup2, execv, wait4 (for the child's
 * resource use), clock_gettime. */

#define _DEFAULT_SOURCE

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kWarmUpPairs = 5 };

struct run {
  double wall_seconds;
  long max_rss_kib;
};

static double now_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static struct run run_once(const char *directory, const char *program) {
  double start = now_seconds();
  pid_t child = fork();
  if (child < 0) {
    perror("paired_runs: fork");
    exit(1);
  }
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(directory) != 0) _exit(126);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    char *const arguments[] = {(char *)program, NULL};
    execv(program, arguments);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "paired_runs: %s failed in %s\n", program, directory);
    exit(1);
  }
  struct run result = {now_seconds() - start, usage.ru_maxrss};
  return result;
}

static int by_value(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

static double median(double *values, int count) {
  qsort(values, (size_t)count, sizeof *values, by_value);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char **argv) {
  if (argc != 5 || atoi(argv[1]) < 1) {
    fprintf(stderr, "usage: paired_runs RUNS DIRECTORY FIRST SECOND\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  const char *directory = argv[2];
  const char *programs[2] = {argv[3], argv[4]};
  double *walls[2] = {malloc(sizeof(double) * (size_t)runs), malloc(sizeof(double) * (size_t)runs)};
  double *ratios = malloc(sizeof(double) * (size_t)runs);
  double *differences = malloc(sizeof(double) * (size_t)runs);
  long max_rss[2] = {0, 0};
  if (walls[0] == NULL || walls[1] == NULL || ratios == NULL || differences == NULL) return 1;

  for (int pair = -kWarmUpPairs; pair < runs; ++pair) {
    struct run got[2];
    int first = pair & 1;
    got[first] = run_once(directory, programs[first]);
    got[1 - first] = run_once(directory, programs[1 - first]);
    if (pair < 0) continue;
    for (int p = 0; p < 2; ++p) {
      walls[p][pair] = got[p].wall_seconds;
      if (got[p].max_rss_kib > max_rss[p]) max_rss[p] = got[p].max_rss_kib;
    }
    ratios[pair] = got[1].wall_seconds / got[0].wall_seconds;
    differences[pair] = got[1].wall_seconds - got[0].wall_seconds;
  }

  printf("first_median_ms %.3f\n", median(walls[0], runs) * 1e3);
  printf("second_median_ms %.3f\n", median(walls[1], runs) * 1e3);
  printf("median_pair_ratio %.3f\n", median(ratios, runs));
  printf("median_pair_difference_us %.1f\n", median(differences, runs) * 1e6);
  printf("first_max_rss_kib %ld\n", max_rss[0]);
  printf("second_max_rss_kib %ld\n", max_rss[1]);
  free(differences);
  free(ratios);
  free(walls[1]);
  free(walls[0]);
  return 0;
}

/* The least a door must do for one call, the baseline bench/run.sh times
 * CALLROLL against: read the configuration, the drop file and the colour
 * bulletin, and write both bulletins, each through a temporary file that is
 * flushed (fsync) and renamed over the old one.
 *
 * System calls: open, fstat, read, write, fsync, close, rename.
 * Left out: everything CALLROLL does beyond that file I/O (the clock, the
 * console, the signals, the list lock, the checks on links and permissions).
 *
 * The colour bulletin goes back as it was read. The plain one is the colour
 * one less its escape sequences, with the control code line cut to the head
 * code and FF as the plain variant has it. On a full list those are the very
 * bytes, and so the sizes, that a run of CALLROLL writes. Run it in a board
 * directory; no arguments. */

#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

struct bytes {
  char *data;
  size_t size;
};

static void fail(const char *what, const char *path) {
  fprintf(stderr, "minimal_door: %s %s: %s\n", what, path, strerror(errno));
  exit(1);
}

static struct bytes read_file(const char *path) {
  struct bytes file = {NULL, 0};
  struct stat status;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fstat(fd, &status) != 0) fail("cannot open", path);
  file.data = malloc((size_t)status.st_size + 1);  /* + 1: never malloc(0) */
  if (file.data == NULL) fail("no memory for", path);
  for (;;) {
    ssize_t got = read(fd, file.data + file.size, (size_t)status.st_size - file.size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail("cannot read", path);
    if (got == 0) break;
    file.size += (size_t)got;
  }
  close(fd);
  return file;
}

static void replace_file(const char *path, const char *data, size_t size) {
  char temporary[4096];
  const char *slash = strrchr(path, '/');
  int directory = slash == NULL ? 0 : (int)(slash - path + 1);
  snprintf(temporary, sizeof temporary, "%.*s.%s.%ld.tmp", directory, path, path + directory,
           (long)getpid());
  int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) fail("cannot create", temporary);
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) fail("cannot write", temporary);
    data += written;
    size -= (size_t)written;
  }
  if (fsync(fd) != 0 || close(fd) != 0) fail("cannot flush", temporary);
  if (rename(temporary, path) != 0) fail("cannot rename", temporary);
}

/* Where the line after the one starting at at begins; lines end at CR LF, a
 * lone CR or a lone LF. */
static size_t next_line(const struct bytes *file, size_t at) {
  while (at < file->size && file->data[at] != '\r' && file->data[at] != '\n') ++at;
  if (at < file->size && file->data[at++] == '\r' && at < file->size && file->data[at] == '\n')
    ++at;
  return at;
}

/* Line number (from 1) of the configuration, cut at ";" and without its
 * trailing blanks. */
static char *config_line(const struct bytes *config, int number) {
  size_t start = 0;
  for (int line = 1; line < number; ++line) start = next_line(config, start);
  size_t end = start;
  while (end < config->size && config->data[end] != '\r' && config->data[end] != '\n' &&
         config->data[end] != ';')
    ++end;
  while (end > start && config->data[end - 1] == ' ') --end;
  char *text = strndup(config->data + start, end - start);
  if (text == NULL) fail("no memory for", "callroll.cfg");
  return text;
}

/* Copies from to out without ESC "[" parameters and final byte; answers the
 * number of bytes written. */
static size_t without_escapes(const char *from, size_t size, char *out) {
  size_t kept = 0;
  for (size_t at = 0; at < size; ++at) {
    if (from[at] == 27 && at + 1 < size && from[at + 1] == '[') {
      at += 2;
      while (at < size && (from[at] < 0x40 || from[at] > 0x7e)) ++at;
      continue;
    }
    out[kept++] = from[at];
  }
  return kept;
}

int main(void) {
  struct bytes config = read_file("callroll.cfg");
  char *drop_path = config_line(&config, 2);
  char *plain_path = config_line(&config, 3);
  char *colour_path = config_line(&config, 4);
  struct bytes drop = read_file(drop_path);
  struct bytes colour = read_file(colour_path);

  char *plain = malloc(colour.size + 1);
  if (plain == NULL) fail("no memory for", plain_path);
  const char *first_end = memchr(colour.data, '\r', colour.size);
  size_t first_size = first_end == NULL ? colour.size : (size_t)(first_end - colour.data);
  size_t size = without_escapes(colour.data, first_size, plain);
  while (size > 0 && plain[size - 1] == ' ') --size;
  plain[size++] = '\f';
  size += without_escapes(colour.data + first_size, colour.size - first_size, plain + size);

  replace_file(colour_path, colour.data, colour.size);
  replace_file(plain_path, plain, size);
  free(plain);
  free(colour.data);
  free(drop.data);
  free(colour_path);
  free(plain_path);
  free(drop_path);
  free(config.data);
  return 0;
}

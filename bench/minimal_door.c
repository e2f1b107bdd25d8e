/* The least a door must do for one call, the floor bench/run.sh times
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
 * directory; no arguments.
 *
 * Built statically, so that it loads nothing, and each bulletin goes out in
 * writes of WRITE_BUFFER bytes: the plain one is made in a buffer of that
 * size, never whole. README.md ("Performance") gives the sizes tried.
 *
 * Built with ONLY_READS it stops after the drop file: the floor of a run
 * whose caller is on the excluded list. */

#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef WRITE_BUFFER
#define WRITE_BUFFER 65536
#endif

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
  file.data = malloc((size_t)status.st_size + 1); /* + 1: never malloc(0) */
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

/* A temporary file beside path, written through one buffer, then flushed and
 * renamed over path. */
struct replacement {
  const char *path;
  char temporary[4096];
  int fd;
  size_t used;
  char buffer[WRITE_BUFFER];
};

static void write_all(struct replacement *file, const char *data, size_t size) {
  while (size > 0) {
    ssize_t written = write(file->fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) fail("cannot write", file->temporary);
    data += written;
    size -= (size_t)written;
  }
}

static void begin_replacement(struct replacement *file, const char *path) {
  const char *slash = strrchr(path, '/');
  int directory = slash == NULL ? 0 : (int)(slash - path + 1);
  file->path = path;
  file->used = 0;
  snprintf(file->temporary, sizeof file->temporary, "%.*s.%s.%ld.tmp", directory, path,
           path + directory, (long)getpid());
  file->fd = open(file->temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file->fd < 0) fail("cannot create", file->temporary);
}

static void flush_buffer(struct replacement *file) {
  write_all(file, file->buffer, file->used);
  file->used = 0;
}

static void put_byte(struct replacement *file, char byte) {
  if (file->used == sizeof file->buffer) flush_buffer(file);
  file->buffer[file->used++] = byte;
}

/* Copies into the buffer, flushing it whenever it fills. */
static void put_copy(struct replacement *file, const char *data, size_t size) {
  while (size > 0) {
    if (file->used == sizeof file->buffer) flush_buffer(file);
    size_t room = sizeof file->buffer - file->used;
    size_t part = size < room ? size : room;
    memcpy(file->buffer + file->used, data, part);
    file->used += part;
    data += part;
    size -= part;
  }
}

/* Bytes already in memory go out straight from there, a buffer at a time. */
static void put_bytes(struct replacement *file, const char *data, size_t size) {
  flush_buffer(file);
  while (size > 0) {
    size_t part = size < sizeof file->buffer ? size : sizeof file->buffer;
    write_all(file, data, part);
    data += part;
    size -= part;
  }
}

static void finish_replacement(struct replacement *file) {
  flush_buffer(file);
  if (fsync(file->fd) != 0 || close(file->fd) != 0) fail("cannot flush", file->temporary);
  if (rename(file->temporary, file->path) != 0) fail("cannot rename", file->temporary);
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

/* Puts from into file without ESC "[" parameters and final byte; answers the
 * number of bytes put. */
static size_t put_without_escapes(struct replacement *file, const char *from, size_t size) {
  size_t kept = 0;
  const char *end = from + size;
  while (from < end) {
    const char *escape = memchr(from, 27, (size_t)(end - from));
    const char *stop = escape == NULL ? end : escape;
    put_copy(file, from, (size_t)(stop - from));
    kept += (size_t)(stop - from);
    from = stop;
    if (escape == NULL) break;
    if (from + 1 < end && from[1] == '[') {
      from += 2;
      while (from < end && (*from < 0x40 || *from > 0x7e)) ++from;
      if (from < end) ++from;
    } else {
      put_byte(file, *from++);
      ++kept;
    }
  }
  return kept;
}

int main(void) {
  struct bytes config = read_file("callroll.cfg");
  char *drop_path = config_line(&config, 2);
  char *plain_path = config_line(&config, 3);
  char *colour_path = config_line(&config, 4);
  struct bytes drop = read_file(drop_path);
#ifdef ONLY_READS
  (void)plain_path;
  (void)colour_path;
  return 0;
#endif
  struct bytes colour = read_file(colour_path);

  static struct replacement file;
  begin_replacement(&file, colour_path);
  put_bytes(&file, colour.data, colour.size);
  finish_replacement(&file);

  /* The control code line less its trailing blanks, FF, then the rest. */
  begin_replacement(&file, plain_path);
  const char *first_end = memchr(colour.data, '\r', colour.size);
  size_t first_size = first_end == NULL ? colour.size : (size_t)(first_end - colour.data);
  size_t head = put_without_escapes(&file, colour.data, first_size);
  while (head > 0 && file.used > 0 && file.buffer[file.used - 1] == ' ') {
    --file.used;
    --head;
  }
  put_byte(&file, '\f');
  put_without_escapes(&file, colour.data + first_size, colour.size - first_size);
  finish_replacement(&file);

  free(colour.data);
  free(drop.data);
  free(colour_path);
  free(plain_path);
  free(drop_path);
  free(config.data);
  return 0;
}

/* The least a door must do for one call, the floor bench/run.sh times
 * CALLROLL against: read the configuration, the drop file and the colour
 * bulletin, and write both bulletins, each through a temporary file that is
 * flushed (fsync) and renamed over the old one. It composes nothing: the
 * colour bulletin goes back as it was read, and the plain one is as many
 * bytes as the plain bulletin in place holds (a run on a settled full list
 * writes that many again), taken from the colour bulletin's bytes already
 * in memory. It only does the I/O.
 *
 * Both are written as a run that shows nothing between its passes writes
 * them: the plain bulletin's temporary first, its write-back begun
 * (sync_file_range), then the colour one written, flushed and renamed,
 * then the plain one flushed and renamed, so that the write-backs overlap.
 *
 * System calls: open, fstat, read, stat, write, sync_file_range, fsync,
 * close, rename; built with SAME_CALLS (below) also poll, rt_sigprocmask,
 * ioctl, fcntl, pread, pwrite, lstat, faccessat, getrandom, madvise and
 * those of localtime_r.
 * Left out otherwise: everything CALLROLL does beyond that file I/O (the
 * clock, the console, the signals, the list lock, the checks on links and
 * permissions).
 *
 * Built statically, so that it loads nothing (and, as minimal_door_pie,
 * linked -static-pie as the door is), and each bulletin goes out in writes
 * of WRITE_BUFFER bytes: the plain one is copied into a buffer of that
 * size, never written whole. docs/performance.md gives the sizes tried.
 *
 * Built with ONLY_READS it stops after the drop file: the floor of a run
 * whose caller is on the excluded list.
 *
 * Built with SAME_CALLS it makes, in the same order, every system call that
 * a run of CALLROLL makes beyond those reads and writes: the signals held
 * by one call, the look at the standard descriptors and what they are, the
 * look at the console, the links of the run's own files followed once the
 * drop file is read, the clock's time zone, the screen clears, the list
 * lock taken in turn (its ticket drawn from the lock file) and the commit
 * locks, the links followed, the sweep of the directory for stale
 * temporaries, the look for pending entries, the random names, the lock on
 * each temporary, the version checks before each rename; its large reads'
 * pages are put in place by one call, and the colour bulletin goes out in
 * the writes a run makes. It then
 * stands for a program that makes every call a run makes, in
 * C and nothing else (strace shows the same sequence, but for the mapping
 * of a run's own entries at 9999 callers); it is linked -static-pie, as the
 * door is. A run whose standard input and output are /dev/null, as here,
 * installs no signal handler: it never waits. What those calls answer is
 * not looked at (but for the rename and the plain bulletin's size): on the
 * benchmark's boards none of them fails. */

#define _GNU_SOURCE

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

#ifdef SAME_CALLS
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <termios.h>
#include <time.h>

static const char clear_screen[] = "\33[H\33[2J";
static void clear_the_screen(void) { (void)!write(1, clear_screen, sizeof clear_screen - 1); }

/* Before anything opens: every signal the door handles held by one call
 * (all but SIGKILL, SIGSTOP, SIGCHLD, SIGCONT, SIGURG and SIGWINCH), the
 * standard descriptors looked at and what input and output are, and the
 * console. */
static void start_run(void) {
  uint64_t held = ~(uint64_t)0;
  const int never_held[] = {SIGKILL, SIGSTOP, SIGCHLD, SIGCONT, SIGURG, SIGWINCH};
  for (size_t i = 0; i < sizeof never_held / sizeof *never_held; ++i)
    held &= ~((uint64_t)1 << (never_held[i] - 1));
  syscall(SYS_rt_sigprocmask, SIG_BLOCK, &held, NULL, sizeof held);
  struct pollfd standard[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  poll(standard, 3, 0);
  struct stat status;
  fstat(0, &status);
  fstat(1, &status);
  struct termios terminal;
  ioctl(0, TCGETS, &terminal);
  fcntl(0, F_GETFL);
  ioctl(1, TCGETS, &terminal);
}

static size_t plain_size;

/* The links of the run's own files followed, each file's identity looked
 * up once (the lock file's name from the colour bulletin's links first), as
 * a run does once the caller goes on the list; a file not there yet is
 * known by its directory. Keeps the plain bulletin's size. */
static void name_the_run_files(const char *colour, const char *plain, const char *drop) {
  char damaged[4096], lock[4096];
  snprintf(damaged, sizeof damaged, "%s.damaged", colour);
  snprintf(lock, sizeof lock, "%s.lock", colour);
  const char *const looked_at[] = {colour, plain,   "callroll.cfg", drop,
                                   colour, damaged, "CALLROLL.Err", lock};
  struct stat status;
  for (size_t i = 0; i < sizeof looked_at / sizeof *looked_at; ++i) {
    if (lstat(looked_at[i], &status) != 0) {
      stat(".", &status);
    } else if (looked_at[i] == plain) {
      plain_size = (size_t)status.st_size;
    }
  }
  if (plain_size == 0) fail("cannot look at", plain);
}

/* The caller's entry: the local time. */
static void read_clock(void) {
  time_t now = time(NULL);
  struct tm local;
  localtime_r(&now, &local);
  clear_the_screen();
}

static void lock_byte(int fd, short type, off_t byte, off_t length) {
  struct flock request;
  memset(&request, 0, sizeof request);
  request.l_type = type;
  request.l_whence = SEEK_SET;
  request.l_start = byte;
  request.l_len = length;
  fcntl(fd, F_OFD_SETLK, &request);
}

static int list_lock = -1;

static unsigned long long ticket;

static void put_number(int fd, unsigned long long number, off_t at) {
  unsigned char bytes[8];
  for (size_t i = 0; i < sizeof bytes; ++i, number >>= 8) bytes[i] = (unsigned char)number;
  (void)!pwrite(fd, bytes, sizeof bytes, at);
}

/* The list lock in turn: under the ticket lock (byte 2) the next ticket is
 * drawn from the counter at byte 8 and its slot, far past the file's end,
 * taken; then the slot of the ticket before is waited for (a lock taken
 * and given back) and the served ticket read, and the list lock itself
 * (byte 0) taken; the served ticket read again, and the ticket written as
 * served. */
static void take_list_in_turn(int fd) {
  static const off_t first_slot = (off_t)1 << 30;
  static const unsigned long long slots = 1ull << 20;
  lock_byte(fd, F_WRLCK, 2, 1);
  unsigned char counter[8] = {0};
  if (pread(fd, counter, sizeof counter, 8) == (ssize_t)sizeof counter) {
    for (int i = 7; i >= 0; --i) ticket = ticket << 8 | counter[i];
  }
  put_number(fd, ticket + 1, 8);
  lock_byte(fd, F_WRLCK, first_slot + (off_t)(ticket % slots), 1);
  lock_byte(fd, F_UNLCK, 2, 1);
  unsigned char served[8];
  if (ticket > 0) {
    off_t before = first_slot + (off_t)((ticket - 1) % slots);
    lock_byte(fd, F_WRLCK, before, 1);
    lock_byte(fd, F_UNLCK, before, 1);
    (void)!pread(fd, served, sizeof served, 16);
  }
  lock_byte(fd, F_WRLCK, 0, 1);
  (void)!pread(fd, served, sizeof served, 16);
  put_number(fd, ticket, 16);
}

/* The list's links followed to its lock file, the lock file looked at,
 * opened without following a link and looked at again, the list lock
 * taken, the links of the three files beside the list followed, and the
 * sweep of their directory. */
static void take_list(const char *colour_path, const char *plain_path) {
  char name[4096];
  struct stat status;
  lstat(colour_path, &status);
  snprintf(name, sizeof name, "%s.lock", colour_path);
  lstat(name, &status);
  list_lock = open(name, O_RDWR | O_CREAT | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
  fstat(list_lock, &status);
  take_list_in_turn(list_lock);
  lstat(colour_path, &status);
  lstat(plain_path, &status);
  snprintf(name, sizeof name, "%s.damaged", colour_path);
  lstat(name, &status);
  int directory = open(".", O_RDONLY | O_NOCTTY | O_NOATIME | O_CLOEXEC | O_DIRECTORY);
  char entries[32768];
  while (getdents64(directory, entries, sizeof entries) > 0) continue;
  close(directory);
}

/* The pending entries looked for: none. */
static void look_for_pending(const char *colour_path) {
  char name[4096];
  struct stat status;
  lstat(colour_path, &status);
  snprintf(name, sizeof name, "%s.pending", colour_path);
  int directory =
      open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_DIRECTORY);
  if (directory >= 0) close(directory);
}

static unsigned long long random_names[4];
static size_t random_names_left;

/* The target's links followed and its permission asked; the temporary's
 * random name, its lock and its look. */
static int open_temporary(const char *path, char *temporary, size_t size, int directory) {
  struct stat status;
  lstat(path, &status);
  faccessat(AT_FDCWD, path, W_OK, AT_EACCESS);
  if (random_names_left == 0) {
    getrandom(random_names, sizeof random_names, GRND_NONBLOCK);
    random_names_left = 4;
  }
  snprintf(temporary, size, "%.*s.%s.%016llx.tmp", directory, path, path + directory,
           random_names[--random_names_left]);
  int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0666);
  lock_byte(fd, F_WRLCK, 0, 1);
  fstat(fd, &status);
  return fd;
}

/* The new version's look, and the rename under the commit lock once the
 * colour bulletin in place is still the one expected: byte 1 of the list
 * read, opened by its path for writing and looked at (expected < 0), or of
 * the colour bulletin just written, through its own descriptor (expected). */
static void commit_temporary(int fd, const char *temporary, const char *path,
                             const char *colour_path, int expected) {
  struct stat status;
  fstat(fd, &status);
  int locked = expected;
  if (expected < 0) {
    locked = open(colour_path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    fstat(locked, &status);
  }
  lock_byte(locked, F_WRLCK, 1, 1);
  stat(colour_path, &status);
  if (rename(temporary, path) != 0) fail("cannot rename", temporary);
  if (expected < 0) {
    close(locked);
  } else {
    lock_byte(locked, F_UNLCK, 1, 1);
  }
}
#endif

/* The file's bytes; with kept_open, its descriptor stays open there. */
static struct bytes read_file(const char *path, int *kept_open) {
  struct bytes file = {NULL, 0};
  struct stat status;
#ifdef SAME_CALLS
  /* The list is looked at and then opened without following a link. */
  if (kept_open != NULL) lstat(path, &status);
  int fd = open(
      path, O_RDONLY | O_NOCTTY | O_NONBLOCK | (kept_open != NULL ? O_NOFOLLOW : 0) | O_CLOEXEC);
#else
  int fd = open(path, O_RDONLY | O_CLOEXEC);
#endif
  if (fd < 0 || fstat(fd, &status) != 0) fail("cannot open", path);
  /* One byte more than the size: the read that finds the end asks for it. */
  size_t room = (size_t)status.st_size + 1;
  file.data = malloc(room);
  if (file.data == NULL) fail("no memory for", path);
#if defined(SAME_CALLS) && defined(MADV_POPULATE_WRITE)
  /* A large read's pages put in place by one call, as the door does. */
  if (room >= 65536) {
    uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    uintptr_t first = ((uintptr_t)file.data + page - 1) & ~(page - 1);
    uintptr_t last = ((uintptr_t)file.data + room) & ~(page - 1);
    if (last > first) madvise((void *)first, last - first, MADV_POPULATE_WRITE);
  }
#endif
  for (;;) {
    ssize_t got = read(fd, file.data + file.size, room - file.size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail("cannot read", path);
    if (got == 0) break;
    file.size += (size_t)got;
  }
  if (kept_open != NULL) {
    *kept_open = fd;
  } else {
    close(fd);
  }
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
#ifdef SAME_CALLS
  file->fd = open_temporary(path, file->temporary, sizeof file->temporary, directory);
#else
  snprintf(file->temporary, sizeof file->temporary, "%.*s.%s.%ld.tmp", directory, path,
           path + directory, (long)getpid());
  file->fd = open(file->temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
  if (file->fd < 0) fail("cannot create", file->temporary);
}

static void flush_buffer(struct replacement *file) {
  write_all(file, file->buffer, file->used);
  file->used = 0;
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

/* Bytes already in memory go out straight from there, a buffer at a time;
 * with SAME_CALLS as the door's sink hands them on: what fits fills the
 * buffer, and a rest that would fill it again goes out in one write. */
static void put_bytes(struct replacement *file, const char *data, size_t size) {
#ifdef SAME_CALLS
  size_t room = sizeof file->buffer - file->used;
  if (size <= room) {
    put_copy(file, data, size);
    return;
  }
  put_copy(file, data, room);
  flush_buffer(file);
  data += room;
  size -= room;
  if (size >= sizeof file->buffer) {
    write_all(file, data, size);
  } else {
    put_copy(file, data, size);
  }
#else
  flush_buffer(file);
  while (size > 0) {
    size_t part = size < sizeof file->buffer ? size : sizeof file->buffer;
    write_all(file, data, part);
    data += part;
    size -= part;
  }
#endif
}

/* colour_path: the list whose version the rename checks, expected the
 * descriptor that takes its commit lock, or -1 (SAME_CALLS). */
static void finish_replacement(struct replacement *file, const char *colour_path, int expected) {
  flush_buffer(file);
#ifdef SAME_CALLS
  if (fsync(file->fd) != 0) fail("cannot flush", file->temporary);
  commit_temporary(file->fd, file->temporary, file->path, colour_path, expected);
#else
  (void)colour_path;
  (void)expected;
  if (fsync(file->fd) != 0 || close(file->fd) != 0) fail("cannot flush", file->temporary);
  if (rename(file->temporary, file->path) != 0) fail("cannot rename", file->temporary);
#endif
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

/* The colour bulletin: as it was read. */
static void put_colour(struct replacement *file, const struct bytes *colour) {
#ifdef SAME_CALLS
  /* The door composes the bottom border (from its corner, CP437 0xC8) after
   * the kept lines, so it goes out in a write of its own. */
  size_t bottom = colour->size;
  while (bottom > 0 && (unsigned char)colour->data[bottom - 1] != 0xc8) --bottom;
  if (bottom > 0) --bottom;
  put_bytes(file, colour->data, bottom);
  put_copy(file, colour->data + bottom, colour->size - bottom);
#else
  put_bytes(file, colour->data, colour->size);
#endif
}

/* The plain bulletin: size bytes, copied from the colour bulletin's as a
 * run copies its entries into the buffer. */
static void put_plain(struct replacement *file, const struct bytes *colour, size_t size) {
  if (colour->size == 0) fail("nothing to copy from", file->path);
  while (size > 0) {
    size_t part = size < colour->size ? size : colour->size;
    put_copy(file, colour->data, part);
    size -= part;
  }
}

int main(void) {
#ifdef SAME_CALLS
  start_run();
#endif
  struct bytes config = read_file("callroll.cfg", NULL);
  char *drop_path = config_line(&config, 2);
  char *plain_path = config_line(&config, 3);
  char *colour_path = config_line(&config, 4);
  struct bytes drop = read_file(drop_path, NULL);
#ifdef ONLY_READS
  (void)plain_path;
  (void)colour_path;
#ifdef SAME_CALLS
  clear_the_screen();
#endif
  return 0;
#endif
#ifdef SAME_CALLS
  name_the_run_files(colour_path, plain_path, drop_path);
  read_clock();
  take_list(colour_path, plain_path);
  int colour_read;
  struct bytes colour = read_file(colour_path, &colour_read);
  look_for_pending(colour_path);
#else
  struct stat plain;
  if (stat(plain_path, &plain) != 0) fail("cannot look at", plain_path);
  size_t plain_size = (size_t)plain.st_size;
  struct bytes colour = read_file(colour_path, NULL);
#endif

  /* As a run that shows nothing between its passes: the plain bulletin's
   * temporary written and its write-back begun first, then the colour
   * bulletin written, flushed and renamed, then the plain one flushed and
   * renamed, so that the two write-backs overlap. */
  static struct replacement plain_file, colour_file;
  begin_replacement(&plain_file, plain_path);
  put_plain(&plain_file, &colour, plain_size);
  flush_buffer(&plain_file);
  sync_file_range(plain_file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#ifdef SAME_CALLS
  clear_the_screen();
#endif
  begin_replacement(&colour_file, colour_path);
  put_colour(&colour_file, &colour);
#ifdef SAME_CALLS
  finish_replacement(&colour_file, colour_path, -1);
  close(colour_read);
  clear_the_screen();
  finish_replacement(&plain_file, colour_path, colour_file.fd);
  close(plain_file.fd);
  close(list_lock);
  close(colour_file.fd);
  clear_the_screen();
#else
  finish_replacement(&colour_file, colour_path, -1);
  finish_replacement(&plain_file, colour_path, -1);
#endif

  free(colour.data);
  free(drop.data);
  free(colour_path);
  free(plain_path);
  free(drop_path);
  free(config.data);
  return 0;
}

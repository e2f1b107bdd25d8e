// Preloaded into the built program by the tests alone (LD_PRELOAD): fsync,
// fdatasync and rename do what they always do, and are noted in a journal;
// one chosen sync can hold the program, after the bytes are on the disk and
// before anything else, until the test lets it go, and so can one chosen
// rename, just before it is made. A test so meets the
// program between a temporary's sync and its rename on any file system,
// tmpfs too, where a sync takes no time at all; and it can tell from the
// journal that each file renamed into place was synced as it then was.
//
// FSYNC_GATE names a directory the test owns:
//   journal  one line per call, appended whole:
//              sync <dev> <ino> <size> <mtime s> <mtime ns> <path>
//              rename <dev> <ino> <size> <mtime s> <mtime ns> <from> <to>
//   held     made when a sync holds; it names the synced file
//   release  made by the test to let a held sync return
// FSYNC_GATE_HOLD=n holds the process's n-th sync (the first is 1), and
// FSYNC_GATE_HOLD_RENAME=n its n-th rename.

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static const char* gateDirectory(void) {
  const char* directory = getenv("FSYNC_GATE");
  return directory != NULL && directory[0] != '\0' ? directory : NULL;
}

static void gatePath(char* path, size_t size, const char* name) {
  snprintf(path, size, "%s/%s", gateDirectory(), name);
}

// Appends one line to the journal; a line is one write on an O_APPEND
// descriptor, so the lines of several processes never mix.
static void note(const char* line, size_t length) {
  char path[PATH_MAX];
  gatePath(path, sizeof path, "journal");
  const int journal = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (journal < 0) return;
  if (write(journal, line, length) < 0) {
    // Nothing to be done: the test finds the line missing.
  }
  close(journal);
}

static int describe(char* text, size_t size, const struct stat* status) {
  return snprintf(text, size, "%llu %llu %lld %lld %ld", (unsigned long long)status->st_dev,
                  (unsigned long long)status->st_ino, (long long)status->st_size,
                  (long long)status->st_mtim.tv_sec, (long)status->st_mtim.tv_nsec);
}

static void noteSync(int fd) {
  struct stat status;
  char self[64];
  char target[PATH_MAX] = "";
  char line[PATH_MAX + 128];
  if (fstat(fd, &status) != 0) return;
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(self, target, sizeof target - 1);
  target[length > 0 ? length : 0] = '\0';
  int used = snprintf(line, sizeof line, "sync ");
  used += describe(line + used, sizeof line - (size_t)used, &status);
  used += snprintf(line + used, sizeof line - (size_t)used, " %s\n", target);
  if (used < (int)sizeof line) note(line, (size_t)used);
}

// Announces the hold in "held", naming file, and waits for "release". The
// wait is a sleep, so the test may stop (SIGSTOP) or kill the held process.
static void holdUntilReleased(const char* file) {
  char held[PATH_MAX];
  char announced[PATH_MAX];
  char release[PATH_MAX];
  // Written whole under another name first: the test reads "held" only whole.
  gatePath(held, sizeof held, "held.new");
  gatePath(announced, sizeof announced, "held");
  gatePath(release, sizeof release, "release");
  const int out = open(held, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) return;
  if (write(out, file, strlen(file)) < 0) {
    // The name is only for the test's messages.
  }
  close(out);
  if (renameat(AT_FDCWD, held, AT_FDCWD, announced) != 0) return;
  const struct timespec pause = {0, 1000000};
  while (access(release, F_OK) != 0) nanosleep(&pause, NULL);
}

// True when this call is the one the variable named asks to hold: the
// *count-th of its kind, the first being 1.
static int askedToHold(const char* variable, long* count) {
  const char* hold = getenv(variable);
  return hold != NULL && ++*count == atol(hold);
}

// Holds this sync when it is the one FSYNC_GATE_HOLD asks for.
static void holdWhenAsked(int fd) {
  static long syncs = 0;
  if (!askedToHold("FSYNC_GATE_HOLD", &syncs)) return;
  char self[64];
  char target[PATH_MAX] = "";
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(self, target, sizeof target - 1);
  target[length > 0 ? length : 0] = '\0';
  holdUntilReleased(target);
}

static int gated(long call, int fd) {
  const int result = (int)syscall(call, fd);
  if (result == 0 && gateDirectory() != NULL) {
    noteSync(fd);
    holdWhenAsked(fd);
  }
  return result;
}

int fsync(int fd) { return gated(SYS_fsync, fd); }

int fdatasync(int fd) { return gated(SYS_fdatasync, fd); }

int rename(const char* from, const char* to) {
  struct stat status;
  char line[2 * PATH_MAX + 128];
  static long renames = 0;
  const int found = gateDirectory() != NULL && stat(from, &status) == 0;
  if (gateDirectory() != NULL && askedToHold("FSYNC_GATE_HOLD_RENAME", &renames)) {
    holdUntilReleased(to);
  }
  const int result = renameat(AT_FDCWD, from, AT_FDCWD, to);
  if (result == 0 && found) {
    int used = snprintf(line, sizeof line, "rename ");
    used += describe(line + used, sizeof line - (size_t)used, &status);
    used += snprintf(line + used, sizeof line - (size_t)used, " %s %s\n", from, to);
    if (used < (int)sizeof line) note(line, (size_t)used);
  }
  return result;
}

// Preloaded into the game by the kill tests: stops the process with SIGKILL
// just before its Nth durable write, so a test can end the game at every
// write of a sequence and look at what the next start makes of the files.
//
//   QM_KILL_AT=N        kill at the Nth counted call (0 or unset: never)
//   QM_KILL_CALLS=LIST  which calls count, of fsync, fdatasync, rename
//                       (comma-separated; all three by default)
//   QM_KILL_PATHS=LIST  only calls on a path holding one of these texts
//                       count (comma-separated; every path by default)
//   QM_KILL_TRACE=FILE  append "N call path" for each counted call
//
// A rename's path is its new name; a sync's is the file its descriptor is
// open on. The count is shared by every thread of the process.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static atomic_long g_count;

static int Listed(const char* list, const char* item) {
  if (!list || !*list) return 1;
  const size_t n = strlen(item);
  for (const char* p = list; *p;) {
    const char* end = strchr(p, ',');
    const size_t len = end ? (size_t)(end - p) : strlen(p);
    if (len == n && strncmp(p, item, n) == 0) return 1;
    if (!end) break;
    p = end + 1;
  }
  return 0;
}

static int PathMatches(const char* path) {
  const char* list = getenv("QM_KILL_PATHS");
  if (!list || !*list) return 1;
  char part[512];
  for (const char* p = list; *p;) {
    const char* end = strchr(p, ',');
    size_t len = end ? (size_t)(end - p) : strlen(p);
    if (len >= sizeof part) len = sizeof part - 1;
    memcpy(part, p, len);
    part[len] = 0;
    if (len > 0 && strstr(path, part)) return 1;
    if (!end) break;
    p = end + 1;
  }
  return 0;
}

static void Count(const char* call, const char* path) {
  if (!Listed(getenv("QM_KILL_CALLS"), call) || !PathMatches(path)) return;
  const long n = atomic_fetch_add(&g_count, 1) + 1;
  const char* trace = getenv("QM_KILL_TRACE");
  if (trace && *trace) {
    char line[1200];
    const int len = snprintf(line, sizeof line, "%ld %s %s\n", n, call, path);
    const int fd = open(trace, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (len > 0 && write(fd, line, (size_t)len) < 0) {
      }
      close(fd);
    }
  }
  const char* at = getenv("QM_KILL_AT");
  if (at && atol(at) == n) raise(SIGKILL);
}

static void FdPath(int fd, char* out, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, out, size - 1);
  out[n > 0 ? (size_t)n : 0] = 0;
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  char path[1024];
  FdPath(fd, path, sizeof path);
  Count("fsync", path);
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  char path[1024];
  FdPath(fd, path, sizeof path);
  Count("fdatasync", path);
  return real(fd);
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  Count("rename", to ? to : "");
  return real(from, to);
}

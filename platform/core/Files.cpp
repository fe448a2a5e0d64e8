/*
 * Reads files under a size cap, sets damaged ones aside and writes new content, reporting failure
 * through the return value, mostly with an error text. A replacing write runs from WriteAtomically
 * through WriteSynced to WriteFd, and only a temp file that was synced and closed is renamed over
 * the target. Where a message comes from errno, the value is read or saved before a later call can
 * overwrite it.
 */
#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/core/Clock.h"
#include "platform/core/EngineLog.h"

namespace qm::Files {

namespace fs = std::filesystem;

// The limit is inclusive: a file of exactly `limit` bytes is returned. An empty file gives an
// empty string, not nullopt.
std::optional<std::string> ReadAll(const std::string& path, size_t limit, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = Str(path, ": cannot be opened (", std::strerror(errno), ")");
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    error = Str(path, ": is not a regular file");
    return std::nullopt;
  }
  if (static_cast<unsigned long long>(st.st_size) > limit) {
    error = Str(path, ": is larger than the limit of ", limit, " bytes");
    return std::nullopt;
  }
  // Opened without blocking, so a file swapped for a FIFO after the check
  // cannot hang the game; checked again on the open descriptor.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = Str(path, ": cannot be opened (", std::strerror(errno), ")");
    return std::nullopt;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = Str(path, ": is not a regular file");
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  for (;;) {
    // A read may deliver less than the buffer holds, so only 0 means the end. EINTR is a signal,
    // not a failure, and the read is tried again.
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = Str(path, ": cannot be read (", std::strerror(errno), ")");
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    // A file that grows while read still stops at the limit.
    if (out.size() + static_cast<size_t>(n) > limit) {
      error = Str(path, ": is larger than the limit of ", limit, " bytes");
      ::close(fd);
      return std::nullopt;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

// The text is 19 characters, so 32 bytes hold it with its terminator. Two calls within one second
// give the same stamp, which MoveAside settles by numbering.
std::string Stamp() {
  DateTime now = Clock::Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d-%02d-%02d", now.year(), now.month(), now.day(), now.hour(),
                now.minute(), now.second());
  return buf;
}

std::string MoveAside(const std::string& path, std::string& error, std::initializer_list<const char*> companions) {
  const std::string base = path + ".damaged-" + Stamp();
  std::string target = base;
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link also counts as taken. The
  // companion names must be free too, or moving them would overwrite those of an earlier copy.
  auto taken = [&](const std::string& t) {
    if (fs::exists(fs::symlink_status(t, ec))) return true;
    for (const char* c : companions)
      if (fs::exists(fs::symlink_status(t + c, ec))) return true;
    return false;
  };
  for (int i = 1; taken(target); ++i) target = Str(base, "-", i);
  // rename sets or clears ec itself, so whatever the lookups left in it does not count.
  fs::rename(path, target, ec);
  if (ec) {
    error = ec.message();
    return "";
  }
  // The companions go along, so that the copy stays readable as it was.
  for (const char* c : companions) {
    std::error_code e2;
    // "save.db-wal" takes the new name of "save.db" plus "-wal", so the pair still matches. A
    // failure here stays in e2 and is not reported: the main file has already moved, and its new
    // name is returned.
    if (fs::exists(fs::symlink_status(path + c, e2))) fs::rename(path + c, target + c, e2);
  }
  return target;
}

// The stream is closed on failure too, so `f` must not be used afterwards. Buffered data may fail
// only at the flush, and ferror remembers a write that failed earlier.
bool CloseChecked(std::FILE* f, const std::string& path, std::string& error) {
  if (!f) return true;
  const bool wrote = std::fflush(f) == 0 && !std::ferror(f);
  const int flushErr = errno;
  const bool closed = std::fclose(f) == 0;
  if (wrote && closed) return true;
  error = Str(path, ": cannot be written (", std::strerror(wrote ? errno : flushErr), ")");
  return false;
}

namespace {

// Leaves `fd` open either way; the caller closes it. On false, errno holds the reason. Empty
// content succeeds without a write.
bool WriteFd(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so one is supplied for the caller's message.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// O_TRUNC empties the old file before the first write, so a failure can leave it partial;
// WriteAtomically is the one that keeps the old content.
bool WriteWhole(const std::string& path, const std::string& content, unsigned mode, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    error = Str("cannot write ", path, ": ", std::strerror(errno));
    return false;
  }
  const bool wrote = WriteFd(fd, content);
  const int writeErr = errno;
  const bool closed = ::close(fd) == 0;
  if (wrote && closed) return true;
  error = Str("cannot write ", path, ": ", std::strerror(wrote ? errno : writeErr));
  return false;
}

bool WriteSynced(const std::string& path, const std::string& content, unsigned mode, std::string& error) {
  // Comes first because the failure paths below unlink `path`, which must not remove a device or a
  // FIFO.
  if (NotARegularFile(path)) {
    error = Str(path, ": is not a regular file; it is left alone");
    return false;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    error = Str(path, ": cannot be written (", std::strerror(errno), ")");
    return false;
  }
  if (!WriteFd(fd, content)) {
    error = Str(path, ": cannot be written (", std::strerror(errno), ")");
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  // write may only reach the system's cache; fsync brings out a disk error while the caller can
  // still be told.
  const bool synced = ::fsync(fd) == 0;
  const int syncErr = errno;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed) {
    error = Str(path, ": cannot be written (", std::strerror(synced ? errno : syncErr), ")");
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

// The temp file sits in the same folder because rename cannot cross file systems. If `path` is a
// symlink, the link itself is replaced, not the file it points to.
bool WriteAtomically(const std::string& path, const std::string& content, unsigned mode, std::string& error) {
  const std::string tmp = path + ".tmp";
  if (!WriteSynced(tmp, content, mode, error)) return false;
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = Str(path, ": cannot be replaced (", std::strerror(errno), ")");
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

// A missing path gives false, so WriteSynced goes on and creates it.
bool NotARegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::FILE* OpenPrivateAppend(const std::string& path) {
  // Without blocking, and only a regular file: a FIFO in its place would
  // hang the game on the open or on the first write.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Set after the close, which may change errno itself.
    errno = EINVAL;
    return nullptr;
  }
  // Writes to a regular file never wait; the flag goes so that a full disk reports as it should.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // 077 covers the group and other bits: 0644 & 077 is 044, so the file is narrowed, while 0600
  // gives 0 and is left.
  if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
  std::FILE* f = ::fdopen(fd, "a");
  // On success the stream owns fd and fclose will close it.
  if (!f) ::close(fd);
  return f;
}

// Call this before the process has the database open, not during: closing any descriptor of a file
// drops the POSIX locks the process holds on it.
bool MakePrivateFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return ok;
}

bool MakePrivateFolder(const std::string& path, std::string& error) {
  std::error_code ec;
  const fs::path p(path);
  if (!fs::exists(p, ec)) {
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    // Parents made above get the default mode; only this folder asks for 0700. EEXIST means it
    // appeared since the check, and the test below decides whether it is a folder.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      error = std::strerror(errno);
      return false;
    }
  }
  if (!fs::is_directory(p, ec)) {
    error = ec ? ec.message() : "not a folder";
    return false;
  }
  return true;
}

}  // namespace qm::Files

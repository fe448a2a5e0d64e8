#pragma once
// Careful file handling shared by every reader and writer of the game: reads
// that refuse what is not a regular file and stop at a size limit, damaged
// files moved aside under a name nobody has, and writes that either land
// whole or report why not.

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>

namespace qm {

namespace Files {

// Limits far above any real file: data, scripts and stored schedules.
constexpr size_t kDataLimit = 16u << 20;
constexpr size_t kScriptLimit = 4u << 20;
constexpr size_t kSmallLimit = 1u << 20;

// The whole file, or nullopt with `error` set: missing, not a regular file
// (a folder, a FIFO, a device), unreadable, or larger than `limit` bytes.
// A symlink to a regular file is followed.
std::optional<std::string> ReadAll(const std::string& path, size_t limit, std::string& error);

// Local time, safe in a file name: 2026-12-23T03-54-39.
std::string Stamp();

// Renames `path` to "<path>.damaged-<stamp>" (with "-N" when taken, never
// over another file) and returns the new name; "" with `error` when the
// rename failed, and the file is left where it was. Files beside it named
// with one of `companions` appended (a database's "-wal") go along.
std::string MoveAside(const std::string& path, std::string& error, std::initializer_list<const char*> companions = {});
// The companions of an SQLite database.
inline constexpr std::initializer_list<const char*> kSqliteCompanions = {"-wal", "-shm", "-journal"};

// Writes `content` beside `path` and renames it over, so a crash leaves the
// old file whole; the file gets `mode`. False with `error` naming the file
// when any write, flush or close failed.
bool WriteAtomically(const std::string& path, const std::string& content, unsigned mode, std::string& error);

// Writes `content` to `path` (created or emptied, with `mode`) and syncs it
// to the disk before it returns: the first half of WriteAtomically, for a
// writer that renames the file itself later. False with `error` (and the
// file removed) when any write, the sync or the close failed.
bool WriteSynced(const std::string& path, const std::string& content, unsigned mode, std::string& error);

// Writes `content` to `path` in place (a new file gets `mode`): for paths
// the user names, which may be devices or sit in folders we cannot write
// beside. False with `error` naming the file when any write or the close
// failed.
bool WriteWhole(const std::string& path, const std::string& content, unsigned mode, std::string& error);

// Checks the close of a stream opened with fopen, and that every write to
// it went through: false with `error` naming the file otherwise.
bool CloseChecked(std::FILE* f, const std::string& path, std::string& error);

// True when `path` (followed through links) exists and is not a regular
// file: a folder, a FIFO, a device.
bool NotARegularFile(const std::string& path);

// Opens `path` for appending, made 0600 (created so, or narrowed if it was
// wider): the game's own files are the player's alone. Only a regular file
// is opened, and never with a wait (a FIFO is refused). nullptr on failure,
// with errno set (EINVAL for what is not a regular file).
std::FILE* OpenPrivateAppend(const std::string& path);

// Makes sure `path` exists as a file of mode 0600 before a library (SQLite)
// opens it, so it and its journal files are created private. False when it
// could not be created or narrowed; the caller goes on and the library reports.
bool MakePrivateFile(const std::string& path);

// Creates the folder (and its parents); a folder made here is 0700. An
// existing folder keeps its mode. False with `error` when it cannot be made
// or is not a folder.
bool MakePrivateFolder(const std::string& path, std::string& error);

}  // namespace Files

}  // namespace qm

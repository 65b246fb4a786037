#pragma once

// Per-caliber BC5D correction tables fetched on demand from a table server
// into the user's cache. The server's index, "manifest.json", names each
// caliber's file and its CRC-32; a cached file is reused while its checksum
// matches and fetched again otherwise. Only bytes and checksums are handled
// here: the engine's table reader parses and checks the file itself.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace marvane {

/// Largest table body accepted from the server: 512 MiB. A longer body is
/// refused while it streams in, before the cache is touched.
inline constexpr std::uint64_t BC5D_TABLE_SIZE_LIMIT = std::uint64_t{512} << 20;

/// Overall time limit of each request to the table server.
inline constexpr std::uint64_t BC5D_DOWNLOAD_TIMEOUT_MS = 60'000;

/// Why a table could not be had. Callers show `message()`.
struct Bc5dDownloadError {
  enum class Kind { NetworkError, Timeout, Io, ChecksumMismatch, CaliberNotAvailable, ManifestParse, CacheDir };

  Kind kind = Kind::NetworkError;
  std::string text;                // NetworkError, Io, ManifestParse, CacheDir
  std::string expected;            // ChecksumMismatch: the manifest's checksum
  std::string got;                 // ChecksumMismatch: the checksum of the bytes received
  double caliber = 0.0;            // CaliberNotAvailable: inches, as requested
  std::vector<double> available;   // CaliberNotAvailable: inches, ascending

  static Bc5dDownloadError network_error(std::string text);
  static Bc5dDownloadError io(std::string text);
  static Bc5dDownloadError checksum_mismatch(std::string expected, std::string got);
  static Bc5dDownloadError caliber_not_available(double caliber, std::vector<double> available);
  static Bc5dDownloadError manifest_parse(std::string text);
  static Bc5dDownloadError cache_dir(std::string text);

  /// "Network error: …", "Download timed out", "IO error: …", "Checksum
  /// mismatch: expected …, got …", "No BC5D table available for caliber …"
  /// with the available list on a second line, "Manifest parse error: …" or
  /// "Cache directory error: …".
  std::string message() const;
};

/// One caliber's file on the server.
struct TableEntry {
  std::string file;        // a plain file name (see is_plain_file_name)
  std::uint64_t size = 0;  // as the server states it; not compared with anything
  std::string crc32;       // 8 lower-case hexadecimal digits, compared as text
};

/// The server's index of tables.
struct Bc5dManifest {
  std::string version = "unknown";
  std::string generated = "unknown";
  std::map<std::string, TableEntry> tables;  // by caliber key, in byte order
};

/// True for a name that stays inside the folder it is joined to and shows
/// as it is stored: not empty, not beginning with a dot (so neither "." nor
/// ".." nor a hidden file), UTF-8, and without "/", "\\", NUL or any
/// control or format character (bidirectional controls among them).
bool is_plain_file_name(std::string_view name);

/// Reads a manifest: one JSON value and nothing after it but white space,
/// nested at most 128 deep. Its "tables" must be an object whose entries
/// each hold a plain file name in "file", a non-negative integer in "size"
/// and a string in "crc32"; the first entry (in byte order of the keys)
/// that does not is a ManifestParse error naming its key.
Result<Bc5dManifest, Bc5dDownloadError> read_bc5d_manifest(std::string_view text);

/// The CRC-32 (IEEE 802.3) as 8 lower-case hexadecimal digits.
std::string crc32_hex(std::uint32_t crc);

/// What the cache root is chosen from, as the caller read it from the
/// process's environment.
struct CacheEnvironment {
  std::optional<std::string> xdg_cache_home;  // XDG_CACHE_HOME, when set
  std::optional<std::filesystem::path> home;  // the user's home folder, when known
};

/// XDG_CACHE_HOME when it is an absolute path, else <home>/.cache; none
/// without either.
std::optional<std::filesystem::path> bc5d_cache_root(const CacheEnvironment& environment);

/// Receives each progress or warning line, without its line feed.
using ProgressSink = std::function<void(std::string_view line)>;

/// Fetches tables from one server into <cache root>/marvane-engine/bc5d for
/// one run.
class Bc5dDownloader {
 public:
  /// Keeps the base URL without its trailing "/" characters and creates the
  /// cache folder when it is missing. Fails with CacheDir only.
  static Result<Bc5dDownloader, Bc5dDownloadError> create(std::string_view base_url, bool force_refresh,
                                                          const CacheEnvironment& environment,
                                                          ProgressSink progress);

  /// The path of a verified table file of the caliber (inches) in the cache
  /// folder. The manifest is fetched on the first call that succeeds in
  /// reading it and kept. A cached file is used when its checksum matches
  /// (never with force_refresh); otherwise the table is streamed into a
  /// file in the cache folder that has no name until it is checked and
  /// synced, and then takes the cached name, so a failed, mismatched or
  /// killed download leaves the cache as it was and a link at that name is
  /// replaced, never followed. Partial downloads an earlier version left
  /// behind are removed.
  Result<std::filesystem::path, Bc5dDownloadError> ensure_table(double caliber_inches);

  const std::string& base_url() const { return base_url_; }
  const std::filesystem::path& cache_dir() const { return cache_dir_; }
  const std::optional<Bc5dManifest>& manifest() const { return manifest_; }

 private:
  Bc5dDownloader() = default;

  Result<Unit, Bc5dDownloadError> fetch_manifest();
  bool cached_copy_matches(const std::filesystem::path& path, const TableEntry& entry) const;
  Result<Unit, Bc5dDownloadError> download(const TableEntry& entry, const std::filesystem::path& path) const;
  void progress(std::string_view line) const;

  std::string base_url_;
  std::filesystem::path cache_dir_;
  std::optional<Bc5dManifest> manifest_;
  bool force_refresh_ = false;
  ProgressSink progress_;
};

}  // namespace marvane

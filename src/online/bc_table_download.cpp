/*
 * Finds, downloads and caches the BC5D tables. Bc5dDownloader::create fixes the cache folder under
 * XDG_CACHE_HOME or HOME and trims the server URL. ensure_table fetches and parses the manifest
 * once, maps a caliber to its key, and returns the cached file when its CRC-32 matches the
 * manifest, else downloads it. The manifest is read by an event reader that keeps only version,
 * generated and each table's file, size and crc32; read_bc5d_manifest then demands all three and a
 * plain file name for every entry. A download streams into a pending file, counting bytes and CRC
 * as it goes, and gets its name only after the checksum matches.
 */
#include "online/bc_table_download.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "common/file_io.hpp"
#include "common/number_text.hpp"
#include "common/strict_record.hpp"
#include "common/terminal_text.hpp"
#include "common/text.hpp"
#include "common/units.hpp"
#include "engine/bc_table_5d.hpp"
#include "online/http_client.hpp"

namespace marvane {

namespace fs = std::filesystem;

namespace {

// Nesting deeper than this is refused rather than walked.
constexpr std::size_t kMaxManifestDepth = 128;
// Most characters of a server's text (a caliber key, a checksum, a parser
// message) repeated in an error.
constexpr std::size_t kShownChars = 64;
// Parser messages get a longer bound than keys and checksums.
constexpr std::size_t kShownParserChars = 300;

// The operating system's description of an errno value, used for failed opens, writes and commits.
std::string os_text(int error) { return std::system_category().message(error); }

// Text from the server, fit for one line of a warning: filtered as every
// server text shown on a terminal, and cut to a bounded length with "..."
// where the text went on.
std::string shown(std::string_view text, std::size_t max_chars = kShownChars) {
  std::string safe = terminal_safe_line(text, max_chars);
  // The text is filtered a second time with room for one more character; only if that cut is
  // longer did characters remain past max_chars, so a text of exactly max_chars gets no "...".
  if (terminal_safe_line(text, max_chars + 1).size() > safe.size()) safe += "...";
  return safe;
}

// A key that reads as a signed 32-bit decimal integer: an optional sign and
// digits only.
std::optional<std::int32_t> integer_key(std::string_view key) {
  std::size_t pos = 0;
  bool negative = false;
  // At most one leading sign; "+7", "007" and "-0" all read as plain integers.
  if (!key.empty() && (key[0] == '+' || key[0] == '-')) {
    negative = key[0] == '-';
    pos = 1;
  }
  // An empty key or a lone sign has no digits and is refused.
  if (pos == key.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; pos < key.size(); ++pos) {
    const char c = key[pos];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The bound is INT32_MAX + 1 so "-2147483648" survives the loop; checking every digit also
    // keeps a long digit run from overflowing the 64-bit value.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  // Catches the one case left: a positive 2147483648.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

// --- The manifest reader ------------------------------------------------------
//
// An event reader that keeps only what the downloader uses and skips the
// rest, so that neither the size nor the shape of unknown values costs more
// than walking them. A key given twice counts as its last occurrence.

struct EntryFields {
  // Each field stays empty when its key is absent or its last value has the wrong type;
  // read_bc5d_manifest turns an empty field into an error.
  std::optional<std::string> file;
  std::optional<std::uint64_t> size;
  std::optional<std::string> crc32;
};

// version and generated default to "unknown"; tables is set only while the top-level "tables"
// value is an object; error holds the reason a parse was stopped.
class ManifestReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::string version = "unknown";
  std::string generated = "unknown";
  std::optional<std::map<std::string, EntryFields>> tables;
  std::string error;

  // Every scalar except a non-negative integer and a string arrives as an empty Value, so it
  // clears the field its key names instead of setting it.
  bool null() override { return value(Value{}); }
  bool boolean(bool) override { return value(Value{}); }
  bool number_integer(number_integer_t) override { return value(Value{}); }
  // Only non-negative integers come here, so "size": -1 or 1.5 leaves the size missing.
  bool number_unsigned(number_unsigned_t n) override {
    Value v;
    v.is_unsigned = true;
    v.unsigned_value = n;
    return value(v);
  }
  bool number_float(number_float_t, const string_t&) override { return value(Value{}); }
  bool string(string_t& s) override {
    Value v;
    // Points at the parser's string, which lasts only for this call; land copies it straight away.
    v.text = &s;
    return value(v);
  }
  bool binary(binary_t&) override { return value(Value{}); }

  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  // Arrays always open a Skip frame, so the key left over from before an array is never read
  // inside it.
  bool key(string_t& k) override {
    key_ = k;
    return true;
  }

  // Returning false ends sax_parse with false; the parser's wording is kept, cut to
  // kShownParserChars.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error = shown(strict_record::reader_words(e.what()), kShownParserChars);
    return false;
  }

 private:
  // Top is the root object, Tables the "tables" object, Entry one table's object, and Skip
  // anything ignored together with everything inside it.
  enum class Frame { Top, Tables, Entry, Skip };

  struct Value {
    const std::string* text = nullptr;  // a string
    bool is_unsigned = false;           // a non-negative integer
    std::uint64_t unsigned_value = 0;
  };

  // Where a value at the current place lands; a container that opens there
  // then gets the frame returned.
  Frame land(const Value& v, bool is_object) {
    // Only the root value finds no frame: an object becomes Top, anything else is skipped, so a
    // root array leaves tables unset and read_bc5d_manifest reports "Missing 'tables' field".
    if (frames_.empty()) return is_object ? Frame::Top : Frame::Skip;
    switch (frames_.back()) {
      case Frame::Top:
        if (key_ == "version" || key_ == "generated") {
          (key_ == "version" ? version : generated) = v.text != nullptr ? *v.text : "unknown";
        } else if (key_ == "tables") {
          if (is_object) {
            tables.emplace();
            return Frame::Tables;
          }
          // A later non-object "tables" discards tables read from an earlier one, and a second
          // object replaces the first through emplace.
          tables.reset();
        }
        return Frame::Skip;
      case Frame::Tables:
        // Each key gets a fresh entry, so a duplicate caliber keeps only its last value; a
        // non-object value leaves the entry empty and it is reported as missing 'file'. Map nodes
        // do not move on insertion, so entry_ stays valid.
        entry_ = &((*tables)[key_] = EntryFields{});
        return is_object ? Frame::Entry : Frame::Skip;
      case Frame::Entry:
        if (key_ == "file") {
          // A non-string "file" or "crc32", or a non-integer "size", empties the field, e.g.
          // "size": "10" counts as missing.
          entry_->file = v.text != nullptr ? std::optional<std::string>(*v.text) : std::nullopt;
        } else if (key_ == "size") {
          entry_->size = v.is_unsigned ? std::optional<std::uint64_t>(v.unsigned_value) : std::nullopt;
        } else if (key_ == "crc32") {
          entry_->crc32 = v.text != nullptr ? std::optional<std::string>(*v.text) : std::nullopt;
        }
        // Containers nested inside an entry are skipped whole.
        return Frame::Skip;
      case Frame::Skip:
        return Frame::Skip;
    }
    return Frame::Skip;
  }

  bool value(const Value& v) {
    // A scalar opens nothing, so the frame land returns is dropped.
    land(v, false);
    return true;
  }

  bool open(bool is_object) {
    // At most kMaxManifestDepth containers are open at once; the next one stops the parse with
    // this message.
    if (frames_.size() >= kMaxManifestDepth) {
      error = "recursion limit exceeded";
      return false;
    }
    // A container carries no scalar, so it lands as an empty Value and the frame it gets is pushed
    // for its contents.
    frames_.push_back(land(Value{}, is_object));
    return true;
  }

  bool close() {
    // Each end event follows the start that pushed the frame popped here.
    frames_.pop_back();
    return true;
  }

  std::vector<Frame> frames_;
  std::string key_;
  EntryFields* entry_ = nullptr;
};

// --- Files ------------------------------------------------------------------------

// The CRC-32 of a regular file that is not a link, read front to back; none
// when it cannot be opened or read.
std::optional<std::uint32_t> file_crc32(const fs::path& path) {
  // A link at the name is not followed; a FIFO there must not hang the run.
  const auto opened = open_regular_file(path, O_NOFOLLOW);
  // A missing file, a link, anything other than a regular file, or a failed open gives none, which
  // the caller treats as a cache miss.
  if (!opened) return std::nullopt;
  const int fd = *opened;
  // zlib's starting CRC value, extended below 64 KiB at a time.
  uLong crc = ::crc32(0L, Z_NULL, 0);
  unsigned char buffer[65536];
  for (;;) {
    // Reads interrupted by a signal are retried; any other error closes the file and gives none.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      crc = ::crc32(crc, buffer, static_cast<uInt>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  // uLong may be wider than 32 bits; the CRC-32 lives in the low 32.
  return static_cast<std::uint32_t>(crc);
}

// The names of the partial downloads an earlier version left in the cache.
const TemporaryName kEarlierPartialDownload{".bc5d-download-", ""};

// The text of a request to the table server that got no usable answer.
std::string connection_failure_text(const HttpFailure& failure) {
  // Only Io and TimedOut get the "Connection failed" prefix; Status and Other fall through to the
  // failure's own text.
  switch (failure.kind) {
    case HttpFailure::Kind::Io:
      return "Connection failed: " + failure.text;
    case HttpFailure::Kind::TimedOut:
      return "Connection failed: timed out";
    case HttpFailure::Kind::Status:
    case HttpFailure::Kind::Other:
      break;
  }
  return failure.text;
}

// The manifest request and every table request share this setup: BC5D_DOWNLOAD_TIMEOUT_MS as the
// limit and fail_on_error_status set.
HttpRequest table_server_get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  request.timeout_ms = BC5D_DOWNLOAD_TIMEOUT_MS;
  request.fail_on_error_status = true;
  return request;
}

// Checksum and caliber errors keep their data in their own fields and leave text empty.
Bc5dDownloadError make(Bc5dDownloadError::Kind kind, std::string text) {
  Bc5dDownloadError e;
  e.kind = kind;
  e.text = std::move(text);
  return e;
}

}  // namespace

Bc5dDownloadError Bc5dDownloadError::network_error(std::string text) {
  return make(Kind::NetworkError, std::move(text));
}
Bc5dDownloadError Bc5dDownloadError::io(std::string text) { return make(Kind::Io, std::move(text)); }
Bc5dDownloadError Bc5dDownloadError::checksum_mismatch(std::string expected, std::string got) {
  Bc5dDownloadError e = make(Kind::ChecksumMismatch, {});
  e.expected = std::move(expected);
  e.got = std::move(got);
  return e;
}
Bc5dDownloadError Bc5dDownloadError::caliber_not_available(double caliber, std::vector<double> available) {
  Bc5dDownloadError e = make(Kind::CaliberNotAvailable, {});
  e.caliber = caliber;
  e.available = std::move(available);
  return e;
}
Bc5dDownloadError Bc5dDownloadError::manifest_parse(std::string text) {
  return make(Kind::ManifestParse, std::move(text));
}
Bc5dDownloadError Bc5dDownloadError::cache_dir(std::string text) { return make(Kind::CacheDir, std::move(text)); }

std::string Bc5dDownloadError::message() const {
  switch (kind) {
    case Kind::NetworkError:
      return "Network error: " + text;
    case Kind::Timeout:
      return "Download timed out";
    case Kind::Io:
      return "IO error: " + text;
    case Kind::ChecksumMismatch:
      return "Checksum mismatch: expected " + expected + ", got " + got;
    case Kind::CaliberNotAvailable: {
      std::string list;
      // The available calibers are listed by key, in the ascending order ensure_table sorted them
      // into.
      for (const double inches : available) {
        if (!list.empty()) list += ", ";
        list += std::to_string(bc_table_5d::caliber_key(inches));
      }
      // Inches to three places and millimetres to one, e.g. 0.308 prints "0.308 (7.8mm)".
      return "No BC5D table available for caliber " + format_fixed(caliber, 3) + " (" +
             format_fixed(caliber * units::kMillimetresPerInch, 1) + "mm)\nAvailable calibers: " + list;
    }
    case Kind::ManifestParse:
      return "Manifest parse error: " + text;
    case Kind::CacheDir:
      return "Cache directory error: " + text;
  }
  // Reached only for a kind outside the enumerators.
  return text;
}

bool is_plain_file_name(std::string_view name) {
  // A leading dot also covers "." and "..", and keeps the name clear of the
  // hidden files the cache's writers use while a file is incomplete.
  if (name.empty() || name.front() == '.') return false;
  // decode_utf8 returns 0 for ill-formed UTF-8, which refuses the name; otherwise pos advances by
  // the length of the code point it decoded.
  for (std::size_t pos = 0; pos < name.size();) {
    char32_t cp = 0;
    const std::size_t len = decode_utf8(name, pos, cp);
    if (len == 0) return false;
    // Format characters too: the name is shown on the terminal, where a
    // bidirectional override would show it reordered.
    if (is_control_or_format(cp) || cp == U'/' || cp == U'\\') return false;
    pos += len;
  }
  return true;
}

Result<Bc5dManifest, Bc5dDownloadError> read_bc5d_manifest(std::string_view text) {
  ManifestReader reader;
  // Strict parsing makes anything after the JSON value an error.
  const bool read = nlohmann::json::sax_parse(text.begin(), text.end(), &reader,
                                              nlohmann::json::input_format_t::json, /*strict=*/true);
  if (!read) {
    // "unreadable" stands in for a failed parse that left no message in the reader.
    return make_err(Bc5dDownloadError::manifest_parse("Failed to parse JSON: " +
                                                      (reader.error.empty() ? "unreadable" : reader.error)));
  }
  // tables is unset when "tables" is absent, is not an object, or was last given as a non-object.
  if (!reader.tables) return make_err(Bc5dDownloadError::manifest_parse("Missing 'tables' field"));

  Bc5dManifest manifest;
  manifest.version = std::move(reader.version);
  manifest.generated = std::move(reader.generated);
  // std::map iterates in key order, so the first faulty entry by key is the one reported.
  for (auto& [key, fields] : *reader.tables) {
    // The name is checked before it is ever joined to a path: it must stay
    // a file of the cache folder.
    if (!fields.file || !is_plain_file_name(*fields.file)) {
      // A name that is present but not a plain file name is reported as a missing 'file' as well.
      return make_err(Bc5dDownloadError::manifest_parse("Missing 'file' for caliber " + shown(key)));
    }
    if (!fields.size) return make_err(Bc5dDownloadError::manifest_parse("Missing 'size' for caliber " + shown(key)));
    if (!fields.crc32) {
      return make_err(Bc5dDownloadError::manifest_parse("Missing 'crc32' for caliber " + shown(key)));
    }
    manifest.tables.emplace(key, TableEntry{std::move(*fields.file), *fields.size, std::move(*fields.crc32)});
  }
  return manifest;
}

// Eight lowercase digits filled from the last, zero-padded, e.g. 0x1F gives "0000001f"; the
// manifest's checksum is compared to this exactly, so an uppercase manifest value never matches.
std::string crc32_hex(std::uint32_t crc) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(8, '0');
  for (int i = 7; i >= 0; --i, crc >>= 4) hex[static_cast<std::size_t>(i)] = kDigits[crc & 0xF];
  return hex;
}

// XDG_CACHE_HOME counts only when absolute; otherwise HOME/.cache is used, and with neither set
// there is no cache.
std::optional<fs::path> bc5d_cache_root(const CacheEnvironment& environment) {
  const auto& xdg = environment.xdg_cache_home;
  if (xdg && !xdg->empty() && xdg->front() == '/') return fs::path(*xdg);
  if (environment.home && !environment.home->empty()) return *environment.home / ".cache";
  return std::nullopt;
}

Result<Bc5dDownloader, Bc5dDownloadError> Bc5dDownloader::create(std::string_view base_url, bool force_refresh,
                                                                 const CacheEnvironment& environment,
                                                                 ProgressSink progress) {
  const auto root = bc5d_cache_root(environment);
  if (!root) return make_err(Bc5dDownloadError::cache_dir("Could not determine cache directory"));
  Bc5dDownloader downloader;
  downloader.cache_dir_ = *root / "marvane-engine" / "bc5d";
  std::error_code ec;
  // A status that fails reads as not existing, so create_directories runs and reports the actual
  // error.
  if (!fs::exists(fs::status(downloader.cache_dir_, ec))) {
    fs::create_directories(downloader.cache_dir_, ec);
    if (ec) {
      return make_err(Bc5dDownloadError::cache_dir("Failed to create cache directory " +
                                                   downloader.cache_dir_.string() + ": " + ec.message()));
    }
  }
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  downloader.base_url_ = std::string(base_url);
  downloader.force_refresh_ = force_refresh;
  downloader.progress_ = std::move(progress);
  return downloader;
}

void Bc5dDownloader::progress(std::string_view line) const {
  // Without a sink, progress lines are dropped.
  if (progress_) progress_(line);
}

Result<Unit, Bc5dDownloadError> Bc5dDownloader::fetch_manifest() {
  auto sent = http_send(table_server_get(base_url_ + "/manifest.json"));
  if (!sent) return make_err(Bc5dDownloadError::network_error(connection_failure_text(sent.error())));
  // A body that broke off mid-read is reported as a manifest parse error, not as a network error.
  if (sent->body_failure) {
    return make_err(Bc5dDownloadError::manifest_parse("Failed to parse JSON: " + sent->body_failure->text));
  }
  MARVANE_TRY_ASSIGN(Bc5dManifest manifest, read_bc5d_manifest(sent->body));
  // Kept for every later ensure_table call; after a failed fetch manifest_ stays empty, so the
  // next call tries again.
  manifest_ = std::move(manifest);
  return Unit{};
}

bool Bc5dDownloader::cached_copy_matches(const fs::path& path, const TableEntry& entry) const {
  const auto crc = file_crc32(path);
  if (!crc) return false;  // missing or unreadable: fetched again without a word
  // Exact text comparison with the manifest's checksum; any difference forces a download.
  if (crc32_hex(*crc) == entry.crc32) return true;
  progress("Warning: Cached table checksum mismatch, re-downloading...");
  return false;
}

Result<Unit, Bc5dDownloadError> Bc5dDownloader::download(const TableEntry& entry, const fs::path& path) const {
  progress("Downloading BC5D table: " + entry.file + "...");

  // The table has no name in the cache until it is complete and verified.
  auto part = PendingFile::create(cache_dir_, 0666, &kEarlierPartialDownload);
  if (!part) return make_err(Bc5dDownloadError::io(os_text(part.error())));

  uLong crc = ::crc32(0L, Z_NULL, 0);
  std::uint64_t received = 0;
  std::optional<std::string> write_failure;
  // The sink sets these flags, since its false return only says that it stopped the transfer, not
  // why.
  bool too_large = false;
  HttpRequest request = table_server_get(base_url_ + "/" + entry.file);
  request.sink = [&](std::string_view chunk) {
    // Written as a subtraction so received + chunk size cannot overflow; received never passes the
    // limit, so the difference never wraps.
    if (chunk.size() > BC5D_TABLE_SIZE_LIMIT - received) {
      too_large = true;
      return false;
    }
    if (const int err = write_all_bytes(part->fd(), chunk); err != 0) {
      write_failure = os_text(err);
      return false;
    }
    // crc32_z takes a size_t length, so a chunk larger than uInt needs no split.
    crc = ::crc32_z(crc, reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size());
    received += chunk.size();
    return true;
  };

  auto sent = http_send(request);
  if (!sent) return make_err(Bc5dDownloadError::network_error(connection_failure_text(sent.error())));
  // Write and size failures are checked after the transport result but before the body's read
  // failure.
  if (write_failure) return make_err(Bc5dDownloadError::io(*write_failure));
  if (too_large) {
    return make_err(Bc5dDownloadError::network_error("Failed to read response: the table is larger than " +
                                                     std::to_string(BC5D_TABLE_SIZE_LIMIT) + " bytes"));
  }
  if (sent->body_failure) {
    return make_err(Bc5dDownloadError::network_error("Failed to read response: " + sent->body_failure->text));
  }

  const std::string got = crc32_hex(static_cast<std::uint32_t>(crc));
  // The expected value came from the server and is filtered before it is shown; got is this code's
  // own hex.
  if (got != entry.crc32) return make_err(Bc5dDownloadError::checksum_mismatch(shown(entry.crc32), got));

  // Commit gives the verified file its name under path; any earlier return leaves it uncommitted.
  if (const int err = part->commit(path); err != 0) return make_err(Bc5dDownloadError::io(os_text(err)));
  progress("Downloaded " + entry.file + " (" + std::to_string(received) + " bytes)");
  return Unit{};
}

Result<fs::path, Bc5dDownloadError> Bc5dDownloader::ensure_table(double caliber_inches) {
  // The manifest is fetched lazily, on the first table asked for.
  if (!manifest_) MARVANE_TRY(fetch_manifest());

  // The manifest is keyed by the decimal text of caliber_key, so a caliber absent from it falls
  // through to the list of available ones.
  const std::string key = std::to_string(bc_table_5d::caliber_key(caliber_inches));
  const auto found = manifest_->tables.find(key);
  if (found == manifest_->tables.end()) {
    std::vector<double> available;
    for (const auto& [k, entry] : manifest_->tables) {
      // Keys that are not 32-bit integers are left out; the rest go back to inches as thousandths,
      // e.g. "308" becomes 0.308.
      if (const auto n = integer_key(k)) available.push_back(*n / units::kThousandthsPerInch);
    }
    std::sort(available.begin(), available.end());
    return make_err(Bc5dDownloadError::caliber_not_available(caliber_inches, std::move(available)));
  }
  const TableEntry& entry = found->second;
  const fs::path path = cache_dir_ / entry.file;
  // force_refresh skips the cache check; otherwise a matching cached copy is returned with no
  // network call.
  if (!force_refresh_ && cached_copy_matches(path, entry)) return path;
  // Reached for a forced refresh or for a cached copy that is missing, unreadable or mismatched.
  MARVANE_TRY(download(entry, path));
  return path;
}

}  // namespace marvane

#include "online/tos_consent.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "common/environment.hpp"
#include "common/file_io.hpp"
#include "common/strict_record.hpp"
#include "common/terminal_text.hpp"
#include "common/text.hpp"
#include "online/http_client.hpp"

namespace marvane {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kTermsTimeoutMs = 10'000;
const std::string kRule(80, '=');

using strict_record::Field;
using strict_record::FieldType;
using strict_record::Presence;

constexpr std::array<Field, 4> kRecordFields{{
    {"accepted", FieldType::Boolean, Presence::Required},
    {"accepted_version", FieldType::Text, Presence::Required},
    {"accepted_at", FieldType::Text, Presence::Required},
    {"terms_hash", FieldType::Text, Presence::Required},
}};

std::string os_text(int error) { return std::system_category().message(error); }

// The record's text; none when it cannot be read or is larger than a
// record can be.
std::optional<std::string> read_record_file(const fs::path& path) {
  // A FIFO put in the record's place must not hang the program.
  const auto opened = open_regular_file(path);
  if (!opened) return std::nullopt;
  const int fd = *opened;
  auto text = read_to_end(fd, kMaxTosRecordBytes);
  ::close(fd);
  if (!text) return std::nullopt;
  return std::move(*text);
}

// Writes the text to a file in the record's folder that is named only once
// complete, then gives it the record's name, so that a failure never leaves
// a truncated record behind. A link at the name is replaced, not followed.
Result<Unit, std::string> replace_file(const fs::path& path, std::string_view text) {
  auto pending = PendingFile::create(path.parent_path(), 0600);
  if (!pending) return make_err(os_text(pending.error()));
  if (const int err = write_all_bytes(pending->fd(), text); err != 0) return make_err(os_text(err));
  if (const int err = pending->commit(path); err != 0) return make_err(os_text(err));
  return Unit{};
}

std::string seconds_since_1970() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  return seconds < 0 ? "0" : std::to_string(seconds);
}

bool is_yes(std::string_view line) {
  // No character outside ASCII lower-cases to 'y', 'e' or 's', so ASCII
  // lower-casing decides as full Unicode lower-casing would.
  const std::string answer = ascii_lower(trim_unicode(line));
  return answer == "y" || answer == "yes";
}

void print_banner(std::ostream& out, std::string_view terms_url) {
  out << "\n\n"
      << kRule << "\n"
      << std::string(20, ' ') << "TERMS OF SERVICE ACCEPTANCE REQUIRED\n"
      << kRule << "\n\n"
      << "The --online feature sends data to a proprietary cloud service.\n"
      << "Before using this feature, you must accept the Terms of Service.\n\n"
      << "Fetching Terms of Service from " << terms_url << "...\n\n";
}

// Stores the answer; the text of the first failure otherwise.
Result<Unit, std::string> record_answer(const TosContext& context, bool accepted, const std::string& terms_hash) {
  const auto path = get_tos_file_path(context);
  if (!path) return make_err(std::string("Could not determine home directory"));
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (ec) return make_err("Failed to create .marvane directory: " + ec.message());
  TosAcceptance record;
  record.accepted = accepted;
  record.accepted_version = std::string(TOS_VERSION);
  record.accepted_at = seconds_since_1970();
  record.terms_hash = terms_hash;
  auto written = replace_file(*path, tos_record_text(record));
  if (!written) return make_err("Failed to write TOS acceptance file: " + written.error());
  return Unit{};
}

}  // namespace

std::optional<fs::path> user_home_dir() { return user_home(ProcessEnvironment()); }

TosContext default_tos_context() {
  TosContext context;
  context.home_dir = user_home_dir;
  // The terms document's address can be moved (a mirror, or a local server
  // in the end-to-end tests) without a command-line option of its own.
  const char* terms_url = std::getenv("MARVANE_TERMS_URL");
  context.terms_url = (terms_url != nullptr && *terms_url != '\0') ? std::string(terms_url) : std::string(TERMS_URL);
  context.read_answer = [] { return read_line_from(STDIN_FILENO); };
  context.output = &std::cerr;
  return context;
}

Result<std::string, std::string> read_line_from(int fd) {
  std::string line;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_err(os_text(errno));
    }
    if (n == 0) break;
    line.push_back(c);
    if (c == '\n') break;
  }
  return line;
}

std::optional<fs::path> get_tos_file_path(const TosContext& context) {
  auto home = context.home_dir();
  if (!home) return std::nullopt;
  return *home / ".marvane" / "tos.json";
}

std::string fnv1a_hex(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[hash & 0xF]);
    hash >>= 4;
  } while (hash != 0);
  return hex;
}

std::string tos_record_text(const TosAcceptance& record) {
  nlohmann::ordered_json json;
  json["accepted"] = record.accepted;
  json["accepted_version"] = record.accepted_version;
  json["accepted_at"] = record.accepted_at;
  json["terms_hash"] = record.terms_hash;
  // Replacing bad bytes keeps this from ever throwing; every text we write is ASCII.
  return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Result<TosAcceptance, std::string> read_tos_record(std::string_view text) {
  auto values = strict_record::read(text, "TosAcceptance", kRecordFields);
  if (!values) return make_err(std::move(values.error()));
  auto& v = *values;
  TosAcceptance record;
  record.accepted = std::get<bool>(*v[0]);
  record.accepted_version = std::get<std::string>(*v[1]);
  record.accepted_at = std::get<std::string>(*v[2]);
  record.terms_hash = std::get<std::string>(*v[3]);
  return record;
}

bool check_tos_accepted(const TosContext& context) {
  const auto path = get_tos_file_path(context);
  if (!path) return false;
  const auto text = read_record_file(*path);
  if (!text || !is_valid_utf8(*text)) return false;
  const auto record = read_tos_record(*text);
  return record && record->accepted && record->accepted_version == TOS_VERSION;
}

Result<TosConsent, std::string> prompt_tos_acceptance(const TosContext& context) {
  std::ostream& out = *context.output;
  print_banner(out, context.terms_url);

  HttpRequest fetch;
  fetch.url = context.terms_url;
  fetch.timeout_ms = kTermsTimeoutMs;
  fetch.fail_on_error_status = true;
  auto fetched = http_send(fetch);
  if (!fetched) return make_err("Failed to fetch Terms of Service: " + fetched.error().text);
  if (fetched->body_failure) return make_err("Failed to read Terms of Service: " + fetched->body_failure->text);
  const std::string& terms = fetched->body;
  const std::string terms_hash = fnv1a_hex(terms);

  out << terminal_safe(terms) << "\n\n" << kRule << "\n\n" << "Do you accept the Terms of Service? [y/N]: ";
  out.flush();

  auto answer = context.read_answer();
  if (!answer) return make_err("Failed to read input: " + answer.error());
  const std::string& line = *answer;
  if (!is_valid_utf8(line)) return make_err(std::string("Failed to read input: stream did not contain valid UTF-8"));
  const bool accepted = is_yes(line);

  auto recorded = record_answer(context, accepted, terms_hash);
  if (accepted) {
    if (!recorded) return make_err(std::move(recorded.error()));
    out << "\nTerms of Service accepted. This will not be shown again unless the terms change.\n\n";
    return TosConsent::Accepted;
  }
  // A refusal stands even when it could not be recorded: the next online use asks again anyway.
  if (!recorded) out << "\nWarning: " << recorded.error() << "\n";
  out << "\nTerms of Service not accepted. The --online feature cannot be used.\n"
      << "You can still use local calculations by omitting the --online flag.\n\n";
  return TosConsent::Refused;
}

Result<TosConsent, std::string> ensure_tos_accepted(const TosContext& context) {
  if (check_tos_accepted(context)) return TosConsent::Accepted;
  return prompt_tos_acceptance(context);
}

}  // namespace marvane

#pragma once

// The one-time consent to the remote service's terms: the record of the
// answer in ~/.marvane/tos.json, and the steps that read it, ask for it and
// write it. Consent never fails open: a caller proceeds only on
// TosConsent::Accepted and treats an error like a refusal that it reports.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace marvane {

/// The version of the terms this program asks the user to accept.
inline constexpr std::string_view TOS_VERSION = "2026-01-26";

/// Where the terms text is fetched from.
inline constexpr std::string_view TERMS_URL = "https://api.marvane.dev/terms.txt";

/// The stored answer, fields in the order of the record's keys.
struct TosAcceptance {
  bool accepted = false;
  std::string accepted_version;
  std::string accepted_at;  // whole seconds since 1970 in decimal digits
  std::string terms_hash;   // FNV-1a 64 of the terms text, lower-case hex, no leading zeros
};

/// The user's answer to the terms.
enum class TosConsent { Accepted, Refused };

/// The largest record read: 1 MiB, far beyond any record this program
/// writes. A larger one is unreadable.
inline constexpr std::size_t kMaxTosRecordBytes = std::size_t{1} << 20;

/// Reads the user's answer: one line up to and including its line feed, or
/// to the end of the input (empty when nothing was left); the text of the
/// error when the input cannot be read.
using AnswerReader = std::function<Result<std::string, std::string>()>;

/// What the consent steps use of the world outside, so that tests can swap
/// each: the home folder, the terms URL, the answer's input and the stream
/// the banner, terms and question are written to.
struct TosContext {
  /// The user's home folder; none when it cannot be found.
  std::function<std::optional<std::filesystem::path>()> home_dir;
  std::string terms_url;
  AnswerReader read_answer;
  std::ostream* output = nullptr;
};

/// One line from the descriptor, read a byte at a time so that nothing past
/// it is taken from the input: up to and including its line feed, or to the
/// end of the input. A failed read is an error with the system's text,
/// never taken for the end of the input.
Result<std::string, std::string> read_line_from(int fd);

/// The home folder of this process's user (user_home of the real environment):
/// HOME when set and not empty, else the user database's entry.
std::optional<std::filesystem::path> user_home_dir();

/// The real world: user_home_dir, TERMS_URL (or the MARVANE_TERMS_URL environment
/// variable when set and not empty), a line of standard input and standard error.
TosContext default_tos_context();

/// <home>/.marvane/tos.json; none without a home folder. Creates nothing.
std::optional<std::filesystem::path> get_tos_file_path(const TosContext& context);

/// True when the record holds an acceptance of TOS_VERSION. Never fails and
/// prints nothing: a missing, unreadable or malformed record is false.
bool check_tos_accepted(const TosContext& context);

/// Shows the banner and the fetched terms, asks, and records the answer
/// (written whole to a new file in ~/.marvane that then takes the record's
/// name). An answer that cannot be read is an error; nothing is recorded.
/// A refusal is returned as Refused even when the record cannot be written
/// (a warning says so); an acceptance that cannot be recorded is an error.
[[nodiscard]] Result<TosConsent, std::string> prompt_tos_acceptance(const TosContext& context);

/// Accepted at once when the record says so, else prompt_tos_acceptance.
[[nodiscard]] Result<TosConsent, std::string> ensure_tos_accepted(const TosContext& context);

/// FNV-1a 64-bit hash of the bytes, in lower-case hexadecimal without
/// leading zeros.
std::string fnv1a_hex(std::string_view bytes);

/// The record in its written form: pretty-printed with two-space indent,
/// keys in field order, no line feed after the closing brace.
std::string tos_record_text(const TosAcceptance& record);

/// Reads a record strictly: an object with the four keys, each once and of
/// its type (others ignored), or an array of the four values; nothing but
/// white space after it.
Result<TosAcceptance, std::string> read_tos_record(std::string_view text);

}  // namespace marvane

/*
 * Turns doubles into decimal text in three styles and reads whole texts back as doubles or 64-bit
 * integers, refusing any text that is not entirely a number. Each formatter handles NaN before
 * calling std::to_chars; format_number and format_fixed also handle the infinities, and
 * format_number rewrites to_chars' shortest scientific output into positional digits. The parsers
 * check the grammar by hand where std::from_chars alone would accept or refuse the wrong texts,
 * then let from_chars do the conversion.
 */
#include "common/number_text.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace marvane {

namespace {

// Only the text's side is lowered, so `word` must be passed in lower case; "INF" matches "inf",
// while a length mismatch fails before any byte is compared.
bool equals_ignore_case(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return true;
}

}  // namespace

// Infinities pass straight through to_chars as "inf" and "-inf"; any to_chars failure yields "?".
std::string format_shortest(double value) {
  if (std::isnan(value)) return "NaN";
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

std::string format_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The sign bit tells -0.0 apart, since it compares equal to 0.0.
  if (value == 0.0) return std::signbit(value) ? "-0" : "0";

  // Shortest round-trip digits in scientific form, e.g. "-1.2345e+02".
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));

  // The sign goes to the output first so that sci starts with the leading digit.
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  // to_chars writes one digit before the point, so the exponent counts from that digit and
  // dropping the point loses nothing.
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  // from_chars refuses a leading '+', hence the strip just above.
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  // The value is 0.d1d2d3... × 10^(exponent + 1).
  const int point = exponent + 1;  // digits before the decimal point
  const int count = static_cast<int>(digits.size());
  // Worked cases: 0.000001 gives digits "1" and point -5, so "0." plus five zeros plus "1"; 2800
  // gives "28" with point 4, padded to "2800"; -123.45 gives "12345" with point 3, split into
  // "123.45".
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out.push_back('.');
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

std::string format_fixed(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // A negative count is clamped, so format_fixed(x, -1) behaves as format_fixed(x, 0).
  if (decimals < 0) decimals = 0;
  // A double needs at most 309 integer digits plus the requested decimals.
  std::string buf(static_cast<std::size_t>(decimals) + 330, '\0');
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                           std::chars_format::fixed, decimals);
  // Keeps only what to_chars wrote, dropping the NUL padding.
  buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));
  return buf;
}

std::optional<double> parse_number_strict(std::string_view text) {
  std::string_view body = text;
  // The sign is applied to the converted magnitude at the end, so "-0" gives -0.0.
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;

  // Compared case-blind, so "Infinity" and "-INF" give infinities; "-nan" gives a NaN with its
  // sign bit set.
  if (equals_ignore_case(body, "inf") || equals_ignore_case(body, "infinity")) {
    const double inf = std::numeric_limits<double>::infinity();
    return negative ? -inf : inf;
  }
  if (equals_ignore_case(body, "nan")) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return negative ? -nan : nan;
  }

  // Validate the decimal grammar ourselves; from_chars alone would accept
  // "nan(...)" and refuse a leading '+'.
  std::size_t i = 0;
  // Digits on both sides of the point count together: "5.", ".5" and "5" pass, a lone "." is
  // refused.
  std::size_t mantissa_digits = 0;
  while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) {
    ++i;
    ++mantissa_digits;
  }
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) {
      ++i;
      ++mantissa_digits;
    }
  }
  if (mantissa_digits == 0) return std::nullopt;
  // The exponent needs a digit after its optional sign: "1e5" and "1e+5" pass, "1e" and "1e-"
  // fail.
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) {
      ++i;
      ++exponent_digits;
    }
    if (exponent_digits == 0) return std::nullopt;
  }
  // Anything left over, such as a blank or a second point, refuses the whole text.
  if (i != body.size()) return std::nullopt;

  double value = 0.0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), value,
                             std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value untouched on overflow and underflow;
    // strtod gives the saturated result (inf or a correctly rounded tiny value).
    std::string copy(body);
    // strtod needs a NUL-terminated string, so the body is copied; it has already passed the
    // grammar check.
    value = std::strtod(copy.c_str(), nullptr);
  } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<unsigned long long> parse_unsigned_strict(std::string_view text) {
  // Only one '+' is removed; the digit test then refuses "++1", "-1" and " 1".
  // "18446744073709551616" overflows and gives nullopt.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
  unsigned long long value = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// A leading '-' is left for from_chars, which reads it; "+-5" is refused. "+42" gives 42, while
// "9223372036854775808" is out of range and gives nullopt.
std::optional<long long> parse_signed_strict(std::string_view text) {
  bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  if (plus && text.front() == '-') return std::nullopt;
  long long value = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace marvane

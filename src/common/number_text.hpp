#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marvane {

// Shortest decimal text that reads back as the same double, written
// positionally (never with an exponent): 2800, 0.000001, -0, NaN, inf, -inf.
std::string format_number(double value);

// Shortest decimal text that reads back as the same double, in the exponent
// form where that is shorter: 2800, 1e+308, 1e-300, NaN, inf, -inf.
std::string format_shortest(double value);

// printf("%.Nf")-style text with the system's spelling of NaN and the
// infinities ("NaN", "inf", "-inf").
std::string format_fixed(double value, int decimals);

// Strict reading of a whole text as a double: optional sign, digits with an
// optional point and exponent, or inf/infinity/nan in any case. No blanks,
// hex, digit separators or decimal commas. Too large a magnitude reads as
// infinity, too small as zero. Returns nullopt when the text is no number.
std::optional<double> parse_number_strict(std::string_view text);

// Strict reading of an unsigned decimal integer (optional leading '+'),
// refusing blanks, signs other than '+', and values that do not fit.
std::optional<unsigned long long> parse_unsigned_strict(std::string_view text);

// Strict reading of a signed decimal integer that fits in 64 bits.
std::optional<long long> parse_signed_strict(std::string_view text);

}  // namespace marvane

#pragma once

// A value parser for bounded real numbers: finite, min <= v <= max.

#include <string_view>

#include "cli/definition.hpp"
#include "common/result.hpp"

namespace marvane::cli {

struct F64RangeParser {
  double min = 0.0;
  double max = 0.0;

  /// Reads raw as a double and checks it. Refusals: invalid UTF-8; "'<raw>'
  /// is not a valid number"; "<v> is not in range <min>..=<max>" with v in
  /// its shortest plain form and the bounds with six decimals. The message
  /// refusals carry the argument's id when one is given.
  Result<double, ValueError> parse(const Arg* arg, std::string_view raw) const;

  /// The parser to plug into an argument (Arg::parser).
  ValueParseFn as_value_parser() const;
};

}  // namespace marvane::cli

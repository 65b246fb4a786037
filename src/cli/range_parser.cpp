/*
 * Checks command-line text as a bounded real number: parse checks UTF-8, reads the text strictly,
 * then refuses non-finite or out-of-range values, tagging each error with the argument's id;
 * as_value_parser wraps a copy as a callback yielding a Value.
 */
#include "cli/range_parser.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "common/number_text.hpp"
#include "common/text.hpp"

namespace marvane::cli {

Result<double, ValueError> F64RangeParser::parse(const Arg* arg, std::string_view raw) const {
  const std::string id = arg != nullptr ? arg->id : std::string();
  if (!is_valid_utf8(raw)) return make_err(ValueError{ValueErrorKind::InvalidUtf8, "", id});
  const auto number = parse_number_strict(raw);
  if (!number) {
    std::string message = "'";
    message.append(raw);
    message += "' is not a valid number";
    return make_err(ValueError{ValueErrorKind::Raw, std::move(message), id});
  }
  const double v = *number;
  // NaN fails both bound comparisons, so isfinite is what refuses it; with bounds 0 and 1, 1.5
  // fails on max.
  if (!std::isfinite(v) || v < min || v > max) {
    return make_err(ValueError{ValueErrorKind::Raw,
                               format_number(v) + " is not in range " + format_fixed(min, 6) + "..=" +
                                   format_fixed(max, 6),
                               id});
  }
  return v;
}

ValueParseFn F64RangeParser::as_value_parser() const {
  // Capturing a copy keeps the callback usable after this parser object is gone.
  const F64RangeParser self = *this;
  return [self](const Arg* arg, std::string_view raw) -> Result<Value, ValueError> {
    auto r = self.parse(arg, raw);
    if (!r.ok()) return make_err(std::move(r.error()));
    return Value{r.value()};
  };
}

}  // namespace marvane::cli

#pragma once

// The output of a report that has no PDF form (the field tables, the
// point-blank range, stability): JSON, CSV, or the console table, which
// --output pdf shows too.

#include <string>

#include "app/app_error.hpp"
#include "app/report/json.hpp"
#include "app/report/streams.hpp"
#include "cli/value_enums.hpp"
#include "common/result.hpp"

namespace marvane {

/// Prints the report in the chosen form, made by the matching function:
/// the JSON through print_json, the CSV text, or the console table (for
/// table and PDF output alike). Only the chosen form is made.
template <typename Report, typename Json>
Result<Unit, AppError> print_report(const Report& report, OutputFormat format, Json (*json)(const Report&),
                                    std::string (*csv)(const Report&), std::string (*table)(const Report&)) {
  switch (format) {
    case OutputFormat::Json:
      return print_json(json(report));
    case OutputFormat::Csv:
      out_write(csv(report));
      return Unit{};
    case OutputFormat::Table:
    case OutputFormat::Pdf:  // no PDF form: the console table instead
      out_write(table(report));
      return Unit{};
  }
  return Unit{};
}

}  // namespace marvane

#pragma once

// Measured data typed as "distance,value;distance,value;…": the drops or
// remaining velocities a BC fit is matched against.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.hpp"

namespace marvane {

/// One measurement: (distance, value) in the units the caller gives them.
using DataPair = std::pair<double, double>;

/// Reads the pairs of a data text. White space around the text is removed,
/// then every leading and trailing single quote, then every leading and
/// trailing double quote (so a text quoted twice by a shell still reads);
/// pieces between semicolons are trimmed and empty ones skipped. Each piece
/// is exactly two numbers separated by a comma. Infinite and NaN numbers are
/// refused: they have no place among measurements and cannot be ordered.
/// Errors are the messages the user sees.
Result<std::vector<DataPair>, std::string> parse_data_pairs(std::string_view text);

/// The pair whose value lies nearest to zero (the first of equally near
/// ones); absent for no pairs. The values must be finite.
std::optional<DataPair> nearest_zero_drop_point(const std::vector<DataPair>& pairs);

}  // namespace marvane

#pragma once

// The shared shot inputs of the commands that run the engine: where each
// value comes from (its flag, else a CSV row or the saved profile, else a
// built-in default) and the loading of those sources.
//
// A command names each value's sources in priority order, e.g.
//   first_given({flags.velocity, from_profile(profile, &ProfileData::velocity)}, 2800.0)
// and converts the result to engine units with a UnitConverter.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "app/context.hpp"
#include "app/inputs/csv_import.hpp"
#include "app/inputs/profile_data.hpp"
#include "app/stop.hpp"
#include "common/result.hpp"

namespace marvane {

/// The places a shot value can come from besides its flag.
struct ShotSources {
  CsvRow rifle;                        // rifle CSV row; empty when not given or unreadable
  CsvRow location;                     // location CSV row; empty when not given or unreadable
  std::optional<ProfileData> profile;  // saved profile, numbers in the run's units
};

/// The first source that holds a value.
template <typename T>
std::optional<T> first_given(std::initializer_list<std::optional<T>> sources) {
  for (const std::optional<T>& source : sources) {
    if (source) return source;
  }
  return std::nullopt;
}

/// The first source that holds a value, else the fallback.
template <typename T>
T first_given(std::initializer_list<std::optional<T>> sources, T fallback) {
  return first_given(sources).value_or(fallback);
}

/// A flag that has a default counts as given only when its value differs
/// from that default (so that a CSV column or profile can supply it).
std::optional<double> unless_default(double flag, double default_value);

/// The value when it is above zero (a zero or negative cell means "none").
std::optional<double> if_positive(std::optional<double> value);

/// A field of the saved profile, when one is loaded.
template <typename T>
std::optional<T> from_profile(const std::optional<ProfileData>& profile, T ProfileData::*field) {
  if (!profile) return std::nullopt;
  return (*profile).*field;
}
template <typename T>
std::optional<T> from_profile(const std::optional<ProfileData>& profile, std::optional<T> ProfileData::*field) {
  if (!profile) return std::nullopt;
  return (*profile).*field;
}

/// One CSV row of a rifle or location file. Heading warnings and the
/// "Loaded <what> …" or "Warning: Failed to load <what>: …" line go to the
/// diagnostics; an unreadable row is empty.
CsvRow load_source_row(const std::filesystem::path& file, const std::string& row_name, std::string_view what,
                       Diagnostics& diagnostics);

/// The user's saved profile of that name as stored (its own units).
Result<ProfileData, AppError> load_saved_profile(std::string_view name, const CommandContext& context);

/// For the table commands' --profile: the saved profile with its numbers in
/// the run's units, or a stop with "Error: " and the message.
Result<ProfileData, Stop> require_saved_profile(std::string_view name, const CommandContext& context);

}  // namespace marvane

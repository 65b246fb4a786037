#pragma once

// The shared shot inputs of the commands that run the engine: where each
// value comes from (its flag, else a CSV row or the saved profile, else a
// built-in default) and the loading of those sources.
//
// A command names each value's sources in priority order, e.g.
//   first_given({flags.velocity, from_profile(profile, &ProfileData::velocity)}, 2800.0)
// and converts the result to engine units with a UnitConverter. The sourced
// forms keep where the value came from, for the shot check (shot_check.hpp):
//   first_given({from_flag("--velocity", flags.velocity),
//                from_profile(profile, &ProfileData::velocity, "velocity")}, by_default(2800.0))

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "app/context.hpp"
#include "app/inputs/csv_import.hpp"
#include "app/inputs/profile_data.hpp"
#include "app/inputs/shot_check.hpp"
#include "app/stop.hpp"
#include "common/result.hpp"

namespace marvane {

/// The places a shot value can come from besides its flag.
struct ShotSources {
  CsvRow rifle;                        // rifle CSV row; empty when not given or unreadable
  CsvRow location;                     // location CSV row; empty when not given or unreadable
  std::optional<ProfileData> profile;  // saved profile, numbers in the run's units
  /// Which row of which file each row is, as messages name it:
  /// "the rifle CSV row 'R700' in \"rifles.csv\"" (see csv_row_label).
  std::string rifle_label;
  std::string location_label;
};

/// "the <kind> CSV row '<row>' in <quoted file>".
std::string csv_row_label(std::string_view kind, const std::filesystem::path& file, std::string_view row_name);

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

/// Sourced candidates: the same sources with where each value came from,
/// for values the shot check names (shot_check.hpp).

/// A flag's value, when given.
std::optional<Sourced<double>> from_flag(std::string_view flag, std::optional<double> value);

/// A flag that counts as given only when it differs from its default.
std::optional<Sourced<double>> from_flag_unless_default(std::string_view flag, double value, double default_value);

/// The value when it is above zero.
std::optional<Sourced<double>> if_positive(std::optional<Sourced<double>> value);

/// The built-in default.
Sourced<double> by_default(double value);

/// The number of the first of the keys whose cell reads wholly as a number,
/// with its column; `label` names the row (csv_row_label).
std::optional<Sourced<double>> from_csv_row(const CsvRow& row, std::string_view label,
                                            std::initializer_list<std::string_view> keys);
std::optional<Sourced<double>> from_rifle_row(const ShotSources& sources,
                                              std::initializer_list<std::string_view> keys);
std::optional<Sourced<double>> from_location_row(const ShotSources& sources,
                                                 std::initializer_list<std::string_view> keys);

/// A field of the saved profile, when one is loaded, named `field_name`.
template <typename T>
std::optional<Sourced<T>> from_profile(const std::optional<ProfileData>& profile, T ProfileData::*field,
                                       std::string_view field_name) {
  if (!profile) return std::nullopt;
  return Sourced<T>((*profile).*field, ValueSource::saved_profile(profile->name, field_name));
}
template <typename T>
std::optional<Sourced<T>> from_profile(const std::optional<ProfileData>& profile,
                                       std::optional<T> ProfileData::*field, std::string_view field_name) {
  if (!profile || !((*profile).*field)) return std::nullopt;
  return Sourced<T>(*((*profile).*field), ValueSource::saved_profile(profile->name, field_name));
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

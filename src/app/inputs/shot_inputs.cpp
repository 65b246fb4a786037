/*
 * Produces the candidates that a command ranks with first_given. Some are plain optionals from
 * flags and CSV cells. The Sourced forms also record the flag, CSV cell, profile field or built-in
 * default that each value came from. The file also loads the rifle and location CSV rows, writing
 * the outcome to the diagnostics. It loads a saved profile by name as well, and
 * require_saved_profile converts that profile to the run's units for the table commands.
 */
#include "app/inputs/shot_inputs.hpp"

#include "common/text.hpp"

namespace marvane {

std::optional<double> unless_default(double flag, double default_value) {
  // The comparison is exact. With a default of 50, a flag of 50 gives nullopt, so a CSV HUMIDITY
  // cell can win. A flag of 50.0001 counts as given.
  if (flag != default_value) return flag;
  return std::nullopt;
}

std::optional<double> if_positive(std::optional<double> value) {
  // A NaN also gives nullopt, because NaN > 0.0 is false.
  if (value && *value > 0.0) return value;
  return std::nullopt;
}

std::string csv_row_label(std::string_view kind, const std::filesystem::path& file, std::string_view row_name) {
  return "the " + std::string(kind) + " CSV row '" + std::string(row_name) + "' in " + debug_quote(file.native());
}

std::optional<Sourced<double>> from_flag(std::string_view flag, std::optional<double> value) {
  if (!value) return std::nullopt;
  return Sourced<double>(*value, ValueSource::flag(flag));
}

std::optional<Sourced<double>> from_flag_unless_default(std::string_view flag, double value, double default_value) {
  return from_flag(flag, unless_default(value, default_value));
}

std::optional<Sourced<double>> if_positive(std::optional<Sourced<double>> value) {
  if (value && value->value > 0.0) return value;
  return std::nullopt;
}

Sourced<double> by_default(double value) { return Sourced<double>(value, ValueSource::built_in_default()); }

std::optional<Sourced<double>> from_csv_row(const CsvRow& row, std::string_view label,
                                            std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    // Keys are tried in the listed order. The key actually found is the one recorded as the source
    // column. With keys {"VELOCITY", "MV"} and only the MV cell readable, the value is credited to
    // MV.
    if (const auto value = csv_number(row, {key})) return Sourced<double>(*value, ValueSource::csv_cell(label, key));
  }
  return std::nullopt;
}

std::optional<Sourced<double>> from_rifle_row(const ShotSources& sources,
                                              std::initializer_list<std::string_view> keys) {
  return from_csv_row(sources.rifle, sources.rifle_label, keys);
}

std::optional<Sourced<double>> from_location_row(const ShotSources& sources,
                                                 std::initializer_list<std::string_view> keys) {
  return from_csv_row(sources.location, sources.location_label, keys);
}

CsvRow load_source_row(const std::filesystem::path& file, const std::string& row_name, std::string_view what,
                       Diagnostics& diagnostics) {
  // The path's bytes as given on the command line.
  const std::string path = file.native();
  auto row = load_csv_row(path, row_name, diagnostics);
  // A failed load is only a warning. The command continues with an empty row, so every lookup in
  // it misses and lower-priority sources supply the values.
  if (!row) {
    diagnostics.line("Warning: Failed to load " + std::string(what) + ": " + row.error());
    return {};
  }
  diagnostics.line("Loaded " + std::string(what) + " '" + row_name + "' from " + debug_quote(path));
  return std::move(row.value());
}

Result<ProfileData, AppError> load_saved_profile(std::string_view name, const CommandContext& context) {
  // The name is checked before the store is opened, so a bad name fails without touching the
  // user's profiles.
  MARVANE_TRY(check_profile_name(name));
  MARVANE_TRY_ASSIGN(const ProfileStore store, user_profile_store(context));
  return store.load(name);
}

Result<ProfileData, Stop> require_saved_profile(std::string_view name, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const ProfileData profile,
                     load_saved_profile(name, context).map_error([](const AppError& error) {
                       return Stop::with_line("Error: " + error.display);
                     }));
  // load_saved_profile returns the numbers in the profile's stored units. Only this wrapper
  // converts them to context.units.
  return convert_profile_units(profile, context.units);
}

}  // namespace marvane

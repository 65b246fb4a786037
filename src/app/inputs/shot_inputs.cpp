#include "app/inputs/shot_inputs.hpp"

#include "common/text.hpp"

namespace marvane {

std::optional<double> unless_default(double flag, double default_value) {
  if (flag != default_value) return flag;
  return std::nullopt;
}

std::optional<double> if_positive(std::optional<double> value) {
  if (value && *value > 0.0) return value;
  return std::nullopt;
}

CsvRow load_source_row(const std::filesystem::path& file, const std::string& row_name, std::string_view what,
                       Diagnostics& diagnostics) {
  // The path's bytes as given on the command line.
  const std::string path = file.native();
  auto row = load_csv_row(path, row_name, diagnostics);
  if (!row) {
    diagnostics.line("Warning: Failed to load " + std::string(what) + ": " + row.error());
    return {};
  }
  diagnostics.line("Loaded " + std::string(what) + " '" + row_name + "' from " + debug_quote(path));
  return std::move(row.value());
}

Result<ProfileData, AppError> load_saved_profile(std::string_view name, const CommandContext& context) {
  MARVANE_TRY(check_profile_name(name));
  MARVANE_TRY_ASSIGN(const ProfileStore store, user_profile_store(context));
  return store.load(name);
}

Result<ProfileData, Stop> require_saved_profile(std::string_view name, const CommandContext& context) {
  MARVANE_TRY_ASSIGN(const ProfileData profile,
                     load_saved_profile(name, context).map_error([](const AppError& error) {
                       return Stop::with_line("Error: " + error.display);
                     }));
  return convert_profile_units(profile, context.units);
}

}  // namespace marvane

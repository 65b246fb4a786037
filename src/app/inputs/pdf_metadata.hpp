#pragma once

// What the trajectory command gathers for a dope card: the names printed on
// it, the shot's measures in the card's imperial units and the look of the
// table (font size, bold data, angular unit).

#include <optional>
#include <string>
#include <string_view>

#include "app/inputs/csv_import.hpp"
#include "cli/value_enums.hpp"

namespace marvane {

/// The card's inputs gathered by the trajectory command. Every measure is in
/// the unit named, whatever the run's unit system.
struct PdfMetadata {
  std::string rifle_name = "Rifle";    ///< document title and start of header line 1
  std::string location_name = "Field";
  std::string powder;                  ///< may be empty
  std::string bullet_name;             ///< may be empty
  std::optional<std::string> output_file;  ///< the card's file; required for PDF output
  /// Who computed the trajectory, shown after "Solver:"; a card computed on
  /// this machine says "local".
  std::string solver = "local";
  double target_speed_mph = 0.0;  ///< crossing target, for the Lead column
  double velocity_fps = 0.0;
  double temperature_f = 59.0;
  double pressure_inhg = 29.92;
  double altitude_ft = 0.0;
  double wind_speed_mph = 0.0;
  double bullet_weight_gr = 0.0;
  float font_scale = 1.0f;  ///< size factor of the table fonts
  bool bold_data = false;   ///< data cells in the bold font
  AdjustmentUnit adjustment_unit = AdjustmentUnit::Mil;
};

enum class FontSizePreset { Small, Medium, Large };

/// "small"/"s", "medium"/"m", "large"/"l" in any letter case; nothing else.
std::optional<FontSizePreset> font_size_preset_from_str(std::string_view word);

/// The font scale of a preset: 0.8, 1.0 and 1.4.
float font_size_preset_scale(FontSizePreset preset);

/// The card's font scale and, for a preset word that names no preset, the
/// warning line to print (without its line feed).
struct FontScaleChoice {
  float scale = 1.0f;
  std::optional<std::string> warning;
};

/// `--font-scale` wins unless it is exactly 1.0; only then does a given
/// `--font-preset` word decide.
FontScaleChoice resolve_font_scale(float font_scale, const std::optional<std::string>& preset_word);

/// The powder name: the flag's text, else the rifle row's POWDER_NAME cell.
std::optional<std::string> powder_name_or_csv(const std::optional<std::string>& flag, const CsvRow& rifle_row);

/// The bullet name: the flag's text, else the rifle row's BULLET_NAME cell.
std::optional<std::string> bullet_name_or_csv(const std::optional<std::string>& flag, const CsvRow& rifle_row);

}  // namespace marvane

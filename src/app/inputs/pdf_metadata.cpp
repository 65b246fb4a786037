/*
 * Prepares dope-card inputs from command-line text and CSV rows. It turns a font preset word into
 * a table font scale and chooses between that preset and an explicit scale. It also picks the
 * powder and bullet names from a flag, falling back to a cell of the rifle CSV row.
 */
#include "app/inputs/pdf_metadata.hpp"

#include "common/text.hpp"

namespace marvane {

namespace {

std::optional<std::string> flag_or_cell(const std::optional<std::string>& flag, const CsvRow& row,
                                        const std::string& column) {
  // A given flag wins even when its text is empty.
  if (flag) return flag;
  // A present cell is returned even when it is empty; only a missing column gives nullopt.
  if (const auto cell = row.find(column); cell != row.end()) return cell->second;
  return std::nullopt;
}

}  // namespace

std::optional<FontSizePreset> font_size_preset_from_str(std::string_view word) {
  const std::string lower = ascii_lower(word);
  if (lower == "small" || lower == "s") return FontSizePreset::Small;
  if (lower == "medium" || lower == "m") return FontSizePreset::Medium;
  if (lower == "large" || lower == "l") return FontSizePreset::Large;
  return std::nullopt;
}

float font_size_preset_scale(FontSizePreset preset) {
  switch (preset) {
    case FontSizePreset::Small:
      return 0.8f;
    case FontSizePreset::Medium:
      return 1.0f;
    case FontSizePreset::Large:
      return 1.4f;
  }
  // Only a value outside the three named enumerators reaches here, and it falls back to the medium
  // scale.
  return 1.0f;
}

FontScaleChoice resolve_font_scale(float font_scale, const std::optional<std::string>& preset_word) {
  // Only the default scale lets a preset decide.
  if (font_scale != 1.0f || !preset_word) return {font_scale, std::nullopt};
  if (const auto preset = font_size_preset_from_str(*preset_word)) {
    return {font_size_preset_scale(*preset), std::nullopt};
  }
  // An unknown preset keeps the medium scale and reports it. For example, 1.0 with "XL" gives
  // scale 1.0 plus a warning, while 1.2 with "large" gives 1.2 and no warning.
  return {1.0f, "Warning: Unknown font preset '" + *preset_word + "', using medium"};
}

std::optional<std::string> powder_name_or_csv(const std::optional<std::string>& flag, const CsvRow& rifle_row) {
  return flag_or_cell(flag, rifle_row, "POWDER_NAME");
}

std::optional<std::string> bullet_name_or_csv(const std::optional<std::string>& flag, const CsvRow& rifle_row) {
  return flag_or_cell(flag, rifle_row, "BULLET_NAME");
}

}  // namespace marvane

#pragma once

// The dope card: a printable US Letter PDF listing, for each range from 100
// yards out, the elevation (Drop), wind (Wind) and moving-target (Lead)
// corrections as angles, under two header lines with the rifle, the place and
// the atmosphere, and over a foot line with the load and a time stamp.
//
// Nothing here prints: every step returns its value or an error value, and
// the caller reports. The clock and the font folders come in through
// DopeCardEnvironment so that tests never touch the real home folder.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_error.hpp"
#include "app/inputs/clock.hpp"
#include "app/inputs/pdf_metadata.hpp"
#include "app/report/card_fonts.hpp"
#include "cli/value_enums.hpp"
#include "common/result.hpp"
#include "engine/records.hpp"

namespace marvane {

/// Everything the card prints besides its rows.
struct DopeCardConfig {
  std::string rifle_name;
  std::string location_name;
  std::string solver;
  std::string powder;
  std::string bullet_name;
  std::string drag_model = "G1";       ///< "G1" or "G7"
  std::string adjustment_unit = "MIL";  ///< "MIL" or "MOA"
  double density_altitude_ft = 0.0;
  double pressure_inhg = 0.0;
  double pressure_hpa = 0.0;
  double temperature_f = 0.0;
  double altitude_ft = 0.0;
  double wind_speed_mph = 0.0;
  double target_speed_mph = 0.0;
  double bullet_weight_gr = 0.0;
  double bc = 0.0;
  double velocity_fps = 0.0;
  float font_scale = 1.0f;  ///< clamped to 0.5..3.0 when drawn
  bool bold_data = false;
};

/// One printed range; the three corrections in the card's angular unit.
struct DopeCardRow {
  double drop = 0.0;
  double wind = 0.0;
  double lead = 0.0;
  std::uint32_t range_yd = 0;
};

/// One card row for each sample at or beyond 100 yards (91.44 m), in order.
std::vector<DopeCardRow> build_dope_card_rows(const std::vector<TrajectorySample>& samples,
                                              const PdfMetadata& metadata);

/// The card's printed values from the metadata, with the run's drag model
/// and ballistic coefficient; adds the density altitude and the pressure in
/// hPa.
DopeCardConfig make_dope_card_config(const PdfMetadata& metadata, DragModelArg drag_model, double bc);

/// Rows per column and row height of the card's table at a font scale.
struct DopeCardLayout {
  double scale = 1.0;           ///< the font scale clamped to 0.5..3.0
  double row_height_mm = 4.5;   ///< 4.5 × scale
  std::size_t rows_per_column = 49;  ///< rows that fit 223.4 mm, at most 52
  std::size_t rows_per_page() const { return 2 * rows_per_column; }
};

DopeCardLayout dope_card_layout(float font_scale);

/// Header line 1 (rifle, place, atmosphere), cut to 74 characters and "..."
/// when longer than 77 characters.
std::string dope_card_header_line(const DopeCardConfig& config);

/// The text itself when its width fits max_width; else its longest start,
/// cut between whole UTF-8 characters, that fits with "..." appended (empty
/// when not even "..." fits). `width` measures a text; it must not shrink as
/// characters are added.
std::string cut_to_width(std::string_view text, double max_width,
                         const std::function<double(std::string_view)>& width);

/// The date line for a time in whole seconds since 1970-01-01 00:00:00 UTC
/// (earlier times read as 0), e.g. "Sun Dec 13 04:05:09 PM UTC 2026".
std::string dope_card_date_text(std::int64_t unix_seconds);

/// What the card takes from the machine it is made on.
struct DopeCardEnvironment {
  /// Folders searched for the font files before the built-in copies.
  std::vector<std::filesystem::path> font_folders;
  /// The wall clock of the date line.
  WallClock now = system_wall_clock();
};

/// The finished PDF document of the card, or the font search's or the PDF
/// writer's error. The rows are printed in the order given.
Result<std::string, AppError> generate_dope_card_pdf(const DopeCardConfig& config,
                                                     const std::vector<DopeCardRow>& rows,
                                                     const DopeCardEnvironment& environment);

/// What a written card holds, for the confirmation on standard error.
struct DopeCardWritten {
  std::string path;
  std::size_t row_count = 0;
  std::uint32_t first_range_yd = 0;
  std::uint32_t last_range_yd = 0;
};

/// The whole PDF output of a local trajectory run, after its solve: refuses
/// a card without an output file, then without samples, then without a row
/// at or beyond 100 yards; renders the card and writes it to the output file
/// (through a temporary file renamed over it). `samples` is the result's
/// sampled rows, absent when sampling was off.
Result<DopeCardWritten, AppError> write_dope_card(const PdfMetadata& metadata,
                                                  const std::optional<std::vector<TrajectorySample>>& samples,
                                                  DragModelArg drag_model, double bc,
                                                  const DopeCardEnvironment& environment);

/// The two confirmation lines for standard error (without line feeds):
/// "PDF dope card written to: <path>" and
/// "  <n> ranges from <first> to <last> yards".
std::vector<std::string> dope_card_written_lines(const DopeCardWritten& written);

}  // namespace marvane

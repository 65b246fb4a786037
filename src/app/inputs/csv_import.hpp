#pragma once

// One row of a rifle or location CSV file, keyed by canonical column name.

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/diagnostics.hpp"
#include "common/result.hpp"

namespace marvane {

/// Canonical upper-case column name → cell text as read (quotes removed,
/// nothing trimmed). Only non-empty cells are present.
using CsvRow = std::unordered_map<std::string, std::string>;

/// The vocabulary that column headings are steered towards; the order
/// decides between equally close names.
inline constexpr std::array<std::string_view, 56> KNOWN_CSV_COLUMNS = {
    "RIFLE_NAME",    "BULLET_NAME",     "CALIBER",
    "BULLET_LENGTH", "VELOCITY",        "MUZZLE_VELOCITY",
    "MV",            "ZERO_TEMP",       "ZERO_ALT",
    "ZERO_RANGE",    "ZERO_DISTANCE",   "ZERO",
    "BC",            "BC_TYPE",         "BC_ADJ",
    "BC_ADJUSTMENT", "BULLET_WEIGHT",   "WIND_SPEED",
    "TARGET_SPEED",  "WIND_ANGLE",      "SIGHT_HEIGHT",
    "BARREL_TWIST",  "TWIST_RATE",      "TWIST",
    "VELOCITY_ADJ",  "VEL_ADJ",         "RANGE_MIN",
    "RANGE_MAX",     "RANGE_INCR",      "GUN_MPH",
    "COA",           "POWDER_NAME",     "POWDER_CHARGE",
    "PLASTIC_TIP_LENGTH", "JBM_BULLET_ID", "SPIN_DRIFT",
    "CHART_TYPE",    "REGENERATE",      "V_OFFSET_MIL",
    "H_OFFSET_MIL",  "LATITUDE",        "LONGITUDE",
    "DRAG_MODEL",    "LOCATION_NAME",   "ALTITUDE",
    "ALT",           "PRESSURE",        "PRESSURE(HPA OR INHG)",
    "TARGET_TEMP",   "TEMPERATURE",     "TEMP",
    "HUMIDITY",      "DA",              "DENSITY_ALTITUDE",
    "WIND_DIR",      "WIND_DIRECTION",
};

/// A heading that was close to, but not exactly, a known column name.
struct HeaderCorrection {
  std::string heading;      // the cell as read
  std::string substituted;  // the known name used instead
};

struct CanonicalHeader {
  std::string name;
  std::optional<HeaderCorrection> correction;
};

/// Trims and upper-cases one heading cell; a heading within two edits of a
/// known name takes that name (the closest, then the earliest in the table).
CanonicalHeader canonicalize_csv_header(std::string_view cell);

/// Reads the file's heading row and returns the first data row whose first
/// cell equals row_name ignoring ASCII letter case. Heading corrections are
/// reported as warnings once the heading row is read. The error is a plain
/// message.
Result<CsvRow, std::string> load_csv_row(const std::string& path, std::string_view row_name,
                                         Diagnostics& diagnostics);

/// The number in the first of the keys whose cell reads wholly as a number;
/// nullopt when none does.
std::optional<double> csv_number(const CsvRow& row, std::initializer_list<std::string_view> keys);

}  // namespace marvane

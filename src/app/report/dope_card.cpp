/*
 * Renders the dope card as a PDF. write_dope_card checks its inputs, builds the config (adding
 * density altitude and hPa) and the rows (angles for each sample at or beyond 100 yards), then
 * generate_dope_card_pdf embeds both fonts, sizes the table with dope_card_layout and calls
 * draw_page once per page with a slice of the rows. draw_page writes two header lines, the
 * headings of both blocks, the shaded rows split between a left and a right block, and the foot
 * and date lines under the last row. Every text passes through write_centred, which measures it
 * with the embedded font and cuts or shifts it to stay inside the margins.
 */
#include "app/report/dope_card.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <system_error>

#include "app/app_error.hpp"
#include "app/inputs/file_system.hpp"
#include "app/report/console.hpp"
#include "app/report/card_fonts.hpp"
#include "app/report/pdf_writer.hpp"
#include "common/number_text.hpp"
#include "common/text.hpp"
#include "common/units.hpp"

namespace marvane {

namespace {

namespace fs = std::filesystem;

// ---- page geometry (millimetres from the lower left corner; sizes in points)

constexpr double kPageWidthMm = 215.9;  // US Letter
constexpr double kPageHeightMm = 279.4;
// The height the rows may fill; dope_card_layout divides it by the row height to get the rows per
// column.
constexpr double kTableHeightMm = 223.4;
constexpr std::size_t kMaxRowsPerColumn = 52;
constexpr double kRowHeightMm = 4.5;  // at scale 1
constexpr float kMinFontScale = 0.5f;
constexpr float kMaxFontScale = 3.0f;

// Each block is four columns of this width: the left block spans 11.95 to 107.95 mm and the right
// one 107.95 to 203.95 mm, so the shading band from kLeftBlockX to kTableRightX covers both blocks
// exactly.
constexpr double kColumnWidthMm = 24.0;
constexpr double kLeftBlockX = 11.95;
constexpr double kRightBlockX = 107.95;
constexpr double kTableRightX = 203.95;

constexpr double kHeaderLine1Y = 269.4;
constexpr double kHeaderLine2Y = 265.4;
constexpr double kTopSeparatorY = 264.4;
constexpr double kHeadingY = 259.4;
constexpr double kHeaderSizePt = 9.0;
constexpr double kFootSizePt = 8.0;
constexpr double kTableFontPt = 8.0;  // at scale 1

constexpr double kSeparatorFromX = 10.0;
constexpr double kSeparatorToX = 205.9;
constexpr double kSeparatorThicknessPt = 0.3;

// No text starts left of this margin or ends inside the right one.
constexpr double kMarginMm = 10.0;
// 195.9 mm, the widest text write_centred keeps uncut.
constexpr double kTextRoomMm = kPageWidthMm - 2.0 * kMarginMm;
constexpr double kPageCentreX = kPageWidthMm / 2.0;

// Seventy-four characters plus "..." make 77, the longest header that is left uncut.
constexpr std::size_t kMaxHeaderCharacters = 77;
constexpr std::size_t kCutHeaderCharacters = 74;

constexpr PdfColour kBlack{0.0, 0.0, 0.0};
constexpr PdfColour kBandGrey{0.94, 0.94, 0.94};
constexpr PdfColour kSeparatorGrey{0.7, 0.7, 0.7};
// Range, Drop, Wind, Lead.
constexpr std::array<PdfColour, 4> kColumnColours = {
    PdfColour{0.0, 0.0, 0.0}, PdfColour{0.78, 0.0, 0.0}, PdfColour{0.0, 0.5, 0.0}, PdfColour{0.0, 0.0, 0.78}};

constexpr double kFirstCardRangeM = 91.44;  // 100 yards

// Pressure and density altitude of the standard atmosphere in feet.
constexpr double kStandardPressureInHg = 29.92;
constexpr double kPressureAltitudeExponent = 0.190284;
constexpr double kPressureAltitudeScaleFt = 145442.0;
constexpr double kStandardTemperatureF = 59.0;
constexpr double kLapseRateFPerThousandFt = 3.57;
constexpr double kDensityAltitudeFtPerF = 66.66666666666667;

constexpr const char* kRegularFont = "LiberationSans-Regular";
constexpr const char* kBoldFont = "LiberationSans-Bold";

// The first `count` characters (code points) of a UTF-8 text.
std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < count && pos < text.size(); ++i) {
    char32_t c;
    const std::size_t length = decode_utf8(text, pos, c);
    // A byte that decode_utf8 cannot read (length 0) still counts as one character and advances
    // one byte, so the loop always moves forward.
    pos += length == 0 ? 1 : length;
  }
  return text.substr(0, pos);
}

// Writes a text centred on centre_x, measured with the font's own glyph
// widths. A text wider than the room between the margins is cut with "..."
// (`uncut`, when given, is the longer text the cut starts from); a text whose
// centring would cross a margin is moved inside it.
void write_centred(PdfDocumentWriter& page, std::string_view text, double size_pt, double centre_x,
                   double baseline_y, PdfFontHandle font, std::string_view uncut = {}) {
  const auto width = [&](std::string_view part) { return page.text_width(part, size_pt, font); };
  std::string shown(text);
  double shown_width = width(shown);
  if (shown_width > kTextRoomMm) {
    // cut_to_width returns either a text no wider than the room or an empty text, so shown_width
    // is recomputed from the result.
    shown = cut_to_width(uncut.empty() ? text : uncut, kTextRoomMm, width);
    shown_width = width(shown);
  }
  // The upper bound never drops below kMarginMm, so std::clamp always gets lo <= hi. For example,
  // a 50 mm text centred on 107.95 starts at 82.95, while one centred on 15 would start at -10 and
  // is moved to 10.
  const double x = std::clamp(centre_x - shown_width / 2.0, kMarginMm,
                              std::max(kMarginMm, kPageWidthMm - kMarginMm - shown_width));
  page.write_text(shown, size_pt, {x, baseline_y}, font);
}

std::string header_line_1_uncut(const DopeCardConfig& config) {
  return config.rifle_name + " Loc: " + config.location_name + " DA:" + format_fixed(config.density_altitude_ft, 0) +
         " ft Pressure:" + format_fixed(config.pressure_inhg, 2) + "/" + format_fixed(config.pressure_hpa, 0) +
         " Temp:" + format_fixed(config.temperature_f, 0) + " Alt:" + format_fixed(config.altitude_ft, 0) +
         " Wind:" + format_fixed(config.wind_speed_mph, 0) + " Mph";
}

double column_centre(double block_x, std::size_t column) {
  // The centre of a column. For example, column 1 of the left block is 11.95 + 12 + 24 = 47.95 mm.
  return block_x + kColumnWidthMm / 2.0 + kColumnWidthMm * static_cast<double>(column);
}

std::string header_line_2(const DopeCardConfig& config, std::size_t page) {
  return "TargetSpeed:" + format_fixed(config.target_speed_mph, 0) + " Solver: " + config.solver +
         " - Pg " + std::to_string(page);
}

std::string foot_line(const DopeCardConfig& config) {
  return "Powder:" + config.powder + " Bullet:" + config.bullet_name +
         " Weight:" + format_fixed(config.bullet_weight_gr, 0) + "gr BC:" + format_fixed(config.bc, 3) +
         " (" + ascii_lower(config.drag_model) + ") Vel:" + format_fixed(config.velocity_fps, 0) + "fps";
}

std::int64_t unix_seconds(std::chrono::system_clock::time_point now) {
  // floor rounds toward negative infinity; any time before 1970 becomes 0, as dope_card_date_text
  // also treats it.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count();
  return std::max<std::int64_t>(seconds, 0);
}

std::string two_digits(long long value) {
  char text[24];
  // %02lld pads 1 to "01"; values of two or more digits are written unchanged.
  std::snprintf(text, sizeof text, "%02lld", value);
  return text;
}

struct CardFonts {
  PdfFontHandle regular;
  PdfFontHandle bold;
};

void draw_separator_line(PdfDocumentWriter& page, double y) {
  page.set_outline_colour(kSeparatorGrey);
  page.set_outline_thickness(kSeparatorThicknessPt);
  page.stroke_line({kSeparatorFromX, y}, {kSeparatorToX, y});
}

// The four cells of one row in a block whose left edge is x; y is the row's
// top edge.
void draw_data_row(PdfDocumentWriter& page, PdfFontHandle font, const DopeCardRow& row, double x, double y,
                   double size_pt, double scale) {
  // The range is printed as a whole number of yards; drop, wind and lead are printed with one
  // decimal each.
  const std::array<std::string, 4> cells = {std::to_string(row.range_yd), format_fixed(row.drop, 1),
                                            format_fixed(row.wind, 1), format_fixed(row.lead, 1)};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    page.set_fill_colour(kColumnColours[i]);
    // The baseline sits 2.5 mm (scaled) below the row's top edge, and each cell takes its column's
    // colour.
    write_centred(page, cells[i], size_pt, column_centre(x, i), y - 2.5 * scale, font);
  }
}

void draw_headings(PdfDocumentWriter& page, const CardFonts& fonts, const DopeCardConfig& config,
                   const DopeCardLayout& layout) {
  const std::array<std::string, 4> headings = {"Range", "Drop", "Wind", "Lead"};
  // Range is always labelled in yards; the three angle columns carry the card's MIL or MOA label.
  const std::array<std::string, 4> unit_texts = {"Yd", config.adjustment_unit, config.adjustment_unit,
                                                 config.adjustment_unit};
  const double heading_pt = kTableFontPt * layout.scale;
  // The unit line is one point smaller than its heading and sits 3 mm (scaled) below it.
  const double unit_pt = kTableFontPt * layout.scale - 1.0;
  for (const double block_x : {kLeftBlockX, kRightBlockX}) {
    for (std::size_t i = 0; i < headings.size(); ++i) {
      const double centre = column_centre(block_x, i);
      page.set_fill_colour(kColumnColours[i]);
      write_centred(page, headings[i], heading_pt, centre, kHeadingY, fonts.bold);
      write_centred(page, unit_texts[i], unit_pt, centre, kHeadingY - 3.0 * layout.scale, fonts.bold);
    }
  }
}

void draw_page(PdfDocumentWriter& page, const CardFonts& fonts, const DopeCardConfig& config,
               const DopeCardLayout& layout, std::span<const DopeCardRow> rows, std::size_t page_number,
               const std::string& date_line) {
  page.set_fill_colour(kBlack);
  // A line already cut to its character limit is cut again from the whole
  // line, so that it never ends in two runs of dots.
  write_centred(page, dope_card_header_line(config), kHeaderSizePt, kPageCentreX, kHeaderLine1Y, fonts.regular,
                header_line_1_uncut(config));
  write_centred(page, header_line_2(config, page_number), kHeaderSizePt, kPageCentreX, kHeaderLine2Y,
                fonts.regular);
  draw_separator_line(page, kTopSeparatorY);
  draw_headings(page, fonts, config, layout);

  // The left block takes the first half (rounded up), the right block the
  // rest; every second line is shaded across both blocks.
  const double h = layout.row_height_mm;
  // The first row's top edge is one row height under the heading baseline, which is 1.5 × scale mm
  // under the unit line's baseline.
  const double y0 = kHeadingY - h;
  const double data_pt = kTableFontPt * layout.scale;
  const PdfFontHandle data_font = config.bold_data ? fonts.bold : fonts.regular;
  // For example, 7 rows give left_count 4 and right_count 3, so the fourth left row has no partner
  // on the right.
  const std::size_t left_count = (rows.size() + 1) / 2;
  const std::size_t right_count = rows.size() - left_count;
  for (std::size_t i = 0; i < left_count; ++i) {
    const double y = y0 - static_cast<double>(i) * h;
    // The band is filled before the row text so the text lies over the grey; draw_data_row then
    // sets each cell's own fill colour.
    if (i % 2 == 1) {
      page.set_fill_colour(kBandGrey);
      const std::array<PdfPointMm, 4> band = {
          PdfPointMm{kLeftBlockX, y}, PdfPointMm{kTableRightX, y}, PdfPointMm{kTableRightX, y - h},
          PdfPointMm{kLeftBlockX, y - h}};
      page.fill_polygon(band);
    }
    draw_data_row(page, data_font, rows[i], kLeftBlockX, y, data_pt, layout.scale);
    // Right row i is rows[left_count + i], so reading runs down the left block and then down the
    // right block.
    if (i < right_count) draw_data_row(page, data_font, rows[left_count + i], kRightBlockX, y, data_pt, layout.scale);
  }

  // The foot follows the left block's last row, the longer column, so its height moves with the
  // row count and the scale.
  const double bottom = y0 - static_cast<double>(left_count) * h;
  draw_separator_line(page, bottom - 1.0);
  page.set_fill_colour(kBlack);
  write_centred(page, foot_line(config), kFootSizePt, kPageCentreX, bottom - 5.0, fonts.regular);
  write_centred(page, date_line, kFootSizePt, kPageCentreX, bottom - 9.0, fonts.regular);
}

}  // namespace

std::vector<DopeCardRow> build_dope_card_rows(const std::vector<TrajectorySample>& samples,
                                              const PdfMetadata& metadata) {
  // Each angle is computed in radians and then multiplied by k, the MOA or MIL count per radian.
  const double k =
      metadata.adjustment_unit == AdjustmentUnit::Moa ? units::kTableMoaPerRadian : units::kMilPerRadian;
  // Yards a crossing target covers per second.
  const double target_yd_per_s = metadata.target_speed_mph * units::kYardsPerMile / units::kSecondsPerHour;
  std::vector<DopeCardRow> rows;
  for (const TrajectorySample& sample : samples) {
    // Written as a negation so that NaN distances, which fail every comparison, are also skipped.
    if (!(sample.distance >= kFirstCardRangeM)) continue;
    // R is at least 100 here, so the angles never divide by a tiny range.
    const double range_yd = sample.distance / units::kMetresPerYard;
    DopeCardRow row;
    // Drop over range in the same unit gives the small angle in radians. For example, a 0.5 yd
    // drop at 500 yd gives 0.001 rad before k; wind uses the same rule.
    row.drop = (sample.drop / units::kMetresPerYard) / range_yd * k;
    row.wind = (sample.wind_drift / units::kMetresPerYard) / range_yd * k;
    // Lead is the distance the target moves during the time of flight, divided by the range. For
    // example, 10 mph is about 4.89 yd/s, and 0.6 s at 600 yd gives 2.93 / 600 ≈ 0.0049 rad.
    row.lead = target_yd_per_s * sample.time / range_yd * k;
    const double rounded = std::round(range_yd);
    constexpr double kMaxRange = std::numeric_limits<std::uint32_t>::max();
    // The range saturates at the uint32 maximum, because converting a larger double to uint32 is
    // undefined in C++.
    row.range_yd = rounded >= kMaxRange ? std::numeric_limits<std::uint32_t>::max()
                                        : static_cast<std::uint32_t>(rounded);
    rows.push_back(row);
  }
  return rows;
}

DopeCardConfig make_dope_card_config(const PdfMetadata& metadata, DragModelArg drag_model, double bc) {
  DopeCardConfig config;
  config.rifle_name = metadata.rifle_name;
  config.location_name = metadata.location_name;
  config.solver = metadata.solver;
  config.powder = metadata.powder;
  config.bullet_name = metadata.bullet_name;
  config.drag_model = drag_model == DragModelArg::G7 ? "G7" : "G1";
  config.adjustment_unit = metadata.adjustment_unit == AdjustmentUnit::Moa ? "MOA" : "MIL";

  const double p = metadata.pressure_inhg;
  const double t = metadata.temperature_f;
  // Pressure altitude in the standard atmosphere: at 29.92 inHg the ratio is 1 and the result is 0
  // ft.
  const double pressure_altitude =
      (1.0 - std::pow(p / kStandardPressureInHg, kPressureAltitudeExponent)) * kPressureAltitudeScaleFt;
  // Each °F above the standard temperature at that pressure altitude adds 66.67 ft. For example,
  // 29.92 inHg and 69 °F give 0 + (69 − 59) × 66.67 ≈ 667 ft.
  config.density_altitude_ft =
      pressure_altitude +
      (t - (kStandardTemperatureF - kLapseRateFPerThousandFt * pressure_altitude / 1000.0)) * kDensityAltitudeFtPerF;
  config.pressure_inhg = p;
  config.pressure_hpa = p * units::kHpaPerInHg;
  config.temperature_f = t;
  config.altitude_ft = metadata.altitude_ft;
  config.wind_speed_mph = metadata.wind_speed_mph;
  config.target_speed_mph = metadata.target_speed_mph;
  config.bullet_weight_gr = metadata.bullet_weight_gr;
  config.velocity_fps = metadata.velocity_fps;
  config.font_scale = metadata.font_scale;
  config.bold_data = metadata.bold_data;
  config.bc = bc;
  return config;
}

DopeCardLayout dope_card_layout(float font_scale) {
  // NaN takes the smallest scale rather than poisoning the row count.
  const float clamped = font_scale >= kMinFontScale ? std::min(font_scale, kMaxFontScale) : kMinFontScale;
  DopeCardLayout layout;
  // For example, a scale of 0.2 becomes 0.5 and a scale of 4.0 becomes 3.0.
  layout.scale = clamped;
  layout.row_height_mm = kRowHeightMm * layout.scale;
  // At scale 1 a row is 4.5 mm and floor(223.4 / 4.5) = 49. At 3.0, rows of 13.5 mm give 16. At
  // 0.5, rows of 2.25 mm give 99, which is capped to 52.
  layout.rows_per_column =
      std::min(kMaxRowsPerColumn, static_cast<std::size_t>(std::floor(kTableHeightMm / layout.row_height_mm)));
  return layout;
}

std::string dope_card_header_line(const DopeCardConfig& config) {
  std::string line = header_line_1_uncut(config);
  // A line longer than 77 by text_width keeps its first 74 code points followed by "...".
  if (text_width(line) > kMaxHeaderCharacters) {
    line = std::string(first_characters(line, kCutHeaderCharacters)) + "...";
  }
  return line;
}

std::string cut_to_width(std::string_view text, double max_width,
                         const std::function<double(std::string_view)>& width) {
  if (width(text) <= max_width) return std::string(text);
  // Ends of the characters: ends[k] is the byte length of the first k.
  std::vector<std::size_t> ends = {0};
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    const std::size_t length = decode_utf8(text, pos, c);
    // The end is clamped to the text's size so a truncated last character cannot point past it; an
    // unreadable byte counts as one character.
    pos = std::min(text.size(), pos + (length == 0 ? 1 : length));
    ends.push_back(pos);
  }
  const auto cut = [&](std::size_t k) { return std::string(text.substr(0, ends[k])) + "..."; };
  // Widths grow with the number of characters kept: find the most that fit.
  std::size_t fits = 0;
  std::size_t fails = ends.size() - 1;  // the whole text does not fit
  // When even "..." alone is too wide, the result is empty.
  if (width(cut(0)) > max_width) return std::string();
  // The search keeps cut(fits) fitting and cut(fails) too wide, which relies on width never
  // shrinking as characters are added. For example, with 10 characters it tests 5, then 7 or 2,
  // and stops when fits and fails are adjacent.
  while (fails - fits > 1) {
    const std::size_t mid = fits + (fails - fits) / 2;
    (width(cut(mid)) <= max_width ? fits : fails) = mid;
  }
  return cut(fits);
}

std::string dope_card_date_text(std::int64_t unix_seconds_value) {
  // 1 January 1970 (day 0) was a Thursday, so days % 7 indexes from "Thu".
  static constexpr std::array<const char*, 7> kWeekdays = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  constexpr std::int64_t kSecondsPerDay = 86400;
  const std::int64_t total = std::max<std::int64_t>(unix_seconds_value, 0);
  std::int64_t days = total / kSecondsPerDay;
  const std::int64_t second_of_day = total % kSecondsPerDay;
  const char* weekday = kWeekdays[static_cast<std::size_t>(days % 7)];

  auto is_leap = [](std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; };
  std::int64_t year = 1970;
  // Whole years are subtracted one at a time, leaving the day number within the year.
  for (;;) {
    const std::int64_t length = is_leap(year) ? 366 : 365;
    if (days < length) break;
    days -= length;
    ++year;
  }
  std::array<std::int64_t, 12> month_days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (is_leap(year)) month_days[1] = 29;
  std::size_t month = 0;
  // The loop stops at December, which takes whatever days remain.
  while (month < 11 && days >= month_days[month]) {
    days -= month_days[month];
    ++month;
  }
  const std::int64_t day = days + 1;

  const std::int64_t hour = second_of_day / 3600;
  const std::int64_t minute = (second_of_day % 3600) / 60;
  const std::int64_t second = second_of_day % 60;
  const bool pm = hour >= 12;
  // On the 12-hour clock, hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM.
  const std::int64_t hour_12 = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
  return std::string(weekday) + " " + kMonths[month] + " " + two_digits(day) + " " + two_digits(hour_12) + ":" +
         two_digits(minute) + ":" + two_digits(second) + " " + (pm ? "PM" : "AM") + " UTC " + std::to_string(year);
}

Result<std::string, AppError> generate_dope_card_pdf(const DopeCardConfig& config,
                                                     const std::vector<DopeCardRow>& rows,
                                                     const DopeCardEnvironment& environment) {
  auto created =
      PdfDocumentWriter::create(config.rifle_name + " Dope Card", kPageWidthMm, kPageHeightMm, "Layer 1");
  if (!created) return make_err(std::move(created).error());
  PdfDocumentWriter& document = created.value();

  CardFonts fonts;
  // Both fonts are embedded before any drawing; the first font that cannot be embedded fails the
  // whole card.
  for (const auto& [name, handle] : {std::pair{kRegularFont, &fonts.regular}, std::pair{kBoldFont, &fonts.bold}}) {
    auto font = embed_card_font(document, name, environment.font_folders);
    if (!font) return make_err(std::move(font).error());
    *handle = font.value();
  }

  const DopeCardLayout layout = dope_card_layout(config.font_scale);
  const std::size_t per_page = layout.rows_per_page();
  // Ceiling division with at least one page. For example, 150 rows at scale 1 (98 per page) give 2
  // pages, and the second page holds 52 rows.
  const std::size_t pages = std::max<std::size_t>(1, (rows.size() + per_page - 1) / per_page);
  // The clock is read once, so every page shows the same time.
  const std::string date_line = dope_card_date_text(unix_seconds(environment.now()));
  const std::span<const DopeCardRow> all(rows);
  for (std::size_t p = 1; p <= pages; ++p) {
    if (p > 1) document.add_page(kPageWidthMm, kPageHeightMm, "Page " + std::to_string(p));
    const std::size_t first = (p - 1) * per_page;
    // The min calls keep first and count inside the rows even when there are none, so an empty row
    // list gives one page with an empty slice.
    const std::size_t count = std::min(per_page, rows.size() - std::min(first, rows.size()));
    draw_page(document, fonts, config, layout, all.subspan(std::min(first, rows.size()), count), p, date_line);
  }
  return document.save();
}

Result<DopeCardWritten, AppError> write_dope_card(const PdfMetadata& metadata,
                                                  const std::optional<std::vector<TrajectorySample>>& samples,
                                                  DragModelArg drag_model, double bc,
                                                  const DopeCardEnvironment& environment) {
  // The checks run in the order output file, samples, rows, so only the first missing input is
  // reported.
  if (!metadata.output_file) return make_err(AppError::message("PDF output requires --output-file"));
  if (!samples) {
    return make_err(AppError::message("PDF output requires --sample-trajectory flag for trajectory data"));
  }
  const DopeCardConfig config = make_dope_card_config(metadata, drag_model, bc);
  const std::vector<DopeCardRow> rows = build_dope_card_rows(*samples, metadata);
  if (rows.empty()) {
    return make_err(AppError::message(
        "No trajectory data available for PDF output. Ensure --sample-trajectory is enabled and range > 100 "
        "yards."));
  }
  auto document = generate_dope_card_pdf(config, rows, environment);
  if (!document) return make_err(std::move(document).error());
  auto written = write_output_file(*metadata.output_file, document.value());
  if (!written) return make_err(std::move(written).error());
  // rows is non-empty here, so front and back exist; they hold the first and last ranges in sample
  // order.
  return DopeCardWritten{*metadata.output_file, rows.size(), rows.front().range_yd, rows.back().range_yd};
}

std::vector<std::string> dope_card_written_lines(const DopeCardWritten& written) {
  return {"PDF dope card written to: " + written.path,
          "  " + std::to_string(written.row_count) + " ranges from " + std::to_string(written.first_range_yd) +
              " to " + std::to_string(written.last_range_yd) + " yards"};
}

}  // namespace marvane

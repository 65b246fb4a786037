/*
 * Converts the stored metric MPBR results into the run's display units once, through shown(), and
 * renders those same numbers as a framed console box, a JSON object and a metric,value,unit CSV.
 * Only the vital zone bypasses conversion, because it is kept as the user gave it.
 */
#include "app/report/mpbr_report.hpp"

#include <nlohmann/json.hpp>

#include "app/report/console.hpp"
#include "app/report/csv.hpp"
#include "app/report/display_units.hpp"

namespace marvane {

namespace {

// The results as shown: distances in yards or metres, the ordinate in
// inches or centimetres, fps or m/s, ft-lb or J.
struct ShownMpbr {
  // The same fields as MpbrReport without the unit system and vital zone, each already converted.
  double mpbr, optimal_zero, near_zero, far_zero, max_ordinate, max_ordinate_distance, impact_velocity,
      impact_energy;
};

ShownMpbr shown(const MpbrReport& r) {
  // DisplayUnits picks the conversion from the report's unit system; the brace order below must
  // match ShownMpbr's field order, because aggregate initialisation is positional.
  const DisplayUnits u{r.units};
  return {u.distance(r.mpbr),         u.distance(r.optimal_zero),
          u.distance(r.near_zero),    u.distance(r.far_zero),
          u.ordinate(r.max_ordinate), u.distance(r.max_ordinate_distance),
          u.velocity(r.impact_velocity), u.energy(r.impact_energy)};
}

// "║  " + label in 17 + value in 6 + " " + unit in 14 + "║": 42 columns,
// as wide as the frame. The unit may carry more text after it (the maximum
// ordinate's distance), padded the same.
std::string box_line(const char* label, double value, int decimals, const std::string& unit) {
  return std::string("║  ") + pad_right(label, 17) + fixed_right(value, 6, decimals) + " " + pad_right(unit, 14) +
         "║";
}

}  // namespace

std::string format_mpbr_table(const MpbrReport& report) {
  const DisplayUnits u{report.units};
  const ShownMpbr s = shown(report);
  const char* du = u.distance_unit();
  TextLines out;
  out.line("");
  // The vital zone is printed as given with one decimal and labelled with the ordinate unit, since
  // it was entered in inches or centimetres.
  out.line("MPBR Analysis (vital zone: " + fixed(report.vital_zone, 1) + " " + u.ordinate_unit() + ")");
  out.line(box_top());
  out.line(box_line("MPBR:", s.mpbr, 0, du));
  out.line(box_line("Optimal zero:", s.optimal_zero, 0, du));
  out.line(box_line("Near zero:", s.near_zero, 0, du));
  out.line(box_line("Far zero:", s.far_zero, 0, du));
  // The ordinate keeps one decimal. Its unit cell also says where the peak lies, as a whole number
  // in the distance unit.
  out.line(box_line("Max ordinate:", s.max_ordinate, 1,
                    std::string(u.ordinate_unit()) + " at " + fixed(s.max_ordinate_distance, 0) + " " + du));
  out.line(box_line("Impact velocity:", s.impact_velocity, 0, u.velocity_unit()));
  out.line(box_line("Impact energy:", s.impact_energy, 0, u.energy_unit()));
  out.line(box_bottom());
  return std::move(out).text();
}

nlohmann::json mpbr_json(const MpbrReport& report) {
  const DisplayUnits u{report.units};
  const ShownMpbr s = shown(report);
  // nlohmann::json sorts object keys, so the output order is alphabetical whatever the order of
  // this list; the values are the converted numbers, unrounded, each paired with a unit key.
  return {{"far_zero", s.far_zero},
          {"impact_energy", s.impact_energy},
          {"impact_energy_unit", u.energy_unit()},
          {"impact_velocity", s.impact_velocity},
          {"impact_velocity_unit", u.velocity_unit()},
          {"max_ordinate", s.max_ordinate},
          {"max_ordinate_distance", s.max_ordinate_distance},
          {"max_ordinate_unit", u.ordinate_unit()},
          {"mpbr", s.mpbr},
          {"mpbr_unit", u.distance_unit()},
          {"near_zero", s.near_zero},
          {"optimal_zero", s.optimal_zero},
          {"vital_zone", report.vital_zone},
          {"vital_zone_unit", u.ordinate_unit()}};
}

std::string format_mpbr_csv(const MpbrReport& report) {
  const DisplayUnits u{report.units};
  const ShownMpbr s = shown(report);
  const std::string du = u.distance_unit();
  TextLines out;
  // Distances and the ordinate get one decimal here, unlike the whole numbers in the box; velocity
  // and energy stay whole.
  out.line("metric,value,unit");
  out.line(csv_cells({"mpbr", fixed(s.mpbr, 1), du}));
  out.line(csv_cells({"optimal_zero", fixed(s.optimal_zero, 1), du}));
  out.line(csv_cells({"near_zero", fixed(s.near_zero, 1), du}));
  out.line(csv_cells({"far_zero", fixed(s.far_zero, 1), du}));
  out.line(csv_cells({"max_ordinate", fixed(s.max_ordinate, 1), u.ordinate_unit()}));
  out.line(csv_cells({"max_ordinate_distance", fixed(s.max_ordinate_distance, 1), du}));
  out.line(csv_cells({"impact_velocity", fixed(s.impact_velocity, 0), u.velocity_unit()}));
  out.line(csv_cells({"impact_energy", fixed(s.impact_energy, 0), u.energy_unit()}));
  return std::move(out).text();
}

}  // namespace marvane

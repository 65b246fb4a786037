#pragma once

// Standard drag functions as drag coefficient (Cd) against Mach number, and
// their lookup (DragTable::interpolate, declared with the record).
//
// G1 and G7 are parsed from text carried in the program; G6 and G8 come from
// a drag_tables folder near the working directory when there is one, else
// from point lists carried in the program. All four are built once, on
// first use, and shared read-only by the whole process.

#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/records.hpp"

namespace marvane::drag {

// (Mach, Cd)
using DragPoint = std::pair<double, double>;

// Index k of the interval m[k] < mach <= m[k+1] found by bisection over the
// n Mach values; always within 0..n-2 whatever the values hold. Needs n >= 2.
inline std::size_t interval_index(const double* m, std::size_t n, double mach) {
  std::size_t lo = 0;
  std::size_t hi = n - 1;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (m[mid] < mach) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

/// The drag curve on one interval m[k]..m[k+1] of a table, ready to be
/// evaluated: linear on the first and last intervals, the uniform
/// Catmull-Rom cubic through the four surrounding points elsewhere.
struct IntervalCurve {
  double mach0 = 0.0;  ///< m[k]
  double width = 0.0;  ///< m[k+1] − m[k]
  double cd0 = 0.0;    ///< cd[k]
  double rise = 0.0;   ///< linear: cd[k+1] − cd[k]
  double a = 0.0;      ///< cubic: cd0 + t·a + (t³·b + t²·c), t = (M − mach0) / width
  double b = 0.0;
  double c = 0.0;
  bool cubic = false;
};

/// The curve on interval k of a table of n >= 2 points.
inline IntervalCurve interval_curve(const double* m, const double* cd, std::size_t n, std::size_t k) {
  IntervalCurve curve;
  curve.mach0 = m[k];
  curve.width = m[k + 1] - m[k];
  curve.cd0 = cd[k];
  if (k == 0 || k == n - 2) {
    curve.rise = cd[k + 1] - cd[k];
    return curve;
  }
  const double p0 = cd[k - 1];
  const double p1 = cd[k];
  const double p2 = cd[k + 1];
  const double p3 = cd[k + 2];
  curve.cubic = true;
  curve.a = -0.5 * p0 + 0.5 * p2;
  curve.b = -0.5 * p0 + 1.5 * p1 - 1.5 * p2 + 0.5 * p3;
  curve.c = p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3;
  return curve;
}

/// The curve's drag coefficient at a Mach number; the interval must not be
/// degenerate.
inline double evaluate(const IntervalCurve& curve, double mach) {
  const double t = (mach - curve.mach0) / curve.width;
  if (!curve.cubic) return curve.cd0 + t * curve.rise;
  const double t2 = t * t;
  const double t3 = t2 * t;
  return curve.cd0 + t * curve.a + (t3 * curve.b + t2 * curve.c);
}

// The drag coefficient on interval k of a table of n points; a degenerate
// interval gives its left value.
inline double interpolate_on_interval(const double* m, const double* cd, std::size_t n, std::size_t k,
                                      double mach) {
  const IntervalCurve curve = interval_curve(m, cd, n, k);
  if (std::fabs(curve.width) < 1e-12) return cd[k];
  return evaluate(curve, mach);
}

extern const std::string_view G1_EMBEDDED_TEXT;  // 79 points, 956 bytes
extern const std::string_view G7_EMBEDDED_TEXT;  // 84 points, 1016 bytes
extern const std::array<DragPoint, 21> G1_FALLBACK_POINTS;
extern const std::array<DragPoint, 21> G7_FALLBACK_POINTS;
extern const std::array<DragPoint, 79> G6_BUILTIN_POINTS;
extern const std::array<DragPoint, 78> G8_BUILTIN_POINTS;

// Reads "Mach,Cd" lines (blanks around the numbers allowed, further fields
// ignored, unreadable lines skipped). When no line gives a point the table
// is made of the fallback pairs.
DragTable parse_embedded_drag_table(std::string_view text, const std::array<DragPoint, 21>& fallback);

// The first existing folder of ../drag_tables, ../../drag_tables,
// ../../../drag_tables and drag_tables, as a path relative to the working
// directory.
std::optional<std::filesystem::path> find_drag_tables_dir();

// Loads <dir>/<name>.npy (a two-dimensional float64 array: column 0 Mach,
// column 1 Cd), else <dir>/<name>.csv (header line, then Mach,Cd records),
// else returns the built-in pairs as a table.
DragTable load_drag_table(const std::filesystem::path& dir, std::string_view name,
                          std::span<const DragPoint> builtin);

// The process-wide standard tables, built on first access.
const DragTable& G1_DRAG_TABLE();
const DragTable& G6_DRAG_TABLE();
const DragTable& G7_DRAG_TABLE();
const DragTable& G8_DRAG_TABLE();

// The standard table of a drag code: G6, G7 and G8 their own, every other
// code (0, 1, 2, 6, 7) G1.
const DragTable& standard_drag_table(DragModel model);

/// The interval curves of standard_drag_table(model), one per interval,
/// worked out once per process so that a lookup only evaluates one.
const std::vector<IntervalCurve>& standard_drag_curves(DragModel model);

}  // namespace marvane::drag

#include "engine/cli_api.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace marvane::cli_api {

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

// Ascending temperature with NaN temperatures after every number, so the
// ordering stays a strict weak order.
bool colder(const std::pair<double, double>& a, const std::pair<double, double>& b) {
  if (std::isnan(a.first)) return false;
  return std::isnan(b.first) || a.first < b.first;
}

double interpolate_sorted(std::span<const std::pair<double, double>> curve, double t) {
  const std::size_t n = curve.size();
  if (t <= curve[0].first) return curve[0].second;
  if (t >= curve[n - 1].first) return curve[n - 1].second;
  for (std::size_t k = 1; k < n; ++k) {
    const auto& [t1, v1] = curve[k];
    if (t1 >= t) {
      const auto& [t0, v0] = curve[k - 1];
      if (std::fabs(t1 - t0) < kEpsilon) return v1;
      return v0 + (t - t0) / (t1 - t0) * (v1 - v0);
    }
  }
  // Only a NaN temperature (or NaN points at the end) gets here: hold the
  // last point rather than read past the curve.
  return curve[n - 1].second;
}

}  // namespace

double interpolate_powder_temp_curve(std::span<const std::pair<double, double>> curve, double temperature) {
  if (curve.empty()) return std::numeric_limits<double>::quiet_NaN();
  bool ascending = true;
  for (std::size_t i = 0; i + 1 < curve.size(); ++i) {
    if (!(curve[i].first <= curve[i + 1].first)) {
      ascending = false;
      break;
    }
  }
  if (ascending) return interpolate_sorted(curve, temperature);

  std::vector<std::pair<double, double>> sorted(curve.begin(), curve.end());
  std::stable_sort(sorted.begin(), sorted.end(), colder);
  return interpolate_sorted(sorted, temperature);
}

}  // namespace marvane::cli_api

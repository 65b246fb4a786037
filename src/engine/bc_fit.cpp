#include "engine/bc_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/trajectory_solver.hpp"
#include "engine/zero_search.hpp"

namespace marvane::cli_api {

namespace {

constexpr double kCoarseStep = 0.01;
constexpr double kFineStep = 0.001;
constexpr double kScanSlack = 1e-9;
constexpr double kLimitMargin = 0.011;
// The objective's spread, as an RMS relative to the data's scale, below
// which the data do not determine a BC: 0.01 MIL for drops. Well above the
// zero search's own scatter (about 0.1 mm at the zero range), well below
// what any shooter measures.
constexpr double kFlatRelativeRms = 1e-5;

struct ScanState {
  double best_score = std::numeric_limits<double>::max();
  double worst_score = std::numeric_limits<double>::lowest();
  std::optional<double> best_bc;

  // Scans [from, to] with a running sum, so the trial values carry the
  // rounding of repeated additions; keeps the first of equal scores.
  void scan(const BcObjective& objective, double from, double to, double step) {
    for (double b = from; b <= to + kScanSlack; b += step) {
      const std::optional<double> score = objective(b);
      if (!score) continue;
      if (*score < best_score) {
        best_score = *score;
        best_bc = b;
      }
      worst_score = std::fmax(worst_score, *score);
    }
  }
};

// The modelled value at distance d by linear interpolation in x between the
// first point at or beyond d and the one before it; absent when the path
// ends short of d.
std::optional<double> modelled_value(const std::vector<TrajectoryPoint>& points, double d,
                                     BcFitBasis basis, double reference_height) {
  const auto value = [&](const TrajectoryPoint& p) {
    return basis == BcFitBasis::Velocity ? p.velocity : reference_height - p.position.y;
  };
  for (std::size_t k = 0; k < points.size(); ++k) {
    const TrajectoryPoint& p = points[k];
    if (p.position.x >= d) {
      if (k == 0) return value(p);
      const TrajectoryPoint& q = points[k - 1];
      const double dx = p.position.x - q.position.x;
      if (std::abs(dx) < 1e-9) return value(p);
      const double f = (d - q.position.x) / dx;
      return value(q) + (value(p) - value(q)) * f;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> bc_fit_objective(const BcFitContext& context, double trial_bc) {
  if (context.measurements.empty()) return std::nullopt;

  BallisticInputs inputs;
  inputs.bc_value = trial_bc;
  inputs.muzzle_velocity = context.muzzle_velocity;
  inputs.bullet_mass = context.bullet_mass;
  inputs.bullet_diameter = context.bullet_diameter;
  inputs.sight_height = context.sight_height;
  inputs.drag_model = context.drag_model;

  if (context.zero_distance) {
    auto angle = calculate_zero_angle_with_conditions(inputs.clone(), context.conditions,
                                                      *context.zero_distance,
                                                      context.sight_height, 0.0, 0.0);
    if (!angle.ok()) return std::nullopt;
    inputs.muzzle_angle = *angle;
  }

  TrajectorySolver solver(std::move(inputs), 0.0, 0.0, context.conditions);
  solver.max_range = 1.5 * context.max_distance;
  solver.time_step = 0.001;
  // Each measurement reads the first point at or beyond its distance and the
  // one before it, so the flight past the farthest one changes nothing.
  double farthest = -std::numeric_limits<double>::infinity();
  for (const auto& measurement : context.measurements) farthest = std::fmax(farthest, measurement.first);
  solver.stop_distance = farthest;
  auto solved = solver.solve();
  if (!solved.ok()) return std::nullopt;

  // Every measurement must be matched: a trial whose path stops short of
  // one would otherwise be scored on the easier rest of the data.
  double score = 0.0;
  for (const auto& [distance, measured] : context.measurements) {
    const std::optional<double> model =
        modelled_value(solved->points, distance, context.basis, context.reference_height);
    if (!model) return std::nullopt;
    const double residual = *model - measured;
    score += residual * residual;
  }
  return score;
}

Result<BcFitEstimate, MarvaneError> scan_bc_fit(DragModel drag_model,
                                                std::size_t measurement_count,
                                                const BcObjective& objective,
                                                double flat_rms) {
  const bool g7 = drag_model == DragModel::G7;
  const double minimum = g7 ? 0.05 : 0.1;
  const double maximum = g7 ? 0.7 : 1.2;

  ScanState state;
  state.scan(objective, minimum, maximum, kCoarseStep);
  if (!state.best_bc) {
    return make_err(MarvaneError(
        "Unable to estimate BC from provided data. Check that the values and units are correct."));
  }
  const double coarse = *state.best_bc;
  state.scan(objective, std::max(coarse - kCoarseStep, minimum),
             std::min(coarse + kCoarseStep, maximum), kFineStep);

  BcFitEstimate estimate;
  estimate.bc = *state.best_bc;
  estimate.rms = std::sqrt(state.best_score / static_cast<double>(measurement_count));
  estimate.at_search_limit =
      estimate.bc >= maximum - kLimitMargin || estimate.bc <= minimum + kLimitMargin;
  // Scores are sums of squared residuals r: models that differ from the
  // best one by d change the score by Σ(2·r·d + d²), at most
  // 2·√(best)·√(Σd²) + Σd². The fit is undetermined when the scores stay
  // within that bound for an RMS of d no greater than flat_rms.
  const double n = static_cast<double>(measurement_count);
  const double spread_bound =
      n * flat_rms * flat_rms + 2.0 * std::sqrt(std::fmax(state.best_score, 0.0) * n) * flat_rms;
  estimate.undetermined = state.worst_score - state.best_score <= spread_bound;
  return estimate;
}

Result<BcFitEstimate, MarvaneError> estimate_bc_fit(const BcFitContext& context) {
  if (context.measurements.empty()) {
    return make_err(MarvaneError("No data points provided for BC estimation."));
  }
  double scale = std::fabs(context.muzzle_velocity);
  if (context.basis == BcFitBasis::Drop) {
    scale = 0.0;
    for (const auto& measurement : context.measurements) scale = std::fmax(scale, std::fabs(measurement.first));
  }
  return scan_bc_fit(context.drag_model, context.measurements.size(),
                     [&](double bc) { return bc_fit_objective(context, bc); }, kFlatRelativeRms * scale);
}

}  // namespace marvane::cli_api

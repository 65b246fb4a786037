#include "engine/bc_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace marvane::cli_api {

namespace {

constexpr double kCoarseStep = 0.01;
constexpr double kFineStep = 0.001;
constexpr double kScanSlack = 1e-9;
constexpr double kLimitMargin = 0.011;

struct ScanState {
  double best_score = std::numeric_limits<double>::max();
  std::optional<double> best_bc;

  // Scans [from, to] with a running sum, so the trial values carry the
  // rounding of repeated additions; keeps the first of equal scores.
  void scan(const BcObjective& objective, double from, double to, double step) {
    for (double b = from; b <= to + kScanSlack; b += step) {
      const std::optional<double> score = objective(b);
      if (score && *score < best_score) {
        best_score = *score;
        best_bc = b;
      }
    }
  }
};

}  // namespace

Result<BcFitEstimate, MarvaneError> scan_bc_fit(DragModel drag_model,
                                                std::size_t measurement_count,
                                                const BcObjective& objective) {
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
  return estimate;
}

}  // namespace marvane::cli_api

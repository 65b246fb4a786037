#pragma once

// The generate-bc-segments command: velocity bands of a ballistic
// coefficient estimated from the bullet's description.

#include "app/report/bc_segment_report.hpp"
#include "cli/marvane_cli.hpp"

namespace marvane {

/// Converts mass (grains or grams) and diameter (inches or mm) and asks the
/// estimator for the bands.
BcSegmentReport build_bc_segment_report(const commands::GenerateBCSegments& command, UnitSystem units);

}  // namespace marvane

#pragma once

// Velocity bands of a ballistic coefficient estimated from a description of
// the bullet: its model name and its sectional density select a bullet
// class, and each class has its own ladder of BC reductions with falling
// speed.

#include <string_view>
#include <vector>

#include "engine/records.hpp"

namespace marvane {

// The classes the estimator sorts bullets into. Only an intermediate value:
// the estimator returns bands, never a class.
enum class BulletClass {
  MatchBoatTail,
  MatchFlatBase,
  HuntingBoatTail,
  HuntingFlatBase,
  Vld,
  Hybrid,
  Fmj,
  RoundNose,
  Generic,
};

struct BCSegmentEstimator {
  // Bands in feet per second, fastest first, the last starting at 0 fps:
  // 4 for VLD and hybrid bullets, 5 for match boat-tails, 4 for hunting
  // boat-tails and 3 for every other class. Never fails; unusable inputs
  // fall to the generic class.
  static std::vector<BcSegment> estimate_bc_segments(std::string_view model, double bc,
                                                     double caliber_inches, double weight_grains);

  // The class chosen for a model name, BC, caliber (in) and weight (gr).
  static BulletClass classify(std::string_view model, double bc, double caliber_inches,
                              double weight_grains);

  // Sectional density in lb/in²; 0 when the caliber is 0 or below.
  static double sectional_density(double caliber_inches, double weight_grains);
};

}  // namespace marvane

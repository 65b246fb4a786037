#pragma once

// A plain shot for the tests of the sampled and table runs (header only:
// the app's tests include it).

#include "app/commands/sampled_trajectory.hpp"

namespace marvane::test_support {

// 800 m/s, BC 0.5 G1, 10 g, 7.62 mm, sight 5 cm, standard air, no wind,
// level launch, out to 1000 m every 100 m.
inline SampledShot plain_shot() {
  SampledShot shot;
  shot.muzzle_velocity = 800.0;
  shot.bc = 0.5;
  shot.mass = 0.01;
  shot.diameter = 0.00762;
  shot.sight_height = 0.05;
  shot.station = StationConditions{15.0, 1013.25, 50.0, 0.0};
  shot.range_limit = 1000.0;
  shot.sample_interval = 100.0;
  return shot;
}

}  // namespace marvane::test_support

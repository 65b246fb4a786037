#pragma once

#include "online/true_velocity.hpp"

namespace marvane::test_support {

// A truing request with only its six required fields: a 168 gr .308 G1
// bullet dropping 2.5 mil at 500 yd.
inline TrueVelocityRequest required_truing_request() {
  TrueVelocityRequest r;
  r.measured_drop_mil = 2.5;
  r.range_yd = 500;
  r.bc = 0.475;
  r.drag_model = "G1";
  r.weight_gr = 168;
  r.caliber = 0.308;
  return r;
}

}  // namespace marvane::test_support

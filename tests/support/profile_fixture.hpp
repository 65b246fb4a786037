#pragma once

// A saved profile for the tests of the profile store, its reports and the
// inputs that read it (header only: the app's tests include it).

#include <string>

#include "app/inputs/profile_data.hpp"

namespace marvane::test_support {

// "m700": 2800 fps, BC 0.5 G1, 168 gr, 0.308 in, created at a fixed time.
inline ProfileData sample_profile(const std::string& name = "m700") {
  ProfileData p;
  p.name = name;
  p.velocity = 2800;
  p.bc = 0.5;
  p.mass = 168;
  p.diameter = 0.308;
  p.drag_model = "G1";
  p.created = "1700000000";
  return p;
}

}  // namespace marvane::test_support

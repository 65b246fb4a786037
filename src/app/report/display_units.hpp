#pragma once

// Engine values shown in the run's unit system: yards or metres for
// distances, inches or metres for drop and drift, fps or m/s, ft-lb or J.

#include "cli/value_enums.hpp"
#include "common/units.hpp"

namespace marvane {

struct DisplayUnits {
  UnitSystem system = UnitSystem::Imperial;

  bool imperial() const { return system == UnitSystem::Imperial; }

  double distance(double m) const { return imperial() ? m / units::kMetresPerYard : m; }
  double small_length(double m) const { return imperial() ? m * units::kInchesPerMetre : m; }
  double velocity(double ms) const { return imperial() ? ms / units::kMetresPerFoot : ms; }
  double energy(double j) const { return imperial() ? j * units::kFootPoundsPerJoule : j; }

  const char* system_name() const { return imperial() ? "imperial" : "metric"; }
  const char* distance_unit() const { return imperial() ? "yd" : "m"; }
  const char* small_length_unit() const { return imperial() ? "in" : "m"; }
  const char* velocity_unit() const { return imperial() ? "fps" : "m/s"; }
  const char* energy_unit() const { return imperial() ? "ft-lb" : "J"; }
};

}  // namespace marvane

#pragma once

// Engine values shown in the run's unit system: yards or metres for
// distances, inches or metres for drop and drift (inches or millimetres in
// the field tables), fps or m/s, ft-lb or J.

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

  // The field tables: drop and drift in inches or millimetres, the
  // maximum ordinate in inches or centimetres, wind in mph or m/s.
  double table_length(double m) const {
    return imperial() ? m / units::kMetresPerInch : m * units::kMillimetresPerMetre;
  }
  double ordinate(double m) const {
    return imperial() ? m / units::kMetresPerInch : m * units::kCentimetresPerMetre;
  }
  const char* table_length_unit() const { return imperial() ? "in" : "mm"; }
  const char* ordinate_unit() const { return imperial() ? "in" : "cm"; }
  const char* wind_speed_unit() const { return imperial() ? "mph" : "m/s"; }
};

/// The angular unit of the field tables: "MIL" or "MOA".
inline const char* adjustment_unit_label(AdjustmentUnit unit) {
  return unit == AdjustmentUnit::Moa ? "MOA" : "MIL";
}

}  // namespace marvane

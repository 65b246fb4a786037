#pragma once

// The records the engine exchanges: the inputs of one shot, the solved
// trajectory, the banded inputs and the engine's error.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace marvane {

// x downrange, y up, z to the right of the line of fire.
struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(double s, const Vec3& a) { return {a.x * s, a.y * s, a.z * s}; }

// Drag coefficient against Mach number, as two parallel lists (Mach ascending).
struct DragTable {
  std::vector<double> mach_values;
  std::vector<double> cd_values;

  // Cd at a Mach number: linear on the end intervals, Catmull-Rom inside,
  // the line through the two end points (floored at 0.01) outside; 0.5 for
  // an empty table and NaN for a NaN Mach number. Defined in drag.cpp.
  double interpolate(double mach) const;
};

// One-byte code of the standard drag function. Codes 1, 2, 6 and 7 are
// valid too and select the G1 table.
enum class DragModel : std::uint8_t {
  G1 = 0,
  G6 = 3,
  G7 = 4,
  G8 = 5,
};

/// Height profile of the scalar wind, applied only while
/// `BallisticInputs::enable_wind_shear` is set. PowerLaw scales the wind by
/// the 1/7 power law of the height; None, EkmanSpiral and CustomLayers leave
/// it as it is; Logarithmic follows the log profile. The command line
/// names them; the engine holds only this code.
enum class WindShearModel : std::uint8_t {
  None,
  Logarithmic,
  PowerLaw,
  EkmanSpiral,
  CustomLayers,
};

// One velocity band of the ballistic coefficient: min inclusive, max
// exclusive, both in feet per second.
struct BcSegment {
  double velocity_min_fps = 0.0;
  double velocity_max_fps = 0.0;
  double bc = 0.0;
};

// One downrange wind band: speed in km/h, angle in degrees (direction the
// wind comes from: 0 head wind, 90 from the right), until_distance in m.
struct WindSegment {
  double speed = 0.0;
  double angle = 0.0;
  double until_distance = 0.0;
};

// The solver's per-range wind: the bands in the order given and one wind
// vector (m/s) per band.
struct WindSegmentState {
  std::vector<WindSegment> segments;
  std::vector<Vec3> vectors;

  // Builds the vectors: -speed/3.6 × (cos a, 0, sin a).
  static WindSegmentState from_segments(std::vector<WindSegment> segments);

  /// The wind vector (m/s) at downrange position x (m): that of the first
  /// band whose until_distance exceeds x; calm beyond the last band.
  Vec3 wind_at(double x) const {
    for (std::size_t i = 0; i < segments.size(); ++i) {
      if (segments[i].until_distance > x) {
        return i < vectors.size() ? vectors[i] : Vec3{};
      }
    }
    return Vec3{};
  }
};

// One downrange atmosphere band (°C, hPa, percent, m).
struct WeatherZone {
  double temperature = 0.0;
  double pressure = 0.0;
  double humidity = 0.0;
  double until_distance = 0.0;
};

// Station conditions: °C, hPa, relative humidity in percent (0..100), m.
struct StationConditions {
  double temperature = 15.0;
  double pressure = 1013.25;
  double humidity = 50.0;
  double altitude = 0.0;
  /// Set for a temperature or pressure some source gave (a measurement):
  /// it is flown as it stands. One left unset and at its sea-level default
  /// stands for the standard atmosphere at the altitude.
  bool temperature_given = false;
  bool pressure_given = false;
};

// Air handed to the force model, computed once per solve.
struct AirState {
  double temperature = 15.0;    // °C
  double pressure = 1013.25;    // hPa
  double density_ratio = 1.0;   // station density / 1.225 kg/m³
};

// The inputs of one shot, in SI units unless a field says otherwise.
struct BallisticInputs {
  std::optional<double> latitude;                                   // degrees
  std::optional<double> powder_temp;                                // °C
  std::optional<std::string> bullet_model;
  std::optional<std::vector<std::pair<double, double>>> powder_temp_curve;  // (°C, m/s)
  std::optional<std::vector<BcSegment>> bc_segments;
  WindShearModel wind_shear_model = WindShearModel::None;
  std::optional<DragTable> custom_drag_table;
  double bc_value = 0.5;
  double bullet_mass = 0.01;                       // kg
  double muzzle_velocity = 800.0;                  // m/s
  double bullet_diameter = 0.00762;                // m
  double bullet_length = 0.02885270820745592;      // m; <= 0 means not given
  double muzzle_angle = 0.0;                       // rad
  double target_distance = 100.0;                  // m
  double azimuth_angle = 0.0;                      // rad
  double shot_direction = 0.0;                     // rad, 0 north
  double shooting_angle = 0.0;                     // rad, positive uphill
  double sight_height = 0.05;                      // m
  double bore_height = 0.0;                        // m
  double ground_threshold = -100.0;                // m
  double altitude = 0.0;                           // m
  double temperature = 15.0;                       // °C
  double pressure = 1013.25;                       // hPa
  double humidity = 0.5;                           // fraction 0..1
  double wind_speed = 0.0;                         // m/s, carried for callers
  double wind_direction = 0.0;                     // degrees, carried for callers
  double twist_rate = 12.0;                        // inches per turn; <= 0 means none
  double bullet_diameter_inches = 0.3;             // cache of bullet_diameter / 0.0254
  double bullet_mass_grains = 154.32358352941432;  // cache of bullet_mass / 6.479891e-5
  double powder_temp_sensitivity = 0.0;            // m/s per °C
  double powder_reference_temp = 15.0;             // °C
  double sample_interval = 10.0;                   // m
  bool twist_right = true;
  bool use_rk4 = true;
  bool use_adaptive = true;
  bool enable_magnus = false;
  bool enable_coriolis = false;
  bool use_powder_sensitivity = false;
  bool enable_spin_drift = false;
  bool use_bullet_model_drag_factor = false;
  bool enable_wind_shear = false;
  bool sample_trajectory = false;
  bool enable_pitch_damping = false;
  bool enable_precession = false;
  bool enable_aerodynamic_jump = false;
  bool use_cluster_bc = false;
  DragModel drag_model = DragModel::G1;
  // Whether the command layer asked for the velocity bands in bc_segments.
  bool use_bc_segments = false;

  // Value semantics: a copy shares nothing with its source.
  BallisticInputs clone() const { return *this; }
};

// One integration point.
struct TrajectoryPoint {
  double time = 0.0;      // s
  Vec3 position;          // m
  double velocity = 0.0;  // m/s, magnitude
  double energy = 0.0;    // J
};

enum class SampleFlag : std::uint8_t {
  ZeroCrossing = 0,
  MachTransition = 1,
  Apex = 2,
};

// One row of the sampled trajectory.
struct TrajectorySample {
  std::vector<SampleFlag> flags;
  double distance = 0.0;    // m
  double drop = 0.0;        // m, positive below the line of sight
  double wind_drift = 0.0;  // m, positive to the right
  double velocity = 0.0;    // m/s
  double energy = 0.0;      // J
  double time = 0.0;        // s
};

struct AngularMotionState {
  double pitch_angle = 0.0;       // rad
  double yaw_angle = 0.0;         // rad
  double pitch_rate = 0.0;        // rad/s
  double yaw_rate = 0.0;          // rad/s
  double precession_phase = 0.0;  // rad
  double nutation_phase = 0.0;    // rad
};

struct AerodynamicJump {
  double vertical_moa = 0.0;
  double horizontal_moa = 0.0;
  double magnitude_rad = 0.0;
  double stability_ratio = 0.0;
};

/// Why an integration run stopped.
enum class TrajectoryEnd : std::uint8_t {
  RangeLimit,    ///< the downrange position reached the solver's range limit
  StopDistance,  ///< a stored point reached the caller's stop distance
  Ground,        ///< the height fell to the ground threshold
  TimeCap,       ///< the flight time reached the time cap
  StepCap,       ///< the adaptive integrator used up its step budget
  NotFinite,     ///< the state stopped being a number
};

struct TrajectoryResult {
  std::optional<double> min_pitch_damping;
  std::optional<double> transonic_mach;
  std::optional<AngularMotionState> angular_motion;
  std::optional<double> max_yaw_angle;
  std::optional<double> max_precession_angle;
  std::optional<AerodynamicJump> aerodynamic_jump;
  std::vector<TrajectoryPoint> points;
  std::optional<std::vector<TrajectorySample>> sampled_points;
  double max_range = 0.0;
  double max_height = 0.0;
  double time_of_flight = 0.0;
  double impact_velocity = 0.0;
  double impact_energy = 0.0;
  /// How the run ended; the last point is the last one stored before it.
  TrajectoryEnd end = TrajectoryEnd::RangeLimit;

  // Interpolated (r, y, z) at downrange distance r; see the definition.
  std::optional<Vec3> position_at_range(double r) const;

  /// The path at downrange distance r (m): time, position, speed and energy
  /// interpolated linearly between the stored points on either side of it,
  /// the same reading as position_at_range. Empty when no pair of points
  /// brackets r, that is when the flight does not reach it.
  std::optional<TrajectoryPoint> point_at_range(double r) const;
};

// The engine's error: one message.
struct MarvaneError {
  std::string message;

  MarvaneError() = default;
  explicit MarvaneError(std::string msg) : message(std::move(msg)) {}

  // Display form: the message itself.
  const std::string& display() const { return message; }
  // Debugging form: MarvaneError { message: "…" } with the message escaped.
  std::string debug() const;
};

}  // namespace marvane

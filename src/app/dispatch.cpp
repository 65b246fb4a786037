#include "app/dispatch.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <exception>
#include <utility>
#include <variant>

#include "app/app_error.hpp"
#include "app/generate_bc_segments.hpp"
#include "app/output.hpp"
#include "app/sampled_trajectory.hpp"
#include "app/trajectory_config.hpp"
#include "app/trajectory_run.hpp"
#include "app/unit_converter.hpp"
#include "cli/marvane_cli.hpp"
#include "engine/wind.hpp"

namespace marvane {
namespace {

using BranchResult = Result<Unit, AppError>;

BranchResult not_available(std::string_view name) {
  return make_err(AppError::message(std::string(name) + " is not yet available in this build"));
}

// The trajectory inputs taken straight from the flags, with the built-in
// defaults, in engine units. Rifle and location rows, saved profiles,
// correction tables and the automatic zero are not consulted here.
Result<TrajectoryConfig, AppError> trajectory_config_from_flags(const commands::Trajectory& t, UnitSystem units) {
  const bool imperial = units == UnitSystem::Imperial;
  if (!t.mass) {
    err_line("Error: --mass is required (or use --saved-profile)");
    exit_process(1);
  }
  if (!t.diameter) {
    err_line("Error: --diameter is required (or use --saved-profile)");
    exit_process(1);
  }

  double temperature = 0.0;
  double pressure = 0.0;
  {
    auto resolved = UnitConverter::resolve_temperature(t.temperature, imperial);
    if (!resolved.ok()) return make_err(AppError::message(resolved.error()));
    temperature = resolved.value();
    auto resolved_pressure = UnitConverter::resolve_pressure(t.pressure, imperial);
    if (!resolved_pressure.ok()) return make_err(AppError::message(resolved_pressure.error()));
    pressure = resolved_pressure.value();
  }

  TrajectoryConfig c;
  c.units = units;

  // Powder model, in the run's units.
  if (t.powder_temp) c.powder_temp = imperial ? (*t.powder_temp - 32.0) * 5.0 / 9.0 : *t.powder_temp;
  c.powder_reference_temp = t.powder_temp ? *t.powder_temp : (imperial ? 70.0 : 21.11111111111111);
  c.powder_temp_sensitivity = t.powder_temp_sensitivity;
  if (!imperial && t.use_powder_sensitivity && std::fabs(t.powder_temp_sensitivity - 1.0) < 2.220446049250313e-16) {
    c.powder_temp_sensitivity = 0.54864;  // 1 fps per °F in m/s per °C
  }
  if (t.powder_temp_curve) {
    auto curve = parse_powder_temp_curve(*t.powder_temp_curve, imperial);
    if (!curve.ok()) return make_err(AppError::message(curve.error()));
    c.powder_temp_curve = std::move(curve).value();
  }

  const double velocity = (t.velocity ? *t.velocity : 2800.0) + t.velocity_adjustment;
  const double bc = (t.bc ? *t.bc : 0.5) * t.bc_adjustment;

  for (const std::string& text : t.wind_segment) {
    auto segment = wind::parse_wind_segment_str(text, imperial);
    if (!segment.ok()) return make_err(AppError::message(segment.error()));
    c.wind_segments.push_back(segment.value());
  }

  if (imperial) {
    c.velocity = velocity * 0.3048;
    c.mass = *t.mass * 6.479891e-05;
    c.diameter = *t.diameter * 0.0254;
    c.max_range = t.max_range * 0.9144;
    c.wind_speed = t.wind_speed * 0.44704;
    c.temperature = (temperature - 32.0) * 5.0 / 9.0;
    c.pressure = pressure * 33.8639;
    c.altitude = t.altitude * 0.3048;
    c.sight_height = (t.sight_height ? *t.sight_height : 2.0) * 0.0254;
    c.bore_height = (t.bore_height ? *t.bore_height : 5.0) * 0.3048;
  } else {
    c.velocity = velocity;
    c.mass = *t.mass * 0.001;
    c.diameter = *t.diameter * 0.001;
    c.max_range = t.max_range;
    c.wind_speed = t.wind_speed;
    c.temperature = temperature;
    c.pressure = pressure;
    c.altitude = t.altitude;
    c.sight_height = (t.sight_height ? *t.sight_height : 50.0) * 0.001;
    c.bore_height = t.bore_height ? *t.bore_height : 1.5;
  }
  c.bullet_length = t.bullet_length ? *t.bullet_length * (imperial ? 0.0254 : 0.001)
                                    : fallback_bullet_length_m(c.diameter, c.mass);
  if (t.twist_rate) c.twist_rate = imperial ? *t.twist_rate : *t.twist_rate / 25.4;

  c.latitude = t.latitude;
  c.shot_direction = t.shot_direction;
  c.angle = t.angle;
  c.bc = bc;
  c.time_step = t.time_step;
  c.humidity = t.humidity;
  c.wind_direction = t.wind_direction;
  c.sample_interval = t.sample_interval;
  c.shooting_angle = t.shooting_angle;
  c.drag_model = t.drag_model;
  c.use_bc_segments = t.use_bc_segments;
  c.twist_right = t.twist_right;
  c.full = t.full;
  c.ignore_ground_impact = t.ignore_ground_impact;
  c.use_cluster_bc = t.use_cluster_bc;
  c.enable_magnus = t.enable_magnus;
  c.enable_coriolis = t.enable_coriolis;
  c.enable_spin_drift = t.enable_spin_drift;
  c.enable_aerodynamic_jump = t.enable_aerodynamic_jump;
  c.enable_wind_shear = t.enable_wind_shear;
  c.enable_pitch_damping = t.enable_pitch_damping;
  c.enable_precession = t.enable_precession;
  c.sample_trajectory = t.sample_trajectory;
  c.use_powder_sensitivity = t.use_powder_sensitivity;
  c.output = t.output;
  c.wind_shear_model = t.wind_shear_model;
  c.use_rk4 = !t.use_euler;
  c.use_adaptive = !t.use_rk4_fixed;
  return c;
}

BranchResult run_trajectory_branch(const commands::Trajectory& t, UnitSystem units) {
  if (t.online || t.compare) return not_available("trajectory --online/--compare");
  auto config = trajectory_config_from_flags(t, units);
  if (!config.ok()) return make_err(std::move(config).error());
  return run_trajectory(config.value());
}

BranchResult run_completions(const commands::Completions& c) {
  out_write(completion_script(c.shell));
  if (!flush_standard_streams() && standard_output_error() != 0) {
    report_output_failure(std::string("failed to write completion file: ") +
                          std::strerror(standard_output_error()));
    exit_process(kInternalFailureStatus);
  }
  return Unit{};
}

// One branch per subcommand, in declaration order.
BranchResult dispatch(Cli cli) {
  const UnitSystem units = cli.units;
  return std::visit(
      [units](auto&& command) -> BranchResult {
        using T = std::decay_t<decltype(command)>;
        if constexpr (std::is_same_v<T, commands::Trajectory>) {
          return run_trajectory_branch(command, units);
        } else if constexpr (std::is_same_v<T, commands::MonteCarlo>) {
          return not_available("monte-carlo");
        } else if constexpr (std::is_same_v<T, commands::Zero>) {
          return not_available("zero");
        } else if constexpr (std::is_same_v<T, commands::EstimateBC>) {
          return not_available("estimate-bc");
        } else if constexpr (std::is_same_v<T, commands::GenerateBCSegments>) {
          return run_generate_bc_segments(command.bc, command.mass, command.diameter, command.model,
                                          command.drag_model, command.output, units);
        } else if constexpr (std::is_same_v<T, commands::TrueVelocity>) {
          return not_available("true-velocity");
        } else if constexpr (std::is_same_v<T, commands::Mpbr>) {
          return not_available("mpbr");
        } else if constexpr (std::is_same_v<T, commands::ComeUps>) {
          return not_available("come-ups");
        } else if constexpr (std::is_same_v<T, commands::WindCard>) {
          return not_available("wind-card");
        } else if constexpr (std::is_same_v<T, commands::Stability>) {
          return not_available("stability");
        } else if constexpr (std::is_same_v<T, commands::RangeTable>) {
          return not_available("range-table");
        } else if constexpr (std::is_same_v<T, commands::Profile>) {
          return not_available("profile");
        } else {
          static_assert(std::is_same_v<T, commands::Completions>);
          return run_completions(command);
        }
      },
      std::move(cli.command));
}

}  // namespace

void prepare_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the closed one (the lower ones are open
    // by now); place it there explicitly all the same.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
}

int run_marvane(const std::vector<std::string>& argv) {
  try {
    auto parsed = parse_cli(argv);
    if (!parsed.ok()) {
      const cli::Outcome& outcome = parsed.error();
      const std::string text = cli::render_outcome(outcome, cli::stream_wants_colour(outcome.stream));
      if (outcome.stream == cli::OutStream::Stdout) {
        out_write(text);
      } else {
        err_write(text);
      }
      return final_status(outcome.exit_status);
    }
    BranchResult result = dispatch(std::move(parsed).value());
    if (!result.ok()) {
      err_line("Error: " + result.error().debug);
      return final_status(1);
    }
    return final_status(0);
  } catch (const std::exception& e) {
    err_line(std::string("marvane: internal error: ") + e.what());
  } catch (...) {
    err_line("marvane: internal error");
  }
  final_status(kInternalFailureStatus);
  return kInternalFailureStatus;
}

}  // namespace marvane

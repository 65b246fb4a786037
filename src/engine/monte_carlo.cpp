#include "engine/monte_carlo.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "common/units.hpp"
#include "engine/trajectory_solver.hpp"

namespace marvane {

double MonteCarloResults::hit_probability(double radius) const {
  if (impact_positions.empty()) return 0.0;
  std::size_t hits = 0;
  for (const Vec3& p : impact_positions) {
    if (std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) < radius) ++hits;
  }
  return static_cast<double>(hits) / static_cast<double>(impact_positions.size());
}

namespace cli_api {

namespace {

constexpr double kTimeStep = 0.001;  // s
// Without a target, a run that ends short of the baseline's range by at most
// this share of it is carried on to that range; a shorter one is a miss.
constexpr double kLongestCarry = 0.05;
constexpr const char* kNonFiniteSpread =
    "variation parameter is non-finite in (log)normal distribution";

// This thread's generator, seeded from the operating system's entropy
// source on first use. Null (with the reason in `why`) when the entropy
// source cannot be read; a later call tries again.
std::mt19937_64* thread_generator(std::string& why) {
  thread_local std::optional<std::mt19937_64> generator;
  if (!generator) {
    try {
      std::random_device device;
      std::seed_seq seed{device(), device(), device(), device(),
                         device(), device(), device(), device()};
      generator.emplace(seed);
    } catch (const std::exception& e) {
      why = e.what();
      return nullptr;
    }
  }
  return &*generator;
}

// One recorded run and its place in the run order.
struct RecordedShot {
  std::size_t index = 0;
  double range = 0.0;
  double impact_velocity = 0.0;
  Vec3 offset;
};

// One normal spread: mean + σ·z, so σ = 0 returns the mean exactly and a
// negative σ acts like its absolute value.
struct Spread {
  double mean = 0.0;
  double sigma = 0.0;

  double draw(std::mt19937_64& rng, std::normal_distribution<double>& unit) const {
    return mean + sigma * unit(rng);
  }
};

// Height and lateral position at distance r on the straight line through the
// last two points: the run's path carried on to r. Absent when the line has
// no downrange extent.
std::optional<Vec3> extend_to_range(const std::vector<TrajectoryPoint>& points, double r) {
  if (points.size() < 2) return std::nullopt;
  const Vec3& a = points[points.size() - 2].position;
  const Vec3& b = points.back().position;
  const double dx = b.x - a.x;
  if (!(std::abs(dx) >= 1e-10)) return std::nullopt;
  const double f = (r - a.x) / dx;
  const Vec3 p{r, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
  if (!std::isfinite(p.y) || !std::isfinite(p.z)) return std::nullopt;
  return p;
}

}  // namespace

Result<MonteCarloResults, MarvaneError> run_monte_carlo_with_solver(
    const ShotSolver& solve, BallisticInputs inputs, const MonteCarloParams& params,
    double wind_speed, double wind_direction, std::size_t threads) {
  // A negative speed is the same wind blowing from the opposite side. The
  // runs fly the magnitude of their drawn speed, so the baseline must fly
  // that wind as a magnitude too, or every run would blow the other way.
  if (wind_speed < 0.0) {
    wind_speed = -wind_speed;
    wind_direction += std::numbers::pi;
  }

  const StationConditions station{inputs.temperature, inputs.pressure,
                                  std::clamp(inputs.humidity * units::kPercentPerFraction, 0.0, 100.0),
                                  inputs.altitude};

  // fmax: a target distance that is not a number falls back to 1000 m.
  const double nominal = params.target_distance.value_or(inputs.target_distance);
  const double range_limit = 2.0 * std::fmax(nominal, 1000.0);

  auto baseline = solve(inputs, wind_speed, wind_direction, station, range_limit);
  if (!baseline.ok()) return make_err(std::move(baseline).error());

  const bool has_target = params.target_distance.has_value();
  const double eval_range = has_target ? *params.target_distance : baseline->max_range;
  const std::optional<Vec3> reference = baseline->position_at_range(eval_range);
  if (!reference) {
    return make_err(MarvaneError("Could not interpolate baseline at target distance"));
  }

  const std::pair<const char*, double> spreads_to_check[] = {
      {"Invalid velocity distribution: ", params.velocity_std},
      {"Invalid angle distribution: ", params.angle_std},
      {"Invalid BC distribution: ", params.bc_std},
      {"Invalid wind speed distribution: ", params.wind_speed_std},
      {"Invalid wind direction distribution: ", 0.1 * params.wind_speed_std},
      {"Invalid azimuth distribution: ", params.azimuth_std},
  };
  for (const auto& [prefix, sigma] : spreads_to_check) {
    if (!std::isfinite(sigma)) return make_err(MarvaneError(std::string(prefix) + kNonFiniteSpread));
  }

  const Spread velocity{inputs.muzzle_velocity, params.velocity_std};
  const Spread angle{inputs.muzzle_angle, params.angle_std};
  const Spread bc{inputs.bc_value, params.bc_std};
  const Spread wind{wind_speed, params.wind_speed_std};
  const Spread direction{wind_direction, 0.1 * params.wind_speed_std};
  const Spread azimuth{inputs.azimuth_angle, params.azimuth_std};

  // One run: draw its six values in their fixed order, solve, and record it
  // unless the solve failed.
  auto run_shot = [&](std::mt19937_64& rng,
                      std::normal_distribution<double>& unit) -> std::optional<RecordedShot> {
    BallisticInputs shot = inputs.clone();
    shot.muzzle_velocity = std::fmax(velocity.draw(rng, unit), 0.0);
    shot.muzzle_angle = angle.draw(rng, unit);
    shot.bc_value = std::fmax(bc.draw(rng, unit), 0.01);
    shot.azimuth_angle = azimuth.draw(rng, unit);
    const double run_wind = std::abs(wind.draw(rng, unit));
    const double run_direction = direction.draw(rng, unit);

    auto solved = solve(std::move(shot), run_wind, run_direction, station, range_limit);
    if (!solved.ok()) return std::nullopt;
    const TrajectoryResult& path = *solved;
    // A draw far out in a huge spread can overflow the flight (a muzzle
    // velocity of 1e308 m/s): such a run failed as surely as a solve error.
    if (!std::isfinite(path.max_range) || !std::isfinite(path.impact_velocity)) return std::nullopt;

    std::optional<Vec3> at_range;
    if (path.max_range < eval_range) {
      // Short of a given target the shot is a miss. Without a target the
      // evaluation distance is only the baseline's own range, which a run
      // may miss by a hair: carry its path on to that range instead, but
      // not over a long stretch it never flew.
      const bool just_short = eval_range - path.max_range <= kLongestCarry * eval_range;
      if (!has_target && just_short) at_range = extend_to_range(path.points, eval_range);
    } else {
      at_range = path.position_at_range(eval_range);
    }
    RecordedShot recorded;
    recorded.range = path.max_range;
    recorded.impact_velocity = path.impact_velocity;
    recorded.offset = at_range ? Vec3{0.0, at_range->y - reference->y, at_range->z - reference->z}
                               : kMonteCarloMiss;
    return recorded;
  };

  // The runs, shared out among the workers one at a time; the calling
  // thread is the first worker. Each worker draws from its own generator.
  const std::size_t count = params.num_simulations;
  std::size_t workers = threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
  workers = std::max<std::size_t>(1, std::min(workers, count));
  std::atomic<std::size_t> next{0};
  std::vector<std::vector<RecordedShot>> recorded(workers);
  std::vector<std::string> seed_failure(workers);
  std::vector<std::exception_ptr> crash(workers);
  auto work = [&](std::size_t w) {
    try {
      std::string why;
      std::mt19937_64* rng = thread_generator(why);
      if (rng == nullptr) {
        seed_failure[w] = why.empty() ? "the entropy source failed" : why;
        next.store(count);  // the others stop too
        return;
      }
      std::normal_distribution<double> unit(0.0, 1.0);
      for (std::size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1)) {
        if (std::optional<RecordedShot> shot = run_shot(*rng, unit)) {
          shot->index = k;
          recorded[w].push_back(*shot);
        }
      }
    } catch (...) {
      crash[w] = std::current_exception();
      next.store(count);
    }
  };
  if (count > 0) {
    std::vector<std::thread> pool;
    pool.reserve(workers - 1);
    for (std::size_t w = 1; w < workers; ++w) {
      try {
        pool.emplace_back(work, w);
      } catch (...) {
        break;  // no more threads to be had: the started workers take every run
      }
    }
    work(0);
    for (std::thread& t : pool) t.join();
  }
  for (const std::exception_ptr& e : crash) {
    if (e) std::rethrow_exception(e);
  }
  for (const std::string& why : seed_failure) {
    if (!why.empty()) return make_err(MarvaneError("Cannot seed the random number generator: " + why));
  }

  // Gathered in run order, whichever worker made each run.
  std::vector<RecordedShot> runs;
  for (auto& list : recorded) runs.insert(runs.end(), list.begin(), list.end());
  std::sort(runs.begin(), runs.end(),
            [](const RecordedShot& a, const RecordedShot& b) { return a.index < b.index; });
  MonteCarloResults results;
  results.ranges.reserve(runs.size());
  results.impact_velocities.reserve(runs.size());
  results.impact_positions.reserve(runs.size());
  for (const RecordedShot& shot : runs) {
    results.ranges.push_back(shot.range);
    results.impact_velocities.push_back(shot.impact_velocity);
    results.impact_positions.push_back(shot.offset);
  }

  if (results.ranges.empty()) return make_err(MarvaneError("No successful simulations"));
  return results;
}

Result<MonteCarloResults, MarvaneError> run_monte_carlo_with_wind(BallisticInputs inputs,
                                                                  const MonteCarloParams& params,
                                                                  double wind_speed,
                                                                  double wind_direction,
                                                                  std::size_t threads) {
  const ShotSolver solve = [](BallisticInputs shot, double speed, double direction,
                              const StationConditions& station,
                              double max_range) -> Result<TrajectoryResult, MarvaneError> {
    TrajectorySolver solver(std::move(shot), speed, direction, station);
    solver.max_range = max_range;
    solver.time_step = kTimeStep;
    return solver.solve();
  };
  return run_monte_carlo_with_solver(solve, std::move(inputs), params, wind_speed,
                                     wind_direction, threads);
}

}  // namespace cli_api
}  // namespace marvane

#include "engine/bc_fit.hpp"

#include "engine/trajectory_solver.hpp"
#include "engine/zero_search.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace marvane::cli_api {
namespace {

// A quadratic bowl around `best`, recording every trial.
struct Bowl {
  double best;
  std::vector<double> trials;

  BcObjective objective() {
    return [this](double b) -> std::optional<double> {
      trials.push_back(b);
      return (b - best) * (b - best);
    };
  }
};

TEST(BcFitScan, CoarseThenFineScanFindsTheMinimum) {
  Bowl bowl{0.4537, {}};
  auto r = scan_bc_fit(DragModel::G1, 4, bowl.objective());
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(r->bc, 0.454, 1e-9);
  EXPECT_DOUBLE_EQ(r->rms, std::sqrt((r->bc - 0.4537) * (r->bc - 0.4537) / 4.0));
  EXPECT_FALSE(r->at_search_limit);
  EXPECT_FALSE(r->undetermined);
  // 111 coarse trials 0.10 .. 1.20, then 21 fine trials around 0.45.
  ASSERT_EQ(bowl.trials.size(), 111u + 21u);
  EXPECT_EQ(bowl.trials.front(), 0.1);
  EXPECT_NEAR(bowl.trials[110], 1.2, 1e-9);
  EXPECT_NEAR(bowl.trials[111], 0.44, 1e-9);
  EXPECT_NEAR(bowl.trials.back(), 0.46, 1e-9);
}

TEST(BcFitScan, G7ScansItsOwnRange) {
  Bowl bowl{0.243, {}};
  auto r = scan_bc_fit(DragModel::G7, 1, bowl.objective());
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(r->bc, 0.243, 1e-9);
  EXPECT_EQ(bowl.trials.front(), 0.05);
  EXPECT_NEAR(bowl.trials[65], 0.7, 1e-9);
  EXPECT_NEAR(bowl.trials[66], 0.23, 1e-9);  // fine scan starts after 66 coarse trials
}

TEST(BcFitScan, SearchLimitFlag) {
  struct Case {
    DragModel model;
    double best;
    bool flagged;
  };
  const Case cases[] = {
      {DragModel::G7, 0.7, true},  {DragModel::G7, 0.69, true},  {DragModel::G7, 0.68, false},
      {DragModel::G7, 0.05, true}, {DragModel::G7, 0.06, true}, {DragModel::G7, 0.063, false},
      {DragModel::G1, 0.11, true}, {DragModel::G1, 0.12, false}, {DragModel::G1, 1.19, true},
      {DragModel::G1, 1.18, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.best);
    Bowl bowl{c.best, {}};
    auto r = scan_bc_fit(c.model, 3, bowl.objective());
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(r->bc, c.best, 1e-9);
    EXPECT_EQ(r->at_search_limit, c.flagged);
  }
}

TEST(BcFitScan, FineScanStaysInsideTheRange) {
  // Best at the bottom end: the fine scan starts at 0.1, not 0.09.
  Bowl bowl{0.0, {}};
  auto r = scan_bc_fit(DragModel::G1, 2, bowl.objective());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->bc, 0.1);
  EXPECT_TRUE(r->at_search_limit);
  EXPECT_EQ(bowl.trials[111], 0.1);
  for (double b : bowl.trials) EXPECT_GE(b, 0.1);
}

TEST(BcFitScan, FirstOfEqualScoresWinsAndMissingScoresAreSkipped) {
  // Only trials at or above 0.3 give a value, all equal: the first stands.
  auto r = scan_bc_fit(DragModel::G1, 1, [](double b) -> std::optional<double> {
    if (b < 0.295) return std::nullopt;
    return 2.0;
  });
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(r->bc, 0.3, 1e-9);
  EXPECT_DOUBLE_EQ(r->rms, std::sqrt(2.0));

  // A NaN score never beats anything.
  auto nan = scan_bc_fit(DragModel::G1, 1, [](double) -> std::optional<double> { return NAN; });
  ASSERT_FALSE(nan.ok());

  auto none = scan_bc_fit(DragModel::G7, 1, [](double) { return std::optional<double>(); });
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message,
            "Unable to estimate BC from provided data. Check that the values and units are "
            "correct.");
}

TEST(BcFitScan, AFlatObjectiveLeavesTheFitUndetermined) {
  // Scores that differ by at most 1e-12 over the whole range: models within
  // an RMS of 1e-5 of each other could give them, models that agree
  // exactly could not.
  const BcObjective ripple = [](double b) -> std::optional<double> { return 0.5e-12 * (1.0 + std::sin(40.0 * b)); };
  auto flat = scan_bc_fit(DragModel::G1, 1, ripple, 1e-5);
  ASSERT_TRUE(flat.ok());
  EXPECT_TRUE(flat->undetermined);
  auto strict = scan_bc_fit(DragModel::G1, 1, ripple);
  ASSERT_TRUE(strict.ok());
  EXPECT_FALSE(strict->undetermined);
  // A constant objective is flat at any tolerance; a trial that scores
  // nothing does not count as a different score.
  auto constant = scan_bc_fit(DragModel::G7, 2, [](double b) -> std::optional<double> {
    if (b > 0.5) return std::nullopt;
    return 3.0;
  });
  ASSERT_TRUE(constant.ok());
  EXPECT_TRUE(constant->undetermined);
  // Far-off data (a best score of 1) let models that barely differ change
  // the score by 2·√1·0.01 + 0.01² = 0.0201 through the cross term.
  for (const auto& [rise, flat_expected] : {std::pair{0.02, true}, std::pair{0.021, false}}) {
    const double top = rise;
    auto lifted = scan_bc_fit(DragModel::G1, 1, [top](double b) -> std::optional<double> {
      return b > 1.0 ? 1.0 + top : 1.0;
    }, 0.01);
    ASSERT_TRUE(lifted.ok());
    EXPECT_EQ(lifted->undetermined, flat_expected) << rise;
  }
  // A real bowl is no flat objective.
  Bowl bowl{0.45, {}};
  auto bowl_fit = scan_bc_fit(DragModel::G1, 1, bowl.objective(), 0.01);
  ASSERT_TRUE(bowl_fit.ok());
  EXPECT_FALSE(bowl_fit->undetermined);
}

// A .308 168 gr bullet at 823 m/s under a non-standard sky.
BcFitContext field_context(BcFitBasis basis) {
  BcFitContext ctx;
  ctx.muzzle_velocity = 823.0;
  ctx.drag_model = DragModel::G1;
  ctx.bullet_mass = 168.0 * 6.479891e-5;
  ctx.bullet_diameter = 0.308 * 0.0254;
  ctx.sight_height = 0.05;
  ctx.conditions = {25.0, 990.0, 30.0, 400.0};
  ctx.basis = basis;
  return ctx;
}

// Measurements made with a known BC by a solve of our own.
std::vector<std::pair<double, double>> measure(const BcFitContext& ctx, double bc,
                                               const std::vector<double>& distances) {
  BallisticInputs in;
  in.bc_value = bc;
  in.muzzle_velocity = ctx.muzzle_velocity;
  in.bullet_mass = ctx.bullet_mass;
  in.bullet_diameter = ctx.bullet_diameter;
  in.sight_height = ctx.sight_height;
  in.drag_model = ctx.drag_model;
  if (ctx.zero_distance) {
    auto angle = calculate_zero_angle_with_conditions(in, ctx.conditions, *ctx.zero_distance,
                                                      ctx.sight_height, 0.0, 0.0);
    EXPECT_TRUE(angle.ok());
    in.muzzle_angle = *angle;
  }
  TrajectorySolver solver(in, 0.0, 0.0, ctx.conditions);
  solver.max_range = 2000.0;
  auto r = solver.solve();
  EXPECT_TRUE(r.ok());
  std::vector<std::pair<double, double>> out;
  for (double d : distances) {
    // Speed by the same linear rule along x; drop from the record's lookup.
    const auto& pts = r->points;
    std::size_t k = 1;
    while (pts[k].position.x < d) ++k;
    const double f = (d - pts[k - 1].position.x) / (pts[k].position.x - pts[k - 1].position.x);
    const double v = pts[k - 1].velocity + (pts[k].velocity - pts[k - 1].velocity) * f;
    const double drop = ctx.reference_height - r->position_at_range(d)->y;
    out.emplace_back(d, ctx.basis == BcFitBasis::Velocity ? v : drop);
  }
  return out;
}

TEST(BcFitSolve, RecoversTheBcOfMeasuredVelocities) {
  BcFitContext ctx = field_context(BcFitBasis::Velocity);
  ctx.measurements = measure(ctx, 0.45, {100.0, 300.0, 500.0});
  ctx.max_distance = 500.0;
  auto fit = estimate_bc_fit(ctx);
  ASSERT_TRUE(fit.ok()) << fit.error().message;
  EXPECT_NEAR(fit->bc, 0.45, 0.0015);
  EXPECT_LT(fit->rms, 1.0);
  EXPECT_FALSE(fit->at_search_limit);
  EXPECT_FALSE(fit->undetermined);
}

TEST(BcFitSolve, RecoversTheBcOfZeroedDrops) {
  BcFitContext ctx = field_context(BcFitBasis::Drop);
  ctx.drag_model = DragModel::G7;
  ctx.zero_distance = 100.0;
  ctx.reference_height = ctx.sight_height;
  ctx.measurements = measure(ctx, 0.243, {300.0, 500.0, 700.0});
  ctx.max_distance = 700.0;
  auto fit = estimate_bc_fit(ctx);
  ASSERT_TRUE(fit.ok()) << fit.error().message;
  EXPECT_NEAR(fit->bc, 0.243, 0.0015);
  EXPECT_LT(fit->rms, 0.01);
  EXPECT_FALSE(fit->undetermined);
}

TEST(BcFitSolve, DataNoBcChangesLeaveTheFitUndetermined) {
  struct Case {
    const char* what;
    BcFitBasis basis;
    std::vector<std::pair<double, double>> measurements;
    bool undetermined;
  };
  const Case cases[] = {
      // Every zeroed path crosses the sight line at the zero range.
      {"drop at the zero range", BcFitBasis::Drop, {{100.0, 0.0}}, true},
      {"drops at the zero range", BcFitBasis::Drop, {{100.0, 0.0}, {100.0, 0.01}}, true},
      // A little way past the zero the BC already shows.
      {"drop past the zero", BcFitBasis::Drop, {{100.0, 0.0}, {150.0, 0.03}}, false},
      {"speed at 20 m", BcFitBasis::Velocity, {{20.0, 815.0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BcFitContext ctx = field_context(c.basis);
    if (c.basis == BcFitBasis::Drop) {
      ctx.zero_distance = 100.0;
      ctx.reference_height = ctx.sight_height;
    }
    ctx.measurements = c.measurements;
    for (const auto& m : c.measurements) ctx.max_distance = std::fmax(ctx.max_distance, m.first);
    auto fit = estimate_bc_fit(ctx);
    ASSERT_TRUE(fit.ok()) << fit.error().message;
    EXPECT_EQ(fit->undetermined, c.undetermined) << fit->bc;
  }
}

TEST(BcFitSolve, ObjectiveNeedsEveryMeasurementReached) {
  BcFitContext ctx = field_context(BcFitBasis::Velocity);
  ctx.muzzle_velocity = 300.0;
  ctx.max_distance = 1500.0;
  ctx.measurements = {{100.0, 250.0}};
  const auto near_only = bc_fit_objective(ctx, 0.3);
  ASSERT_TRUE(near_only.has_value());
  // A slow bullet falls 100 m below the bore before 1500 m: a trial that
  // cannot reach a measurement gives no score, rather than a score from
  // the measurements it did reach.
  ctx.measurements.emplace_back(1500.0, 100.0);
  EXPECT_FALSE(bc_fit_objective(ctx, 0.3).has_value());

  ctx.measurements.clear();
  EXPECT_FALSE(bc_fit_objective(ctx, 0.3).has_value());
  auto empty = estimate_bc_fit(ctx);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().message, "No data points provided for BC estimation.");
}

TEST(BcFitSolve, ObjectiveEdgeCases) {
  // Distance 0 takes the launch point: drop = reference height - bore height 0.
  BcFitContext ctx = field_context(BcFitBasis::Drop);
  ctx.reference_height = 0.05;
  ctx.max_distance = 200.0;
  ctx.measurements = {{0.0, 0.02}};
  const auto at_muzzle = bc_fit_objective(ctx, 0.5);
  ASSERT_TRUE(at_muzzle.has_value());
  EXPECT_NEAR(*at_muzzle, (0.05 - 0.02) * (0.05 - 0.02), 1e-15);

  // A zero the bullet cannot reach: no score for that trial.
  ctx.zero_distance = 20000.0;
  EXPECT_FALSE(bc_fit_objective(ctx, 0.5).has_value());
}

}  // namespace
}  // namespace marvane::cli_api

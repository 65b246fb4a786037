/*
 * Tests the velocity ladders behind BC segments and the BC5D-table generator that fills them.
 * bc5d_velocity_ladder and bccr_velocity_ladder return velocity points in descending order,
 * optionally led by the muzzle velocity. generate_bc5d_segments turns each pair of neighbouring
 * points into a band and scales the request's BC by the table factor at the band's midpoint. It
 * then logs a summary and, when ladder units are set, pasteable --bc-segment arguments. Before
 * each test the fixture writes one 0.308 in table into a temporary folder, and bc5d_factor gives
 * the factor that table should yield.
 */
#include "app/inputs/bc5d_ladder.hpp"
#include "app/inputs/bullet_length.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/text_lines.hpp"

#include "support/bc_table_fixtures.hpp"
#include "common/number_text.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

using test_fixtures::bc5d_factor;

TEST(VelocityLadders, GridFilteredSortedAndWithoutRepeats) {
  struct Case {
    const char* name;
    std::vector<double> ladder;
    std::size_t size;
    double first, second, last;
  };
  // Worked counts: muzzle 2650, then grid points 2500 down to 500, makes 26 points. Muzzle 2700 is
  // also a grid point and appears once, still 26. Without the muzzle the grid starts at 4000 and
  // has 29 points. Muzzle 500 leaves one point.
  const Case cases[] = {
      {"bc5d muzzle 2650", bc5d_velocity_ladder(true, 2650), 26, 2650, 2500, 500},
      {"bc5d muzzle 2700 once", bc5d_velocity_ladder(true, 2700), 26, 2700, 2500, 500},
      {"bc5d without muzzle", bc5d_velocity_ladder(false, 2650), 29, 4000, 3500, 500},
      {"bc5d muzzle 500", bc5d_velocity_ladder(true, 500), 1, 500, NAN, 500},
      {"bccr muzzle 2800", bccr_velocity_ladder(2800), 27, 2800, 2700, 500},
      {"bccr muzzle 2500 once", bccr_velocity_ladder(2500), 25, 2500, 2300, 500},
      {"bccr muzzle 550", bccr_velocity_ladder(550), 2, 550, 500, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.ladder.size(), c.size);
    EXPECT_EQ(c.ladder.front(), c.first);
    // A one-point ladder has no second entry, so the NAN in its case is never compared.
    if (c.size > 1) {
      EXPECT_EQ(c.ladder[1], c.second);
    }
    EXPECT_EQ(c.ladder.back(), c.last);
    // Strictly descending values also prove there are no repeats.
    for (std::size_t i = 1; i < c.ladder.size(); ++i) EXPECT_GT(c.ladder[i - 1], c.ladder[i]);
  }
  // Nothing survives below 500 fps or for a velocity that is no number.
  EXPECT_TRUE(bc5d_velocity_ladder(true, 450).empty());
  // A NaN muzzle velocity gives an empty ladder, just as one below 500 does.
  EXPECT_TRUE(bc5d_velocity_ladder(true, NAN).empty());
  EXPECT_TRUE(bccr_velocity_ladder(450).empty());
  EXPECT_TRUE(bccr_velocity_ladder(NAN).empty());
}


// A 0.308 in, 175 gr bullet, BC 0.5 G1, 1.24 in long, at 2650 fps.
Bc5dLadderRequest ladder_request() {
  // Only the length field relies on defaults; the later tests switch include_muzzle_velocity,
  // length_given and length_from_user off by hand.
  Bc5dLadderRequest request;
  request.drag_model = "G1";
  request.caliber_in = 0.308;
  request.bc = 0.5;
  request.weight_grains = 175;
  request.muzzle_velocity_fps = 2650;
  request.bullet_length_in = 1.24;
  return request;
}

class Bc5dLadder : public ::testing::Test {
 protected:
  // Written before each test; the table is keyed by the float caliber 0.308f and the file tag
  // "308".
  void SetUp() override { test_fixtures::write_bc5d_fixture(dir.path, 0.308f, "308"); }
  test_support::TempDir dir;
};

TEST_F(Bc5dLadder, WithMuzzleVelocityEveryLookupUsesIt) {
  Bc5dTableManager manager(dir.path);
  CapturedDiagnostics log;
  // 26 ladder points make 25 bands, from 2650–2500 down to 600–500.
  auto bands = generate_bc5d_segments(manager, ladder_request(), log);
  ASSERT_TRUE(bands.has_value());
  ASSERT_EQ(bands->size(), 25u);
  EXPECT_EQ(bands->front().velocity_max_fps, 2650);
  EXPECT_EQ(bands->front().velocity_min_fps, 2500);
  EXPECT_EQ(bands->back().velocity_max_fps, 600);
  EXPECT_EQ(bands->back().velocity_min_fps, 500);
  for (const BcSegment& band : *bands) {
    // The factor is taken at the band's midpoint with muzzle axis 2650; for example, the top band
    // 2500–2650 uses 2575.
    const double mid = (band.velocity_min_fps + band.velocity_max_fps) * 0.5;
    EXPECT_NEAR(band.bc, 0.5 * bc5d_factor(false, 2650, mid), 1e-6) << band.velocity_min_fps;
  }
  const auto lines = test_support::lines(log.text());
  // ladder_units is left unset here, and only the three summary lines appear, with no pasteable
  // ladder.
  ASSERT_EQ(lines.size(), 3u) << log.text();
  EXPECT_EQ(lines[0], "BC5D Table: Generated 25 velocity-dependent BC segments");
  EXPECT_EQ(lines[1], "BC5D Table: 0.308\" caliber, 175.0gr, 1.240\" length (user; not a lookup axis)");
  // The range prints the last band's BC first and the first band's BC second.
  EXPECT_EQ(lines[2], "BC5D Table: BC range " + format_fixed(bands->back().bc, 5) + " - " +
                          format_fixed(bands->front().bc, 5) + " across velocity envelope");
}

TEST_F(Bc5dLadder, WithoutMuzzleVelocityTheWholeGridAt4000) {
  Bc5dTableManager manager(dir.path);
  CapturedDiagnostics log;
  // G7 in any letter case selects the G7 part of the table.
  Bc5dLadderRequest request = ladder_request();
  // Lower-case "g7" is still read as G7.
  request.drag_model = "g7";
  request.include_muzzle_velocity = false;
  request.length_given = false;
  request.length_from_user = false;
  request.bc = 0.4;
  auto bands = generate_bc5d_segments(manager, request, log);
  ASSERT_TRUE(bands.has_value());
  // 29 grid points from 4000 make 28 bands, and 4000 becomes the muzzle axis for every lookup.
  ASSERT_EQ(bands->size(), 28u);
  EXPECT_EQ(bands->front().velocity_max_fps, 4000);
  EXPECT_EQ(bands->front().velocity_min_fps, 3500);
  EXPECT_NEAR(bands->front().bc, 0.4 * bc5d_factor(true, 4000, 3750), 1e-6);
  // The last band, 500–600, has its midpoint at 550.
  EXPECT_NEAR(bands->back().bc, 0.4 * bc5d_factor(true, 4000, 550), 1e-6);
  // The length is estimated and labelled so.
  EXPECT_NE(log.text().find("\" caliber, 175.0gr, " + format_fixed(bc5d_estimated_length_in(0.308, 175), 3) +
                           "\" length (est; not a lookup axis)\n"),
            std::string::npos)
      << log.text();
}

TEST_F(Bc5dLadder, PrintsThePasteableLadderInTheChosenUnits) {
  struct Case {
    UnitSystem units;
    const char* heading;
    const char* first;
  };
  // With muzzle 2700 the first band is 2500–2700. In metric that is 2500 × 0.3048 = 762 and 2700 ×
  // 0.3048 = 822.96, printed as 823.
  const Case cases[] = {
      {UnitSystem::Imperial, "BC5D Table: segment ladder (velocities in fps; paste as arguments):",
       "  --bc-segment 2500:2700:"},
      {UnitSystem::Metric, "BC5D Table: segment ladder (velocities in m/s; paste as arguments):",
       "  --bc-segment 762:823:"},
  };
  for (const Case& c : cases) {
    Bc5dTableManager manager(dir.path);
    CapturedDiagnostics log;
    Bc5dLadderRequest request = ladder_request();
    request.ladder_units = c.units;
    request.muzzle_velocity_fps = 2700;
    auto bands = generate_bc5d_segments(manager, request, log);
    ASSERT_TRUE(bands.has_value());
    const auto lines = test_support::lines(log.text());
    // Three summary lines, then the heading, then one line per band.
    ASSERT_EQ(lines.size(), 4 + bands->size()) << log.text();
    EXPECT_EQ(lines[3], c.heading);
    EXPECT_EQ(lines[4], c.first + format_fixed(bands->front().bc, 5));
    EXPECT_EQ(lines.back().substr(0, 15), "  --bc-segment ");
  }
}

TEST_F(Bc5dLadder, NoTableOrNoLadderGivesTheWarningAndNothing) {
  struct Case {
    double caliber;
    double muzzle;
    const char* warning;
  };
  const Case cases[] = {
      {0.264, 2650, "Warning: No BC5D table data found for caliber 0.264\"\n"},  // no file
      {0.308, 450, "Warning: No BC5D table data found for caliber 0.308\"\n"},   // no ladder
  };
  for (const Case& c : cases) {
    Bc5dTableManager manager(dir.path);
    CapturedDiagnostics log;
    Bc5dLadderRequest request = ladder_request();
    request.ladder_units = UnitSystem::Imperial;
    request.caliber_in = c.caliber;
    request.weight_grains = 140;
    request.muzzle_velocity_fps = c.muzzle;
    auto bands = generate_bc5d_segments(manager, request, log);
    EXPECT_FALSE(bands.has_value());
    EXPECT_EQ(log.text(), c.warning);
  }
}

}  // namespace
}  // namespace marvane

/*
 * Checks the profile list and profile show text by comparing whole strings, so every character of
 * the framed layouts is fixed. The list test shows that a name longer than the Name column widens
 * only its own row and is not cut, and that numbers are right-aligned. An empty list gives a hint
 * line instead of a table. The show test fills a profile from the shared sample fixture in metric
 * units. It then relabels the same values as imperial, which shows that only the unit suffixes
 * change.
 */
#include "app/report/profile_report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/profile_fixture.hpp"

namespace marvane {
namespace {

using test_support::sample_profile;

TEST(ProfileReports, ListTable) {
  ProfileData a = sample_profile("a rather long profile name");
  ProfileData b = sample_profile("b");
  b.drag_model = "G7";
  // 823.4 prints as "823" in the Vel column, so velocity is shown with no decimals, while BC keeps
  // three.
  b.velocity = 823.4;
  EXPECT_EQ(format_profile_list({a, b}),
            "Saved Profiles:\n"
            "┌────────────────────┬────────┬───────┬────────┬──────────┬──────────┐\n"
            "│ Name               │ Vel    │ BC    │ Mass   │ Diameter │ Drag     │\n"
            "├────────────────────┼────────┼───────┼────────┼──────────┼──────────┤\n"
            "│ a rather long profile name │   2800 │ 0.500 │  168.0 │    0.308 │ G1       │\n"
            "│ b                  │    823 │ 0.500 │  168.0 │    0.308 │ G7       │\n"
            "└────────────────────┴────────┴───────┴────────┴──────────┴──────────┘\n");
  // An empty vector gives only the hint sentence, with no title, header or frame.
  EXPECT_EQ(format_profile_list({}),
            "No saved profiles. Use 'marvane profile save <name> ...' to create one.\n");
}

TEST(ProfileReports, ShowBoxLabelsByUnits) {
  ProfileData p = sample_profile();
  p.units = UnitSystem::Metric;
  p.temperature = 15;
  p.pressure = 1013.25;
  p.sight_height = 50;
  p.bullet_name = "SMK";
  p.wind_direction = 90;
  p.twist_right = false;
  // twist_right false prints "Left" and use_bc_segments true prints "Enabled"; both are shown as
  // words, not flags.
  p.use_bc_segments = true;
  EXPECT_EQ(format_profile_show(p),
            "\nProfile: m700\n"
            "╔════════════════════════════════════════╗\n"
            "║  Velocity:          2800.0 m/s         ║\n"
            "║  BC:                0.5000             ║\n"
            "║  Mass:               168.0 g           ║\n"
            "║  Diameter:           0.308 mm          ║\n"
            "║  Drag model:            G1             ║\n"
            "║  Sight height:       50.00 mm          ║\n"
            "║  Bullet:        SMK                       ║\n"
            "║  Wind dir:            90.0°            ║\n"
            "║  Twist:               Left             ║\n"
            "║  BC segments:      Enabled             ║\n"
            "║  Temperature:         15.0 °C          ║\n"
            "║  Pressure:         1013.25 hPa         ║\n"
            "║  Humidity:            50.0%            ║\n"
            "║  Altitude:               0 m           ║\n"
            "╚════════════════════════════════════════╝\n");
  p.units = UnitSystem::Imperial;  // the same numbers labelled imperial
  const std::string imperial = format_profile_show(p);
  // Only three lines are probed: 2800.0, 15.0 and 0 stay the same numbers, and only their units
  // become fps, °F and ft, with no conversion.
  EXPECT_NE(imperial.find("║  Velocity:          2800.0 fps         ║\n"), std::string::npos);
  EXPECT_NE(imperial.find("║  Temperature:         15.0 °F          ║\n"), std::string::npos);
  EXPECT_NE(imperial.find("║  Altitude:               0 ft          ║\n"), std::string::npos);
}

}  // namespace
}  // namespace marvane

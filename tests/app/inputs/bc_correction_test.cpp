/*
 * Tests apply_bc_correction_tables, which picks one correction source. An explicit BCCR file comes
 * first, then a BC5D folder, then an automatic download into a cache; with none of these, no table
 * is used. From the chosen table it builds BC segments over a velocity ladder and a muzzle factor
 * that multiplies the trued BC, and it logs what it did. format_bc_summary and table_bullet_length
 * are also tested on their own. Before each test the fixture writes a BCCR file and a 0.308 in
 * BC5D folder, and a local HTTP test server serves the manifest and table for the download case.
 */
#include "app/inputs/bc_correction.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "online/bc_table_download.hpp"
#include "support/http_test_server.hpp"
#include "support/text_lines.hpp"

#include "app/inputs/bc5d_ladder.hpp"
#include "support/bc_table_fixtures.hpp"
#include "common/number_text.hpp"
#include "engine/stability.hpp"
#include "support/temp_dir.hpp"

namespace marvane {
namespace {

using test_fixtures::bc5d_factor;
using test_fixtures::bccr_factor;

// No variables and no account: no table can be fetched into a cache.
const FixedEnvironment kNoEnvironment({});

// A 0.308 in, 175 gr bullet at 2800 fps, BC 0.5 trued by 0.98.
BcCorrectionInputs imperial_inputs() {
  // The base values are the raw ones and the adjusted values are the trued ones: BC 0.5 trued to
  // 0.49, velocity 2790 trued to 2800. Mass is in grains; caliber and length are in inches.
  BcCorrectionInputs in;
  in.units = UnitSystem::Imperial;
  in.base_bc = 0.5;
  in.adjusted_bc = 0.49;
  in.base_velocity = 2790;
  in.adjusted_velocity = 2800;
  in.mv_fps = 2800;
  in.caliber_in = 0.308;
  in.mass = 175;
  in.bullet_length = 1.24;
  return in;
}

class BcCorrection : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both sources exist in every test, so each test chooses one only through the inputs it sets.
    bccr_path = dir.path / "table.bccr";
    test_support::write_bytes(bccr_path, test_fixtures::bccr_fixture_bytes());
    bc5d_dir = dir.path / "bc5d";
    std::filesystem::create_directory(bc5d_dir);
    test_fixtures::write_bc5d_fixture(bc5d_dir, 0.308f, "308");
  }
  test_support::TempDir dir;
  std::filesystem::path bccr_path;
  std::filesystem::path bc5d_dir;
};

TEST_F(BcCorrection, BccrTableGivesLadderMuzzleFactorAndReport) {
  BcCorrectionInputs in = imperial_inputs();
  in.bc_table = bccr_path;
  in.bc_table_dir = bc5d_dir;  // ignored: the BCCR table wins
  CapturedDiagnostics log;
  const BcCorrectionOutcome out = apply_bc_correction_tables(in, kNoEnvironment, log);

  ASSERT_TRUE(out.bc_segments.has_value());
  // bccr_velocity_ladder(2800) has 27 points, which make 26 bands.
  ASSERT_EQ(out.bc_segments->size(), 26u);
  const BcSegment& top = out.bc_segments->front();
  EXPECT_EQ(top.velocity_max_fps, 2800);
  EXPECT_EQ(top.velocity_min_fps, 2700);
  // Segments scale the trued BC 0.49 by the BCCR factor at the band midpoint 2750, with the 1.24
  // in length as an axis.
  EXPECT_NEAR(top.bc, 0.49 * bccr_factor(false, 1.24, 2750), 1e-6);
  EXPECT_EQ(out.bc_segments->back().velocity_min_fps, 500);
  // The muzzle factor is taken at 2800 itself, not at a midpoint.
  const double muzzle = bccr_factor(false, 1.24, 2800);
  EXPECT_EQ(out.source, BcTableSource::Bccr);
  EXPECT_NEAR(out.factor, muzzle, 1e-6);
  EXPECT_DOUBLE_EQ(out.final_bc, 0.49 * out.factor);

  // Lowest and highest BC over every segment, which the range line reports.
  double smallest = top.bc, largest = top.bc;
  for (const BcSegment& b : *out.bc_segments) {
    smallest = std::min(smallest, b.bc);
    largest = std::max(largest, b.bc);
  }
  // The whole log is compared line by line, in this order.
  const std::vector<std::string> want = {
      "BC Table: Loaded " + bccr_path.string() + " (v1, 2x2x2x2x2)",
      "BC Table: Generated 26 velocity-dependent BC segments",
      "BC Table: Muzzle correction=" + format_fixed(out.factor, 4) + " for BC=0.500 G1 175gr 1.240\" @ 2800fps",
      "BC Table: BC range " + format_fixed(smallest, 5) + " - " + format_fixed(largest, 5) +
          " across velocity envelope",
      // A table factor always brings the summary.
      "Effective values: velocity=2790.0 (trued=2800.0), BC=0.500 (table-corrected=" +
          format_fixed(out.final_bc, 4) + ", factor=" + format_fixed(out.factor, 4) + ")",
  };
  EXPECT_EQ(test_support::lines(log.text()), want);
}

TEST_F(BcCorrection, BccrBelowTheLadderStillAppliesTheMuzzleFactor) {
  BcCorrectionInputs in = imperial_inputs();
  // 450 fps is below the 500 floor, so there are no segments, but the muzzle factor is still
  // looked up at 450 on the G7 side.
  in.mv_fps = 450;
  in.drag_model = DragModelArg::G7;
  in.bc_table = bccr_path;
  CapturedDiagnostics log;
  const BcCorrectionOutcome out = apply_bc_correction_tables(in, kNoEnvironment, log);
  EXPECT_FALSE(out.bc_segments.has_value());
  EXPECT_EQ(out.source, BcTableSource::Bccr);
  EXPECT_NEAR(out.factor, bccr_factor(true, 1.24, 450), 1e-6);
  const auto lines = test_support::lines(log.text());
  ASSERT_EQ(lines.size(), 4u) << log.text();
  EXPECT_EQ(lines[1], "BC Table: Generated 0 velocity-dependent BC segments");
  // The muzzle line names G7 and the 450 fps used.
  EXPECT_EQ(lines[2].substr(lines[2].find(" for ")), " for BC=0.500 G7 175gr 1.240\" @ 450fps");
  EXPECT_EQ(lines[3].substr(0, 17), "Effective values:");
}

TEST_F(BcCorrection, UnreadableBccrWarnsAndFallsBackToTheBc5dFolder) {
  // Garbage bytes replace the BCCR file so that loading it fails.
  test_support::write_bytes(bccr_path, "not a table");
  BcCorrectionInputs in = imperial_inputs();
  in.bc_table = bccr_path;
  in.bc_table_dir = bc5d_dir;
  CapturedDiagnostics log;
  const BcCorrectionOutcome out = apply_bc_correction_tables(in, kNoEnvironment, log);
  const auto lines = test_support::lines(log.text());
  ASSERT_GE(lines.size(), 3u) << log.text();
  // Only the prefix is fixed; the reason that follows just has to be non-empty.
  EXPECT_EQ(lines[0].substr(0, 34), "Warning: Failed to load BC table: ");
  EXPECT_GT(lines[0].size(), 34u);
  EXPECT_EQ(lines[1], "         Continuing without BC correction table.");
  // After the warning, the folder is tried next.
  EXPECT_EQ(lines[2].substr(0, 34), "BC5D Table: Loaded caliber 0.308 (");
  EXPECT_EQ(out.source, BcTableSource::Bc5d);
}

TEST_F(BcCorrection, Bc5dFolderGivesLadderAndMuzzleFactorAtTheBaseBc) {
  BcCorrectionInputs in = imperial_inputs();
  in.bc_table_dir = bc5d_dir;
  // With no length given, the length is estimated and labelled "est".
  in.bullet_length.reset();  // estimated
  CapturedDiagnostics log;
  const BcCorrectionOutcome out = apply_bc_correction_tables(in, kNoEnvironment, log);

  ASSERT_TRUE(out.bc_segments.has_value());
  ASSERT_EQ(out.bc_segments->size(), 26u);  // 2800, 2700, ... 500
  // The BC5D lookup uses 2800 as the muzzle axis and the midpoint 2750; length is not an axis.
  EXPECT_NEAR(out.bc_segments->front().bc, 0.49 * bc5d_factor(false, 2800, 2750), 1e-6);
  EXPECT_EQ(out.source, BcTableSource::Bc5d);
  EXPECT_NEAR(out.factor, bc5d_factor(false, 2800, 2800), 1e-6);
  EXPECT_DOUBLE_EQ(out.final_bc, 0.49 * out.factor);

  const auto lines = test_support::lines(log.text());
  ASSERT_EQ(lines.size(), 6u) << log.text();
  EXPECT_EQ(lines[0],
            "BC5D Table: Loaded caliber 0.308 (v2, API fixture, 2x2x2x2x2 (weight x bc x muzzle_vel x "
            "current_vel x drag_types))");
  EXPECT_EQ(lines[1], "BC5D Table: Generated 26 velocity-dependent BC segments");
  EXPECT_NE(lines[2].find("length (est; not a lookup axis)"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[4], "BC5D Table: Muzzle correction=" + format_fixed(out.factor, 4) +
                          " for BC=0.500 G1 175gr @ 2800fps");
  EXPECT_EQ(lines[5].substr(0, 17), "Effective values:");
}

// The table's 16-byte name reaches the terminal only as plain characters on
// its one line.
TEST_F(BcCorrection, Bc5dTableNameIsShownFiltered) {
  // Each case rewrites the table with the given name bytes, and the first log line must show
  // exactly the listed characters.
  struct Case {
    std::string name;
    const char* shown;
  };
  const Case cases[] = {
      {"\x1b]0;own\x07\x1b[2J\nA", "]0;own[2JA"},
      {std::string("a\0b\tc\r\nd\x1b" "c", 10), "abcdc"},
      {"\xE2\x80\xAE" "dlrow" "\xE2\x81\xA6", "dlrow"},
      {"API 2.1", "API 2.1"},
  };
  for (const Case& c : cases) {
    // Overwrites the fixture's table file with one carrying this case's name.
    test_support::write_bytes(bc5d_dir / "bc5d_308.bin", test_fixtures::bc5d_fixture_bytes(0.308f, c.name));
    BcCorrectionInputs in = imperial_inputs();
    in.bc_table_dir = bc5d_dir;
    CapturedDiagnostics log;
    (void)apply_bc_correction_tables(in, kNoEnvironment, log);
    const auto lines = test_support::lines(log.text());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], std::string("BC5D Table: Loaded caliber 0.308 (v2, API ") + c.shown +
                            ", 2x2x2x2x2 (weight x bc x muzzle_vel x current_vel x drag_types))");
  }
}

TEST_F(BcCorrection, Bc5dFolderWithoutTheCaliberAppliesNothing) {
  BcCorrectionInputs in = imperial_inputs();
  // The folder has no file for 0.264.
  in.caliber_in = 0.264;
  in.bc_table_dir = bc5d_dir;
  in.bc_table_auto = true;  // the folder wins: nothing about downloads
  CapturedDiagnostics log;
  const BcCorrectionOutcome out = apply_bc_correction_tables(in, kNoEnvironment, log);
  EXPECT_EQ(out.source, BcTableSource::None);
  EXPECT_FALSE(out.bc_segments.has_value());
  // With no table, the final BC is the trued 0.49, with no factor applied.
  EXPECT_DOUBLE_EQ(out.final_bc, 0.49);
  EXPECT_EQ(log.text(), "Warning: No BC5D table data found for caliber 0.264\"\n");
}

TEST_F(BcCorrection, AutoDownloadFetchesTheCalibersTableAndAppliesItAsFromAFolder) {
  // The CRC-32 of the table bytes, computed with zlib, goes into the manifest entry with the file
  // name and size, so the download can match them.
  const std::string table = test_fixtures::bc5d_fixture_bytes(0.308f);
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(table.data()),
                          static_cast<uInt>(table.size()));
  test_support::HttpTestServer server;
  server.on("/manifest.json", test_support::reply(200, R"({"tables": {"308": {"file": "bc5d_308.bin", "size": )" +
                                                           std::to_string(table.size()) + R"(, "crc32": ")" +
                                                           crc32_hex(static_cast<std::uint32_t>(crc)) + R"("}}})"));
  server.on("/bc5d_308.bin", test_support::reply(200, table));
  // XDG_CACHE_HOME sets the cache root; the table is expected under cache/marvane-engine/bc5d, and
  // the second run below reads that folder.
  const FixedEnvironment environment({{"XDG_CACHE_HOME", dir.file("cache")}});

  BcCorrectionInputs in = imperial_inputs();
  in.bc_table_auto = true;
  in.bc_table_url = server.base_url();
  CapturedDiagnostics log;
  const BcCorrectionOutcome fetched = apply_bc_correction_tables(in, environment, log);
  const auto lines = test_support::lines(log.text());
  ASSERT_GE(lines.size(), 3u) << log.text();
  EXPECT_EQ(lines[0], "Downloading BC5D table: bc5d_308.bin...");
  EXPECT_EQ(lines[1], "Downloaded bc5d_308.bin (" + std::to_string(table.size()) + " bytes)");
  EXPECT_TRUE(lines[2].starts_with("BC5D Table: Loaded caliber 0.308 ")) << lines[2];
  EXPECT_TRUE(test_support::has_line(lines, "BC5D Table: Muzzle correction=" + format_fixed(fetched.factor, 4) +
                                                " for BC=0.500 G1 175gr @ 2800fps"));

  // A second run reads the downloaded folder directly with no environment; matching outcomes show
  // the fetched table is applied exactly as a folder would be.
  in.bc_table_auto = false;
  in.bc_table_dir = dir.path / "cache" / "marvane-engine" / "bc5d";
  CapturedDiagnostics quiet;
  const BcCorrectionOutcome local = apply_bc_correction_tables(in, kNoEnvironment, quiet);
  EXPECT_EQ(fetched.source, BcTableSource::Bc5d);
  EXPECT_EQ(fetched.final_bc, local.final_bc);
  ASSERT_TRUE(fetched.bc_segments && local.bc_segments);
  EXPECT_EQ(fetched.bc_segments->size(), local.bc_segments->size());
}

TEST_F(BcCorrection, AFailedDownloadWarnsAndGoesOnWithoutATable) {
  BcCorrectionInputs in = imperial_inputs();
  in.bc_table_auto = true;
  // A port with nothing listening, so the connection fails.
  in.bc_table_url = "http://127.0.0.1:" + std::to_string(test_support::unused_local_port());
  const FixedEnvironment environment({{"HOME", dir.path.string()}});
  CapturedDiagnostics log;
  const BcCorrectionOutcome out = apply_bc_correction_tables(in, environment, log);
  EXPECT_EQ(out.source, BcTableSource::None);
  EXPECT_DOUBLE_EQ(out.final_bc, 0.49);
  const auto lines = test_support::lines(log.text());
  ASSERT_EQ(lines.size(), 2u) << log.text();
  EXPECT_TRUE(lines[0].starts_with("Warning: Network error: Connection failed: ")) << lines[0];
  EXPECT_EQ(lines[1], "         Continuing without BC5D correction table.");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / ".cache" / "marvane-engine" / "bc5d"));

  // Without a cache root the downloader cannot even start.
  log.clear();
  // With no variables at all there is no cache root, so the failure comes before any network call.
  apply_bc_correction_tables(in, kNoEnvironment, log);
  EXPECT_EQ(log.text(),
            "Warning: BC5D table download failed: Cache directory error: Could not determine cache directory\n"
            "         Continuing without BC5D correction table.\n");
}

// The summary appears only when a rifle row, a location row, a loaded profile or a table source is
// present; otherwise it is empty.
TEST(BcSummary, PrintedOnlyWithARowAProfileOrATable) {
  BcCorrectionInputs in = imperial_inputs();
  in.temperature = 41.5;
  in.pressure = 24.1234;
  in.altitude = 5280.4;
  BcCorrectionOutcome none;
  none.final_bc = 0.49;
  BcCorrectionOutcome table;
  table.final_bc = 0.5096;
  table.source = BcTableSource::Bc5d;
  table.factor = 1.04;

  // Velocities are printed with one decimal, the raw BC with three and the trued BC with four.
  const std::string trued = "Effective values: velocity=2790.0 (trued=2800.0), BC=0.500 (trued=0.4900)\n";
  // A location row adds a second line: altitude 5280.4 → 5280, temperature with one decimal,
  // pressure 24.1234 → 24.12.
  const std::string location = "                  altitude=5280, temp=41.5, pressure=24.12\n";
  struct Case {
    const char* name;
    bool rifle, location, profile;
    const BcCorrectionOutcome* outcome;
    std::string want;
  };
  const Case cases[] = {
      {"nothing", false, false, false, &none, ""},
      {"rifle row", true, false, false, &none, trued},
      {"profile", false, false, true, &none, trued},
      {"location row", false, true, false, &none, trued + location},
      {"table", false, false, false, &table,
       "Effective values: velocity=2790.0 (trued=2800.0), BC=0.500 (table-corrected=0.5096, factor=1.0400)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BcCorrectionInputs i = in;
    if (c.rifle) i.rifle_row = {{"RIFLE_NAME", "R700"}};
    if (c.location) i.location_row = {{"ALTITUDE", "5280.4"}};
    i.profile_loaded = c.profile;
    EXPECT_EQ(format_bc_summary(i, *c.outcome), c.want);
  }
}

// The length comes from the flag first, then the rifle row, then an estimate from caliber and
// weight, and finally 3.5 calibers.
TEST(TableBulletLength, FlagThenRowThenEstimateThenCalibers) {
  // The estimate is computed in SI and converted back to inches.
  const double estimate = stability::estimate_bullet_length_m(0.308 * 0.0254, 175 * 6.479891e-05) / 0.0254;
  struct Case {
    const char* name;
    UnitSystem units;
    std::optional<double> length;
    CsvRow row;
    double caliber;
    double weight;
    double want;
    bool from_user;
  };
  const Case cases[] = {
      {"imperial flag", UnitSystem::Imperial, 1.3, {{"BULLET_LENGTH", "1.1"}}, 0.308, 175, 1.3, true},
      {"metric flag in mm", UnitSystem::Metric, 33.02, {}, 0.308, 175, 1.3, true},
      {"row", UnitSystem::Imperial, std::nullopt, {{"LENGTH", "1.1"}}, 0.308, 175, 1.1, true},
      {"metric row in mm", UnitSystem::Metric, std::nullopt, {{"BULLET_LENGTH", "25.4"}}, 0.308, 175, 1.0, true},
      {"row of zero", UnitSystem::Imperial, std::nullopt, {{"BULLET_LENGTH", "0"}}, 0.308, 175, estimate, false},
      {"estimate", UnitSystem::Imperial, std::nullopt, {}, 0.308, 175, estimate, false},
      {"no estimate", UnitSystem::Imperial, std::nullopt, {}, 0.308, 0, 0.308 * 3.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BcCorrectionInputs in = imperial_inputs();
    in.units = c.units;
    in.bullet_length = c.length;
    in.rifle_row = c.row;
    in.caliber_in = c.caliber;
    // from_user is true only for a flag or a positive row value.
    const TableBulletLength got = table_bullet_length(in, c.weight);
    EXPECT_NEAR(got.inches, c.want, 1e-12);
    EXPECT_EQ(got.from_user, c.from_user);
  }
}

}  // namespace
}  // namespace marvane

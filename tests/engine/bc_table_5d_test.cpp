/*
 * Tests for the 5-D correction-table loader and its manager. Each test writes table bytes into a
 * fresh temporary folder and reads them back through `Bc5dTableManager::get_table(caliber)`, which
 * rounds the caliber to an integer key, tries up to three file names for that key and caches the
 * parsed table. `lookup` then interpolates across weight, BC, muzzle velocity and current
 * velocity, picks a drag slice from the model, and clamps the result to [0.5, 1.5]. Failed loads
 * are not cached, so each test builds its own manager to start with an empty cache.
 */
#include "engine/bc_table_5d.hpp"
#include "support/bc_table_writer.hpp"
#include "support/temp_dir.hpp"
#include "engine/le_bytes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace marvane {
namespace {

using test_support::Bc5dFile;
using test_support::TempDir;
using K = Bc5dError::Kind;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 2 weights x 3 BCs x 2 muzzle velocities x 3 current velocities x 2 drag
// types; linear in every index and inside [0.5, 1.5] so nothing is clamped.
double known_value(double d, double w, double b, double m, double c) {
  // Because the value is linear in every index, interpolating at a fractional index gives exactly
  // this formula at that index. The range is 0.8 to 0.8+0.2+0.1+0.08+0.02+0.02 = 1.22, so the
  // clamp never changes it.
  return 0.8 + 0.2 * d + 0.1 * w + 0.04 * b + 0.02 * m + 0.01 * c;
}

Bc5dFile known_table() {
  Bc5dFile f;
  f.weights = {150.0f, 180.0f};
  f.bcs = {0.4f, 0.5f, 0.6f};
  f.muzzle_velocities = {2600.0f, 3000.0f};
  f.current_velocities = {1000.0f, 2000.0f, 3000.0f};
  f.num_drag_types = 2;
  f.caliber = 0.308f;
  f.name = "alpha";
  // The callback gets the indices in drag, weight, BC, muzzle, current order, the same order as
  // the arguments of known_value.
  test_support::fill_bc5d(f, [](std::size_t d, std::size_t w, std::size_t b, std::size_t m,
                                std::size_t c) {
    return static_cast<float>(known_value(d, w, b, m, c));
  });
  return f;
}

// This table has the same axes and name as known_table, but every cell holds `value`. Any lookup
// therefore returns `value` after the clamp.
Bc5dFile constant_table(float value) {
  Bc5dFile f = known_table();
  test_support::fill_bc5d(f, [value](auto, auto, auto, auto, auto) { return value; });
  return f;
}

void write(const std::filesystem::path& path, const Bc5dFile& f) {
  // An ASSERT inside a void helper only returns from the helper, so the calling test goes on and
  // fails at its own checks.
  ASSERT_TRUE(test_support::write_bytes(path, test_support::bc5d_bytes(f)));
}

// Loads the bytes as the table of 0.308 from a fresh folder.
Result<const Bc5dTable*, Bc5dError> get_308(TempDir& dir, Bc5dTableManager& manager,
                                            const std::string& bytes) {
  // EXPECT is used here because the helper returns a Result. A failed write still lets get_table
  // run and report NotFound.
  EXPECT_TRUE(test_support::write_bytes(dir.path / "bc5d_308.bin", bytes));
  return manager.get_table(0.308);
}

using test_bytes::put_f32;
using test_bytes::put_u32;

TEST(Bc5dTable, ReadsHandWrittenLittleEndianFile) {
  // Laid out byte by byte, independent of the test writer: one weight, two
  // BCs, one of everything else.
  std::string arrays;
  // The order is weight axis (168), BC axis (0.4, 0.6), muzzle axis (2700), current axis (1500),
  // then the two data cells. The CRC is taken over these bytes only, starting from 0, and leaves
  // out the header.
  for (float v : {168.0f, 0.4f, 0.6f, 2700.0f, 1500.0f, 0.9f, 1.3f}) put_f32(arrays, v);
  const auto crc = correction_table_io::crc32_update(
      0, {reinterpret_cast<const unsigned char*>(arrays.data()), arrays.size()});

  // The header layout is: magic, version at offset 4, caliber at 8, two words at 12 and 16 that
  // nothing checked here reads back, five counts at 20, eight filler bytes at 40, CRC at 48, a
  // 16-byte name at 52 and padding up to 80.
  std::string bytes = "BC5D";
  put_u32(bytes, 2);
  put_f32(bytes, 0.224f);
  put_u32(bytes, 7);
  put_u32(bytes, 9);
  // The counts are for weight, BC, muzzle velocity, current velocity and drag types. Their sizes
  // give 1+2+1+1 axis values plus 1·2·1·1·1 = 2 data values, which is the 7 floats above.
  for (std::uint32_t n : {1u, 2u, 1u, 1u, 1u}) put_u32(bytes, n);
  bytes.append(8, '\x11');
  put_u32(bytes, crc);
  // Trailing NULs in the name are dropped, which leaves "v1.2".
  bytes += std::string("v1.2\0\0\0\0\0\0\0\0\0\0\0\0", 16);
  bytes.append(12, '\x22');
  ASSERT_EQ(bytes.size(), 80u);
  bytes += arrays;
  // Bytes after the data are never read, because the counts decide how much is consumed.
  bytes += "never read";

  TempDir dir;
  ASSERT_TRUE(test_support::write_bytes(dir.path / "bc5d_224.bin", bytes));
  Bc5dTableManager manager(dir.path);
  auto got = manager.get_table(0.224);
  ASSERT_TRUE(got.ok()) << static_cast<int>(got.error().kind);
  const Bc5dTable& t = *got.value();
  EXPECT_EQ(t.version, 2u);
  EXPECT_EQ(t.caliber, 0.224f);
  EXPECT_EQ(t.api_version, "v1.2");
  EXPECT_EQ(t.num_drag_types, 1u);
  EXPECT_EQ(t.weights, (std::vector<float>{168.0f}));
  EXPECT_EQ(t.bcs, (std::vector<float>{0.4f, 0.6f}));
  EXPECT_EQ(t.muzzle_velocities, (std::vector<float>{2700.0f}));
  EXPECT_EQ(t.current_velocities, (std::vector<float>{1500.0f}));
  EXPECT_EQ(t.data, (std::vector<float>{0.9f, 1.3f}));
  // BC 0.5 lies halfway between 0.4 and 0.6, so the result is (0.9 + 1.3) / 2 = 1.1. G1 reads drag
  // slice 0.
  auto mid = manager.lookup("G1", 0.224, 168, 0.5, 2700, 1500);
  ASSERT_TRUE(mid.ok());
  EXPECT_NEAR(mid.value(), 1.1, 1e-6);
}

TEST(Bc5dTable, KnownAnswerAtCornersAndMidpoints) {
  TempDir dir;
  write(dir.path / "bc5d_308.bin", known_table());
  Bc5dTableManager manager(dir.path);
  auto got = manager.get_table(0.308);
  ASSERT_TRUE(got.ok()) << static_cast<int>(got.error().kind);
  const Bc5dTable& t = *got.value();
  EXPECT_EQ(t.version, 2u);
  EXPECT_EQ(t.caliber, 0.308f);
  EXPECT_EQ(t.api_version, "alpha");
  // The text lists drag types last, but in the data drag is the outermost index.
  EXPECT_EQ(t.dimensions_str(), "2x3x2x3x2 (weight x bc x muzzle_vel x current_vel x drag_types)");

  for (std::size_t d = 0; d < 2; ++d)
    for (std::size_t w = 0; w < 2; ++w)
      for (std::size_t b = 0; b < 3; ++b)
        for (std::size_t m = 0; m < 2; ++m)
          for (std::size_t c = 0; c < 3; ++c) {
            // This is the flat data index. The strides are 1 for current velocity, 3 for muzzle
            // velocity, 6 for BC, 18 for weight and 36 for drag, for 72 cells in all.
            const std::size_t idx = (((d * 2 + w) * 3 + b) * 2 + m) * 3 + c;
            auto r = manager.lookup(d == 0 ? "G1" : "G7", 0.308, t.weights[w], t.bcs[b],
                                    t.muzzle_velocities[m], t.current_velocities[c]);
            ASSERT_TRUE(r.ok());
            // Exact equality holds on grid nodes, since no interpolation weight is fractional
            // there.
            EXPECT_EQ(r.value(), static_cast<double>(t.data[idx])) << d << w << b << m << c;
          }

  const struct {
    const char* model;
    double weight, bc, mv, cv;
    double expected;
  } cases[] = {
      {"G1", 165, 0.45, 2800, 1500, known_value(0, 0.5, 0.5, 0.5, 0.5)},
      {"G7", 172.5, 0.55, 2700, 2750, known_value(1, 0.75, 1.5, 0.25, 1.75)},
      // Beyond the axes the end values hold.
      {"G1", 100, 0.1, 1000, 100, known_value(0, 0, 0, 0, 0)},
      {"G7", 300, 2.0, 4000, 5000, known_value(1, 1, 2, 1, 2)},
  };
  for (const auto& c : cases) {
    auto r = manager.lookup(c.model, 0.308, c.weight, c.bc, c.mv, c.cv);
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(r.value(), c.expected, 1e-6) << c.model << " " << c.weight;
  }
}

TEST(Bc5dTable, DragModelSelectsIndex) {
  TempDir dir;
  write(dir.path / "bc5d_308.bin", known_table());
  Bc5dTableManager manager(dir.path);
  const double g1 = known_value(0, 0, 0, 0, 0);
  const double g7 = known_value(1, 0, 0, 0, 0);
  const struct {
    const char* model;
    double expected;
  } cases[] = {{"G7", g7}, {"g7", g7}, {"G1", g1}, {"g1", g1},
               {"G7 ", g1}, {"G", g1}, {"", g1}, {"G8", g1}};
  for (const auto& c : cases) {
    auto r = manager.lookup(c.model, 0.308, 150, 0.4, 2600, 1000);
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(r.value(), c.expected, 1e-6) << "'" << c.model << "'";
  }
  // The drag-model code reads the same parts: G7 its own, every other the G1 part.
  for (const auto& [model, expected] : {std::pair{DragModel::G7, g7}, std::pair{DragModel::G1, g1},
                                        std::pair{DragModel::G8, g1}}) {
    auto r = manager.lookup(model, 0.308, 150, 0.4, 2600, 1000);
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(r.value(), expected, 1e-6) << static_cast<int>(model);
  }

  // With one drag type, G7 reads index 0 too.
  Bc5dFile one = known_table();
  // With a single drag type, a G7 lookup still succeeds and reads slice 0, not a second slice.
  one.num_drag_types = 1;
  test_support::fill_bc5d(one, [](auto, auto, auto, auto, auto) { return 1.25f; });
  write(dir.path / "bc5d_224.bin", one);
  auto r = manager.lookup("G7", 0.224, 150, 0.4, 2600, 1000);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), 1.25);
}

TEST(Bc5dTable, ResultIsClampedToHalfAndOneAndAHalf) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float value;
    double expected;
  } cases[] = {{2.0f, 1.5}, {0.2f, 0.5}, {nan, 0.5}, {1.5f, 1.5}, {0.5f, 0.5}, {1.0625f, 1.0625}};
  for (const auto& c : cases) {
    TempDir dir;
    write(dir.path / "bc5d_308.bin", constant_table(c.value));
    Bc5dTableManager manager(dir.path);
    // The current velocities run from below the axis to well above it. This shows the clamp
    // applies to the result wherever the query falls.
    for (double cv : {500.0, 1000.0, 1750.0, 3000.0, 9000.0}) {
      auto r = manager.lookup("G1", 0.308, 160, 0.45, 2800, cv);
      ASSERT_TRUE(r.ok());
      EXPECT_NEAR(r.value(), c.expected, 1e-12) << c.value << " at " << cv;
    }
  }

  // A query that is not a number gives NaN, which the clamp turns into 0.5;
  // on single-value axes it reads nothing outside the table.
  TempDir dir;
  // Every axis here has one value and there is one cell, 1.2, so interpolation has no second
  // neighbour to read.
  Bc5dFile single;
  single.weights = {150.0f};
  single.bcs = {0.5f};
  single.muzzle_velocities = {2800.0f};
  single.current_velocities = {2000.0f};
  single.num_drag_types = 1;
  single.data = {1.2f};
  write(dir.path / "bc5d_308.bin", single);
  // known_table at 0.224 checks NaN queries on multi-value axes as well.
  write(dir.path / "bc5d_224.bin", known_table());
  Bc5dTableManager manager(dir.path);
  for (double caliber : {0.308, 0.224}) {
    auto on_grid = manager.lookup("G1", caliber, 150, 0.5, 2800, 2000);
    ASSERT_TRUE(on_grid.ok());
    auto r1 = manager.lookup("G1", caliber, kNaN, 0.5, 2800, 2000);
    auto r2 = manager.lookup("G7", caliber, 150, 0.5, 2800, kNaN);
    ASSERT_TRUE(r1.ok() && r2.ok());
    EXPECT_EQ(r1.value(), 0.5);
    EXPECT_EQ(r2.value(), 0.5);
  }
}

TEST(Bc5dTable, DimensionsText) {
  Bc5dTable t;
  t.weights.resize(8);
  t.bcs.resize(12);
  t.muzzle_velocities.resize(10);
  t.current_velocities.resize(40);
  t.num_drag_types = 2;
  EXPECT_EQ(t.dimensions_str(),
            "8x12x10x40x2 (weight x bc x muzzle_vel x current_vel x drag_types)");
}

TEST(Bc5dTable, RejectsBrokenFiles) {
  // These are the length and CRC of the unmodified table. Cases use them to cut the data just
  // short, or to restore a valid checksum after changing a value.
  const std::size_t full = test_support::bc5d_bytes(known_table()).size();
  const std::uint32_t good_crc = test_support::bc5d_checksum(known_table());

  struct Case {
    const char* name;
    std::function<void(Bc5dFile&)> change;
    K kind;
  };
  // `length` cuts the serialized bytes. Reads that run out of bytes give Io, while a wrong magic,
  // a wrong version, bad counts and a CRC mismatch each have their own kind.
  const Case cases[] = {
      {"empty file", [](Bc5dFile& f) { f.length = 0; }, K::Io},
      {"shorter than the magic", [](Bc5dFile& f) { f.length = 3; }, K::Io},
      {"wrong magic", [](Bc5dFile& f) { f.magic = "ABCD"; }, K::InvalidMagic},
      {"other format's magic", [](Bc5dFile& f) { f.magic = "BCCR"; }, K::InvalidMagic},
      {"version 1", [](Bc5dFile& f) { f.version = 1; }, K::UnsupportedVersion},
      {"header cut short", [](Bc5dFile& f) { f.length = 60; }, K::Io},
      {"zero weight count, file ends after the header",
       [](Bc5dFile& f) { f.n_weight = 0; f.length = 80; }, K::InvalidDimensions},
      {"zero drag count", [](Bc5dFile& f) { f.n_drag = 0; }, K::InvalidDimensions},
      {"zero current-velocity count", [](Bc5dFile& f) { f.n_current = 0; },
       K::InvalidDimensions},
      {"axes cut short", [](Bc5dFile& f) { f.length = 80 + 4 * 3; }, K::Io},
      {"data cut short", [full](Bc5dFile& f) { f.length = full - 2; }, K::Io},
      {"axis count above the array limit", [](Bc5dFile& f) { f.n_bc = 64'000'001; }, K::Io},
      {"checksum differs", [good_crc](Bc5dFile& f) { f.checksum = good_crc + 1; },
       K::ChecksumMismatch},
      {"checksum 0 is not special", [](Bc5dFile& f) { f.checksum = 0; }, K::ChecksumMismatch},
      {"axis value changed under the checksum",
       [good_crc](Bc5dFile& f) { f.checksum = good_crc; f.muzzle_velocities[1] = 3100.0f; },
       K::ChecksumMismatch},
      {"data value changed under the checksum",
       [good_crc](Bc5dFile& f) { f.checksum = good_crc; f.data.back() = 1.0f; },
       K::ChecksumMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bc5dFile f = known_table();
    c.change(f);
    TempDir dir;
    Bc5dTableManager manager(dir.path);
    auto got = get_308(dir, manager, test_support::bc5d_bytes(f));
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().kind, c.kind);
    // A failed load adds nothing to the cache.
    EXPECT_TRUE(manager.tables.empty());
  }

  // The details each kind carries.
  {
    TempDir dir;
    Bc5dTableManager manager(dir.path);
    Bc5dFile f = known_table();
    f.version = 1;
    EXPECT_EQ(get_308(dir, manager, test_support::bc5d_bytes(f)).error().version, 1u);
  }
  {
    TempDir dir;
    Bc5dTableManager manager(dir.path);
    Bc5dFile f = known_table();
    f.checksum = 0;
    auto got = get_308(dir, manager, test_support::bc5d_bytes(f));
    // `expected` is the checksum stored in the file, and `actual` is the one computed over the
    // arrays.
    EXPECT_EQ(got.error().expected, 0u);
    EXPECT_EQ(got.error().actual, good_crc);
  }
  {
    TempDir dir;
    Bc5dTableManager manager(dir.path);
    Bc5dFile f = known_table();
    f.n_bc = 64'000'001;
    auto got = get_308(dir, manager, test_support::bc5d_bytes(f));
    // Array reads that are too long surface as an Io error that wraps the reader's own IoError.
    EXPECT_EQ(got.error().io.kind, correction_table_io::IoError::Kind::InvalidData);
    EXPECT_EQ(got.error().io.message, "f32 array length too large");
  }
}

// 13 × 401 = 5213, and 5213 × 12277 = 64,000,001, one over the limit.
TEST(Bc5dTable, SizeLimitIsCheckedOnTheProductAfterTheAxes) {
  // 13 x 401 x 12277 = 64,000,001 values, each axis within the array limit.
  Bc5dFile f;
  f.weights.assign(13, 150.0f);
  f.bcs.assign(401, 0.5f);
  f.muzzle_velocities.assign(12277, 2800.0f);
  f.current_velocities = {2000.0f};
  f.num_drag_types = 1;
  {
    TempDir dir;
    Bc5dTableManager manager(dir.path);
    auto got = get_308(dir, manager, test_support::bc5d_bytes(f));
    ASSERT_FALSE(got.ok());
    // No data is serialized here, so InvalidDimensions comes from the product check and not from a
    // short read.
    EXPECT_EQ(got.error().kind, K::InvalidDimensions);
  }
  {
    // The cut falls 50 values into the muzzle axis. Io is returned instead of InvalidDimensions,
    // so all axes are read before the product is checked.
    f.length = 80 + 4 * (13 + 401 + 50);
    TempDir dir;
    Bc5dTableManager manager(dir.path);
    auto got = get_308(dir, manager, test_support::bc5d_bytes(f));
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().kind, K::Io);
  }
}

TEST(Bc5dTable, IgnoredHeaderFieldsAndNameText) {
  // Neither the name field nor the ignored words are covered by the checksum.
  const struct {
    std::string name;
    std::string expected;
  } names[] = {
      {std::string("alpha") + std::string(11, '\0'), "alpha"},
      {std::string(16, '\0'), ""},
      {"0123456789abcdef", "0123456789abcdef"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},  // only trailing NULs go
      {"\xFF" "ab", "\xEF\xBF\xBD" "ab"},
      {"x\xE2\x82" "y", "x\xEF\xBF\xBD" "y"},  // a cut sequence is one replacement
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
  };
  for (const auto& n : names) {
    Bc5dFile f = known_table();
    f.name = n.name;
    // Setting arbitrary values in the words the loader skips must not stop the load.
    f.ignored_a = 0xFFFFFFFF;
    f.ignored_b = 12345;
    f.ignored_wide = 0x0123456789ABCDEFull;
    TempDir dir;
    Bc5dTableManager manager(dir.path);
    auto got = get_308(dir, manager, test_support::bc5d_bytes(f));
    ASSERT_TRUE(got.ok()) << static_cast<int>(got.error().kind);
    EXPECT_EQ(got.value()->api_version, n.expected);
  }
}

TEST(Bc5dTableManager, CaliberKeyAndFileNames) {
  const struct {
    double caliber;
    std::int32_t key;
  } keys[] = {
      {0.308, 308},      {0.0625, 63},     {0.3085, 309},  // 308.5 exactly: away from zero
      {0.30849999999999994, 308},          {-0.0625, -63}, {0.0, 0},
      {kNaN, 0},         {1e12, 2147483647}, {-1e12, -2147483647 - 1},
      {INFINITY, 2147483647},
  };
  for (const auto& k : keys) {
    EXPECT_EQ(bc_table_5d::caliber_key(k.caliber), k.key) << k.caliber;
  }

  using Names = std::array<std::string, 3>;
  // The three names are the plain key, the key padded to at least three digits, and the key with
  // one "0" in front. For 308 the first two are the same.
  EXPECT_EQ(bc_table_5d::table_file_names(308),
            (Names{"bc5d_308.bin", "bc5d_308.bin", "bc5d_0308.bin"}));
  EXPECT_EQ(bc_table_5d::table_file_names(50),
            (Names{"bc5d_50.bin", "bc5d_050.bin", "bc5d_050.bin"}));
  EXPECT_EQ(bc_table_5d::table_file_names(7),
            (Names{"bc5d_7.bin", "bc5d_007.bin", "bc5d_07.bin"}));
  EXPECT_EQ(bc_table_5d::table_file_names(1000),
            (Names{"bc5d_1000.bin", "bc5d_1000.bin", "bc5d_01000.bin"}));
  EXPECT_EQ(bc_table_5d::table_file_names(-5),
            (Names{"bc5d_-5.bin", "bc5d_-005.bin", "bc5d_0-5.bin"}));
}

TEST(Bc5dTableManager, FileNameOrder) {
  Bc5dFile plain = known_table();
  plain.name = "plain";
  Bc5dFile zero = known_table();
  zero.name = "zero";

  {  // Only the zero-prefixed name exists.
    TempDir dir;
    write(dir.path / "bc5d_0308.bin", zero);
    Bc5dTableManager manager(dir.path);
    auto got = manager.get_table(0.308);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value()->api_version, "zero");
  }
  {  // Both exist: the plain name wins.
    TempDir dir;
    write(dir.path / "bc5d_308.bin", plain);
    write(dir.path / "bc5d_0308.bin", zero);
    Bc5dTableManager manager(dir.path);
    auto got = manager.get_table(0.308);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value()->api_version, "plain");
  }
  {  // A two-digit key finds the zero-padded name.
    TempDir dir;
    write(dir.path / "bc5d_050.bin", zero);
    Bc5dTableManager manager(dir.path);
    auto got = manager.get_table(0.05);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value()->api_version, "zero");
  }
  {  // A dangling link is no entry; the next name is tried.
    TempDir dir;
    // The dangling link counts as no entry, so the lookup moves on to the next name.
    std::filesystem::create_symlink(dir.path / "nowhere.bin", dir.path / "bc5d_308.bin");
    write(dir.path / "bc5d_0308.bin", zero);
    Bc5dTableManager manager(dir.path);
    auto got = manager.get_table(0.308);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value()->api_version, "zero");
  }
  {  // The first existing entry is the one read, even when it is unreadable.
    TempDir dir;
    // A directory at the first name exists, so it is chosen. Reading it fails with Io, and the
    // later name is not tried.
    std::filesystem::create_directory(dir.path / "bc5d_308.bin");
    write(dir.path / "bc5d_0308.bin", zero);
    Bc5dTableManager manager(dir.path);
    auto got = manager.get_table(0.308);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().kind, K::Io);
  }
  {  // Nothing there: NotFound carries the caliber as asked.
    TempDir dir;
    // Key 309 belongs to a different caliber, so key 308 finds nothing.
    write(dir.path / "bc5d_309.bin", plain);
    Bc5dTableManager manager(dir.path);
    auto got = manager.get_table(0.308);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().kind, K::NotFound);
    // The error carries the caliber as passed in, not the rounded key.
    EXPECT_EQ(got.error().caliber, 0.308);
    auto looked = manager.lookup("G1", 0.308, 150, 0.5, 2800, 2000);
    ASSERT_FALSE(looked.ok());
    EXPECT_EQ(looked.error().kind, K::NotFound);
  }
  {  // A missing folder is simply nothing found.
    // A missing folder gives NotFound, not Io.
    Bc5dTableManager manager("/nonexistent/marvane/tables");
    auto got = manager.get_table(0.308);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().kind, K::NotFound);
  }
}

TEST(Bc5dTableManager, CachesTablesAndRetriesFailures) {
  TempDir dir;
  Bc5dTableManager manager(dir.path);
  EXPECT_TRUE(manager.tables.empty());

  // A broken file is not cached: once fixed, the next call reads it.
  Bc5dFile broken = known_table();
  // A wrong checksum is enough to make the file fail to load.
  broken.checksum = 1;
  write(dir.path / "bc5d_308.bin", broken);
  EXPECT_EQ(manager.get_table(0.308).error().kind, K::ChecksumMismatch);
  EXPECT_EQ(manager.lookup("G1", 0.308, 150, 0.5, 2800, 2000).error().kind,
            K::ChecksumMismatch);
  // Neither failed call added an entry, so the repaired file below is read on the next request.
  EXPECT_TRUE(manager.tables.empty());

  write(dir.path / "bc5d_308.bin", known_table());
  auto first = manager.get_table(0.308);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(manager.tables.size(), 1u);

  // Calibers within half a thousandth share the key and the cached table;
  // the file is not read again, even after it is gone.
  std::filesystem::remove(dir.path / "bc5d_308.bin");
  // 0.3076 → 307.6 and 0.3084 → 308.4 both round to key 308. The same pointer coming back shows
  // they share the cached object.
  for (double caliber : {0.3076, 0.308, 0.3084}) {
    auto again = manager.get_table(caliber);
    ASSERT_TRUE(again.ok()) << caliber;
    EXPECT_EQ(again.value(), first.value());
  }
  auto factor = manager.lookup("G7", 0.308, 150, 0.4, 2600, 1000);
  ASSERT_TRUE(factor.ok());
  EXPECT_NEAR(factor.value(), known_value(1, 0, 0, 0, 0), 1e-6);
  EXPECT_EQ(manager.tables.size(), 1u);

  // A cached table is never replaced by a changed file.
  write(dir.path / "bc5d_308.bin", constant_table(1.4f));
  // The cached table still has the old name "alpha" and the old values after the file is
  // rewritten.
  EXPECT_EQ(manager.get_table(0.308).value()->api_version, "alpha");
  EXPECT_NEAR(manager.lookup("G1", 0.308, 150, 0.4, 2600, 1000).value(),
              known_value(0, 0, 0, 0, 0), 1e-6);

  // Other calibers are read on their own.
  write(dir.path / "bc5d_309.bin", constant_table(1.4f));
  // 0.3085 → 308.5 rounds away from zero to key 309, which reads bc5d_309.bin and adds a second
  // cache entry.
  auto other = manager.lookup("G1", 0.3085, 150, 0.4, 2600, 1000);
  ASSERT_TRUE(other.ok());
  EXPECT_NEAR(other.value(), 1.4, 1e-6);
  EXPECT_EQ(manager.tables.size(), 2u);
}

}  // namespace
}  // namespace marvane

/*
 * Tests loading and lookup of the five-axis BC correction table. Each file is either laid out byte
 * by byte or produced by the test writer from a BccrFile description. load_bytes writes it into a
 * temporary folder and BcCorrectionTable::load reads it back. Lookups are compared with
 * known_value, a linear function of the axis indices, so multilinear interpolation can be checked
 * to float rounding. Other cases damage one header or data field at a time and check the error
 * kind and its text. The last two tests call the shared axis search, CRC and size-limit helpers
 * directly.
 */
#include "engine/bc_table.hpp"
#include "engine/correction_table_io.hpp"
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

namespace io = correction_table_io;
using test_support::BccrFile;
using test_support::TempDir;

// Marks expected axis-search weights that must come back as NaN, which EXPECT_EQ could never
// match.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 3 BCs x 2 weights x 2 lengths x 3 velocities x 2 drag types, with a value
// that is linear in every axis index, so that multilinear interpolation is
// exact (up to float rounding) between grid points.
BccrFile known_table() {
  // Axes of 3, 2, 2 and 3 values with 2 drag types give 3·2·2·3·2 = 72 data values.
  BccrFile f;
  f.bcs = {0.2f, 0.4f, 0.6f};
  f.weights = {100.0f, 200.0f};
  f.lengths = {1.0f, 1.5f};
  f.velocities = {1000.0f, 2000.0f, 3000.0f};
  f.num_drag_types = 2;
  // fill_bccr passes the drag, BC, weight, length and velocity indices in that order and stores
  // one value per combination. Each coefficient is a fifth of the one before it, so every axis
  // adds a distinct amount.
  test_support::fill_bccr(f, [](std::size_t d, std::size_t b, std::size_t w, std::size_t l,
                                std::size_t v) {
    return static_cast<float>(1.0 + 0.5 * d + 0.1 * b + 0.02 * w + 0.004 * l + 0.0008 * v);
  });
  return f;
}

// Takes fractional indices. A query halfway between the first two BCs is b = 0.5, and because the
// stored values are linear in each index, the interpolated answer is this formula at that
// position.
double known_value(double d, double b, double w, double l, double v) {
  return 1.0 + 0.5 * d + 0.1 * b + 0.02 * w + 0.004 * l + 0.0008 * v;
}

// Owns the temporary folder, so the written file is deleted together with the fixture.
struct Fixture {
  TempDir dir;
  std::filesystem::path path;

  explicit Fixture(const std::string& bytes) : path(dir.path / "table.bccr") {
    EXPECT_TRUE(test_support::write_bytes(path, bytes));
  }
};

// fx is destroyed on return and its folder goes with it, so every later check sees only what load
// copied into memory.
Result<BcCorrectionTable, BcTableError> load_bytes(const std::string& bytes) {
  Fixture fx(bytes);
  return BcCorrectionTable::load(fx.path);
}

using test_bytes::put_f32;
using test_bytes::put_u32;

TEST(BcCorrectionTable, ReadsHandWrittenLittleEndianFile) {
  // Laid out byte by byte, independent of the test writer: 2 BCs, 1 of
  // everything else, checksum 0 (off).
  std::string bytes = "BCCR";
  put_u32(bytes, 1);           // version
  put_u32(bytes, 0xDEADBEEF);  // ignored
  // 2 BCs first, then a count of 1 for each remaining axis and for the drag types; this matches
  // the dimensions string 2x1x1x1x1.
  for (std::uint32_t n : {2u, 1u, 1u, 1u, 1u}) put_u32(bytes, n);
  bytes.append(8, '\x7F');  // ignored 64-bit word
  put_u32(bytes, 0);        // checksum
  bytes.append(16, '\x55');  // reserved
  // 4 magic + 4 version + 4 ignored + 5·4 counts + 8 ignored + 4 checksum + 16 reserved = 60, the
  // offset where the axis arrays begin. Later tests cut files at 60 + 4·n for this reason.
  ASSERT_EQ(bytes.size(), 60u);
  // Seven floats: the 2 BC values, one value each for weight, length and velocity, then 2 data
  // values (2 BCs × 1 drag type).
  for (float v : {0.25f, 0.75f, 150.0f, 1.2f, 2000.0f, 0.9f, 1.1f}) put_f32(bytes, v);
  bytes += "trailing bytes are never read";

  auto loaded = load_bytes(bytes);
  ASSERT_TRUE(loaded.ok()) << loaded.error().display();
  const BcCorrectionTable& t = loaded.value();
  EXPECT_EQ(t.version, 1u);
  EXPECT_EQ(t.num_drag_types, 1u);
  EXPECT_EQ(t.bcs, (std::vector<float>{0.25f, 0.75f}));
  EXPECT_EQ(t.weights, (std::vector<float>{150.0f}));
  EXPECT_EQ(t.lengths, (std::vector<float>{1.2f}));
  EXPECT_EQ(t.velocities, (std::vector<float>{2000.0f}));
  EXPECT_EQ(t.data, (std::vector<float>{0.9f, 1.1f}));
  EXPECT_EQ(t.dimensions_str(), "2x1x1x1x1");
  // BC 0.5 is halfway between 0.25 and 0.75 and every other axis has a single value, so the answer
  // is the mean of 0.9 and 1.1, which is 1.0.
  EXPECT_NEAR(t.lookup("G1", 0.5, 150, 1.2, 2000), 1.0, 1e-7);
}

TEST(BcCorrectionTable, KnownAnswerAtCornersAndMidpoints) {
  auto loaded = load_bytes(test_support::bccr_bytes(known_table()));
  ASSERT_TRUE(loaded.ok()) << loaded.error().display();
  const BcCorrectionTable& t = loaded.value();
  EXPECT_EQ(t.version, 1u);
  // Dimensions are listed as BCs, weights, lengths, velocities, then drag types.
  EXPECT_EQ(t.dimensions_str(), "3x2x2x3x2");

  // Every grid point returns its stored value exactly.
  for (std::size_t d = 0; d < 2; ++d)
    for (std::size_t b = 0; b < 3; ++b)
      for (std::size_t w = 0; w < 2; ++w)
        for (std::size_t l = 0; l < 2; ++l)
          for (std::size_t v = 0; v < 3; ++v) {
            // Drag type is outermost and velocity innermost. For example d=1, b=2, w=0, l=1, v=2
            // gives (((1·3+2)·2+0)·2+1)·3+2 = 65.
            const std::size_t idx = (((d * 3 + b) * 2 + w) * 2 + l) * 3 + v;
            // At a grid point each interpolation weight is 0 or 1, so the stored float must come
            // back bit for bit; any name other than G1 reads the second drag part.
            EXPECT_EQ(t.lookup(d == 0 ? "G1" : "G7", t.bcs[b], t.weights[w], t.lengths[l],
                               t.velocities[v]),
                      static_cast<double>(t.data[idx]))
                << d << b << w << l << v;
          }

  // Midpoints on every axis at once, and an off-centre point.
  EXPECT_NEAR(t.lookup("G1", 0.3, 150, 1.25, 1500), known_value(0, 0.5, 0.5, 0.5, 0.5), 1e-6);
  // 0.5 lies halfway between BCs 0.4 and 0.6 (index 1.5), and 2500 lies halfway between 2000 and
  // 3000 (index 1.5).
  EXPECT_NEAR(t.lookup("G7", 0.5, 150, 1.25, 2500), known_value(1, 1.5, 0.5, 0.5, 1.5), 1e-6);
  // Fractional indices: (0.25−0.2)/0.2 = 0.25, (175−100)/100 = 0.75, (1.1−1.0)/0.5 = 0.2, and 1 +
  // (2750−2000)/1000 = 1.75.
  EXPECT_NEAR(t.lookup("G1", 0.25, 175, 1.1, 2750), known_value(0, 0.25, 0.75, 0.2, 1.75), 1e-6);

  // Beyond the axes the end values hold; no extrapolation.
  EXPECT_NEAR(t.lookup("G1", 0.01, 50, 0.5, 100), known_value(0, 0, 0, 0, 0), 1e-6);
  // Every query lies above its axis, so each one clamps to the last index: 2, 1, 1 and 2.
  EXPECT_NEAR(t.lookup("G7", 5.0, 900, 9.0, 9000), known_value(1, 2, 1, 1, 2), 1e-6);
  // Infinite queries clamp as well. −∞ on the BC axis gives index 0, and +∞ on the weight axis
  // gives the last weight.
  EXPECT_NEAR(t.lookup("G1", -INFINITY, INFINITY, 1.25, 1500),
              known_value(0, 0, 1, 0.5, 0.5), 1e-6);
}

TEST(BcCorrectionTable, ArraysLongerThanTheReadBufferSurviveRefills) {
  // 5003 velocities and 2 x 5003 data values cross many 8 KiB buffer
  // boundaries at offsets that split values.
  BccrFile f;
  f.bcs = {0.5f};
  f.weights = {150.0f};
  f.lengths = {1.2f};
  f.num_drag_types = 2;
  for (int i = 0; i < 5003; ++i) f.velocities.push_back(500.0f + static_cast<float>(i));
  test_support::fill_bccr(f, [](std::size_t d, auto, auto, auto, std::size_t v) {
    // Values step by 1/8192 per velocity index, so data shifted by even one slot across a buffer
    // refill would fail the comparison.
    return static_cast<float>(d) + static_cast<float>(v) / 8192.0f;
  });
  auto loaded = load_bytes(test_support::bccr_bytes(f));
  ASSERT_TRUE(loaded.ok()) << loaded.error().display();
  EXPECT_EQ(loaded.value().velocities, f.velocities);
  EXPECT_EQ(loaded.value().data, f.data);
  // The axis starts at 500 with step 1, so 4000.5 is velocity index 3500.5; G7 reads drag part 1,
  // giving 1 + 3500.5/8192.
  EXPECT_NEAR(loaded.value().lookup("G7", 0.5, 150, 1.2, 4000.5), 1.0 + 3500.5 / 8192.0, 1e-6);
}

TEST(BcCorrectionTable, DragModelSelectsIndex) {
  auto two = load_bytes(test_support::bccr_bytes(known_table()));
  ASSERT_TRUE(two.ok());
  const double g1 = known_value(0, 0, 0, 0, 0);
  const double other = known_value(1, 0, 0, 0, 0);
  const struct {
    const char* model;
    double expected;
  } cases[] = {{"G1", g1}, {"g1", g1}, {"G7", other}, {"g7", other},
               {"G1 ", other}, {"G", other}, {"", other}, {"xyz", other}};
  // Only "G1" and "g1" pick part 0. A trailing space, a bare "G", an empty name or unknown text
  // all read the second part.
  for (const auto& c : cases) {
    EXPECT_NEAR(two.value().lookup(c.model, 0.2, 100, 1.0, 1000), c.expected, 1e-6) << c.model;
  }
  // By drag-model code: G1 reads the first part, G7 the second.
  EXPECT_NEAR(two.value().lookup(DragModel::G1, 0.2, 100, 1.0, 1000), g1, 1e-6);
  EXPECT_NEAR(two.value().lookup(DragModel::G7, 0.2, 100, 1.0, 1000), other, 1e-6);

  // With one drag type every model reads index 0.
  BccrFile f = known_table();
  f.num_drag_types = 1;
  test_support::fill_bccr(f, [](auto, auto, auto, auto, auto) { return 0.75f; });
  auto one = load_bytes(test_support::bccr_bytes(f));
  ASSERT_TRUE(one.ok());
  // With one drag part every model name reads index 0, so the constant 0.75 comes back exactly.
  EXPECT_EQ(one.value().lookup("G7", 0.3, 150, 1.2, 1500), 0.75);
  EXPECT_EQ(one.value().lookup("G1", 0.3, 150, 1.2, 1500), 0.75);
}

TEST(BcCorrectionTable, SingleValueAxesAndNanQueriesStayInsideTheTable) {
  BccrFile f;
  f.bcs = {0.5f};
  f.weights = {150.0f};
  f.lengths = {1.2f};
  f.velocities = {2500.0f};
  // One value per axis, so the whole table is this single data value.
  f.data = {1.125f};
  auto loaded = load_bytes(test_support::bccr_bytes(f));
  ASSERT_TRUE(loaded.ok()) << loaded.error().display();
  const BcCorrectionTable& t = loaded.value();
  EXPECT_EQ(t.dimensions_str(), "1x1x1x1x1");
  // On a one-value axis the search gives index 0 with weight 0 or 1 (see AxisSearch). Every finite
  // query, however large or negative, therefore returns the lone value exactly.
  for (double q : {0.0, 0.5, 3.0, -1e30, 1e30}) {
    EXPECT_EQ(t.lookup("G1", q, q * 300, q, q * 5000), 1.125) << q;
  }
  // A query that is not a number has no place on an axis: the answer is NaN,
  // never a read outside the data (the sanitizer build checks the reads).
  EXPECT_TRUE(std::isnan(t.lookup("G1", kNaN, 150, 1.2, 2500)));
  EXPECT_TRUE(std::isnan(t.lookup("G7", 0.5, 150, 1.2, kNaN)));

  auto known = load_bytes(test_support::bccr_bytes(known_table()));
  ASSERT_TRUE(known.ok());
  // A NaN weight on any one axis enters the blend, so a multi-value table also answers NaN.
  EXPECT_TRUE(std::isnan(known.value().lookup("G1", 0.3, kNaN, 1.2, 1500)));
}

TEST(BcCorrectionTable, MalformedInMemoryTableGivesNanInsteadOfReadingOutside) {
  // A default table has empty axes and no data; lookup answers NaN and indexes nothing.
  BcCorrectionTable empty;
  EXPECT_TRUE(std::isnan(empty.lookup("G1", 0.5, 150, 1.2, 2500)));
  EXPECT_EQ(empty.dimensions_str(), "0x0x0x0x0");

  BcCorrectionTable short_data;
  short_data.bcs = {0.2f, 0.4f};
  short_data.weights = {100.0f};
  short_data.lengths = {1.0f};
  short_data.velocities = {2000.0f};
  short_data.num_drag_types = 2;
  short_data.data = {1.0f, 1.0f};  // needs 4
  // 2 BCs × 1 × 1 × 1 × 2 drag types needs 4 values but only 2 are present. The result is NaN,
  // with no read past the data.
  EXPECT_TRUE(std::isnan(short_data.lookup("G7", 0.3, 100, 1.0, 2000)));
}

TEST(BcCorrectionTable, DimensionsText) {
  BcCorrectionTable t;
  t.bcs.resize(10);
  t.weights.resize(8);
  t.lengths.resize(6);
  t.velocities.resize(40);
  t.num_drag_types = 2;
  EXPECT_EQ(t.dimensions_str(), "10x8x6x40x2");
}

TEST(BcCorrectionTable, RejectsBrokenFiles) {
  // These are the size of an intact file and the checksum of its data. The cases below cut files
  // relative to full or store a checksum derived from good_crc.
  const std::size_t full = test_support::bccr_bytes(known_table()).size();
  const std::uint32_t good_crc = test_support::bccr_checksum(known_table());

  struct Case {
    const char* name;
    std::function<void(BccrFile&)> change;
    BcTableError::Kind kind;
    std::string text;  // exact text, or the prefix "IO error: " for I/O errors
  };
  using K = BcTableError::Kind;
  const std::string io = "IO error: ";
  // Each case changes one field of a valid BccrFile, and length truncates the written bytes. A cut
  // at 41 leaves the header incomplete. A cut at exactly 60 with a zero velocity count reports
  // InvalidDimensions, so counts are checked before any axis is read. A single count above
  // 64,000,000 fails as I/O while its array is read, unlike the product limit tested next.
  const Case cases[] = {
      {"empty file", [](BccrFile& f) { f.length = 0; }, K::Io, io},
      {"shorter than the magic", [](BccrFile& f) { f.length = 2; }, K::Io, io},
      {"wrong magic", [](BccrFile& f) { f.magic = "XXXX"; }, K::InvalidMagic,
       "Invalid file magic (expected 'BCCR')"},
      {"other format's magic", [](BccrFile& f) { f.magic = "BC5D"; }, K::InvalidMagic,
       "Invalid file magic (expected 'BCCR')"},
      {"version 2", [](BccrFile& f) { f.version = 2; }, K::UnsupportedVersion,
       "Unsupported table version: 2"},
      {"version 0", [](BccrFile& f) { f.version = 0; }, K::UnsupportedVersion,
       "Unsupported table version: 0"},
      {"header cut short", [](BccrFile& f) { f.length = 41; }, K::Io, io},
      {"zero velocity count, file ends after the header",
       [](BccrFile& f) { f.n_velocity = 0; f.length = 60; }, K::InvalidDimensions,
       "Invalid table dimensions"},
      {"zero drag count", [](BccrFile& f) { f.n_drag = 0; }, K::InvalidDimensions,
       "Invalid table dimensions"},
      {"zero bc count", [](BccrFile& f) { f.n_bc = 0; }, K::InvalidDimensions,
       "Invalid table dimensions"},
      {"axes cut short", [](BccrFile& f) { f.length = 60 + 4 * 5; }, K::Io, io},
      {"data cut short", [full](BccrFile& f) { f.length = full - 1; }, K::Io, io},
      {"axis count above the array limit",
       [](BccrFile& f) { f.n_weight = 64'000'001; }, K::Io,
       "IO error: f32 array length too large"},
      {"checksum differs", [good_crc](BccrFile& f) { f.checksum = good_crc ^ 1u; },
       K::ChecksumMismatch, "Data checksum mismatch"},
      {"data value changed under the checksum",
       [good_crc](BccrFile& f) { f.checksum = good_crc; f.data[7] += 0.5f; },
       K::ChecksumMismatch, "Data checksum mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BccrFile f = known_table();
    // change edits a fresh copy of the known table, so the cases never affect each other.
    c.change(f);
    auto loaded = load_bytes(test_support::bccr_bytes(f));
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().kind, c.kind);
    // The system's message text varies, so for I/O errors only the prefix and the presence of some
    // text after it are checked.
    if (c.text == io) {
      EXPECT_EQ(loaded.error().display().rfind(io, 0), 0u) << loaded.error().display();
      EXPECT_GT(loaded.error().display().size(), io.size());
    } else {
      EXPECT_EQ(loaded.error().display(), c.text);
    }
  }

  TempDir dir;
  // A missing file is an I/O error that carries the system's text for a nonexistent path.
  auto missing = BcCorrectionTable::load(dir.path / "absent.bccr");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().display(), "IO error: No such file or directory");
}

TEST(BcCorrectionTable, SizeLimitIsCheckedOnTheProductAfterTheAxes) {
  // 13 x 401 x 12277 = 64,000,001 values: each axis is readable, the data
  // section is not. The axes are read first, so a cut inside them is I/O.
  BccrFile f;
  // 13 × 401 × 12277 = 64,000,001 with one velocity and one drag type. Each count is under the
  // per-array limit, but their product is one over.
  f.bcs.assign(13, 0.5f);
  f.weights.assign(401, 150.0f);
  f.lengths.assign(12277, 1.2f);
  f.velocities = {2000.0f};
  // A stored checksum of 0 turns verification off, so only the sizes decide the outcome.
  f.checksum = 0;
  auto too_big = load_bytes(test_support::bccr_bytes(f));
  ASSERT_FALSE(too_big.ok());
  EXPECT_EQ(too_big.error().display(), "Invalid table dimensions");

  // This cuts 100 values into the lengths axis, after 60 header bytes and 13 + 401 BC and weight
  // floats. The axes are read before the product is checked, so the error is Io, not
  // InvalidDimensions.
  f.length = 60 + 4 * (13 + 401 + 100);
  auto cut = load_bytes(test_support::bccr_bytes(f));
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().kind, BcTableError::Kind::Io);

  // Exactly 64,000,000 values is within the limit: the reader goes on to the
  // (missing) data section.
  BccrFile at_limit;
  // 8000 × 8000 × 1 × 1 = 64,000,000 passes the product check. The data section then cannot be
  // read, which is an Io failure.
  at_limit.bcs.assign(8000, 0.5f);
  at_limit.weights.assign(8000, 150.0f);
  at_limit.lengths = {1.2f};
  at_limit.velocities = {2000.0f};
  at_limit.checksum = 0;
  auto no_data = load_bytes(test_support::bccr_bytes(at_limit));
  ASSERT_FALSE(no_data.ok());
  EXPECT_EQ(no_data.error().kind, BcTableError::Kind::Io);
}

TEST(BcCorrectionTable, ChecksumCoversDataOnly) {
  // A stored checksum of 0 accepts any data.
  BccrFile f = known_table();
  // With the check off, an altered data value loads exactly as written.
  f.checksum = 0;
  f.data[3] = 42.0f;
  auto unchecked = load_bytes(test_support::bccr_bytes(f));
  ASSERT_TRUE(unchecked.ok()) << unchecked.error().display();
  EXPECT_EQ(unchecked.value().data[3], 42.0f);

  // Changing an axis value leaves a correct data checksum correct.
  f = known_table();
  std::string bytes = test_support::bccr_bytes(f);
  // Offset 60 is the first BC value and +4 reaches the second. Flipping the low bit of its first,
  // least significant byte changes the float only slightly.
  bytes[60 + 4 * 1] ^= 0x01;  // second BC axis value
  auto axis_changed = load_bytes(bytes);
  ASSERT_TRUE(axis_changed.ok()) << axis_changed.error().display();
  // The file still loads with the changed axis value, so the checksum covers only the data array.
  EXPECT_NE(axis_changed.value().bcs[1], 0.4f);
}

// The shared axis search, on which both table formats rely.
TEST(CorrectionTableIo, AxisSearch) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<float> axis;
    float x;
    std::size_t index;
    double weight;  // NaN: expect NaN
  };
  // Each row states that x lies between axis[index] and axis[index+1] at fraction weight.
  // Out-of-range x clamps to weight 0 on the first interval or weight 1 on the last. An inner grid
  // value belongs to the lower interval with weight 1. A one-value axis gives weight 0 at or below
  // its value and 1 above it. The zero-width interval 1..1 is skipped, and a NaN in the axis or
  // query never moves the index past the end.
  const Case cases[] = {
      {{}, 5.0f, 0, 0.0},
      {{1, 2, 3}, 0.5f, 0, 0.0},
      {{1, 2, 3}, 1.0f, 0, 0.0},
      {{1, 2, 3}, 1.5f, 0, 0.5},
      {{1, 2, 3}, 2.0f, 0, 1.0},  // an inner grid value: upper end of the lower interval
      {{1, 2, 3}, 2.5f, 1, 0.5},
      {{1, 2, 3}, 3.0f, 1, 1.0},
      {{1, 2, 3}, 7.0f, 1, 1.0},
      {{1, 2, 3}, inf, 1, 1.0},
      {{1, 2, 3}, -inf, 0, 0.0},
      {{1, 2, 3}, nan, 0, kNaN},
      {{5}, 4.0f, 0, 0.0},
      {{5}, 5.0f, 0, 0.0},
      {{5}, 6.0f, 0, 1.0},
      {{5}, nan, 0, kNaN},
      {{nan}, 1.0f, 0, 0.0},
      {{1, nan, 3}, 2.0f, 0, 0.0},
      {{1, 1, 2}, 1.5f, 1, 0.5},
      {{0, 4}, 1.0f, 0, 0.25},
  };
  for (const Case& c : cases) {
    const io::AxisPosition p = BcCorrectionTable::interp_idx(c.axis, c.x);
    SCOPED_TRACE(testing::Message() << "axis of " << c.axis.size() << ", x=" << c.x);
    EXPECT_EQ(p.index, c.index);
    if (std::isnan(c.weight)) {
      EXPECT_TRUE(std::isnan(p.weight));
    } else {
      EXPECT_EQ(p.weight, c.weight);
    }
    if (!c.axis.empty()) {
      // Whatever the input, a non-empty axis never yields an index past its end, and this is what
      // keeps lookup inside the data.
      EXPECT_LT(p.index, c.axis.size());
    }
  }
  // The weight is computed in single precision.
  const std::vector<float> axis = {0.2f, 0.4f};
  const float x = 0.3f;
  // The expected value is computed in float and then widened, so a search computing in double
  // would differ in the last bits and fail EXPECT_EQ.
  EXPECT_EQ(BcCorrectionTable::interp_idx(axis, x).weight,
            static_cast<double>((x - 0.2f) / (0.4f - 0.2f)));
}

TEST(CorrectionTableIo, Crc32AndSizeProduct) {
  const std::string check = "123456789";
  // 0xCBF43926 is the standard CRC-32 check value for "123456789", so crc32_update started from 0
  // computes plain CRC-32.
  EXPECT_EQ(io::crc32_update(0, {reinterpret_cast<const unsigned char*>(check.data()),
                                 check.size()}),
            0xCBF43926u);
  // An empty span leaves the running value unchanged.
  EXPECT_EQ(io::crc32_update(0, {}), 0u);

  // The counts are multiplied, and the result is nullopt once the product passes 64,000,000;
  // exactly 64,000,000 is allowed.
  EXPECT_EQ(io::checked_table_size({8000, 8000, 1, 1, 1}), 64'000'000u);
  EXPECT_EQ(io::checked_table_size({13, 401, 12277, 1, 1}), std::nullopt);
  EXPECT_EQ(io::checked_table_size({64'000'000, 64'000'000, 64'000'000, 64'000'000,
                                    64'000'000}),
            std::nullopt);  // overflows 64 bits
  // A list of three counts is accepted too, and here its product is over the limit.
  EXPECT_EQ(io::checked_table_size({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}), std::nullopt);
}

}  // namespace
}  // namespace marvane

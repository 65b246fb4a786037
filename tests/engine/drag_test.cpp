/*
 * Tests the drag-coefficient tables. This covers the embedded G1/G7 text curves and their fallback
 * points, the G6/G8 point lists, and table selection by DragModel. It also covers interpolate
 * (linear end intervals, a Catmull-Rom interior, straight-line extrapolation with a 0.01 floor)
 * and the line parser for embedded text. The folder tests write .npy and .csv files into a TempDir
 * and check that load_drag_table takes a usable .npy first, then the .csv, then the built-in
 * points. The last test changes the working directory to check how find_drag_tables_dir picks the
 * nearest drag_tables folder above it.
 */
#include "engine/drag.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace marvane::drag {
namespace {

namespace fs = std::filesystem;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Moves both lists into a DragTable as given, so tests can hand it unsorted, repeated or NaN
// grids.
DragTable make_table(std::vector<double> mach, std::vector<double> cd) { return {std::move(mach), std::move(cd)}; }

// A fresh folder under the system temp folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    // Two random_device draws in the name make a clash between concurrent test runs unlikely.
    path_ = fs::temp_directory_path() / ("marvane_drag_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec, so the destructor does not
    // throw.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_file(const fs::path& path, const std::string& bytes) {
  // Binary mode writes bytes such as 0x0A and 0x0D unchanged on every platform.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// An .npy version 1 file with the given header dictionary and little-endian
// doubles as data.
std::string npy_bytes(const std::string& dict, const std::vector<double>& data) {
  // The padding below adds spaces until magic, version and the 2-byte length (10 bytes), plus the
  // header and its newline, fill a multiple of 64. A 60-character dict gets 57 spaces: 10 + 60 +
  // 57 + 1 = 128.
  std::string header = dict;
  while ((10 + header.size() + 1) % 64 != 0) header.push_back(' ');
  header.push_back('\n');
  // The .npy magic followed by format version 1.0; the length argument keeps the embedded zero
  // byte.
  std::string out("\x93NUMPY\x01\x00", 8);
  // Header length as a little-endian 16-bit number, with the padding and newline included.
  out.push_back(static_cast<char>(header.size() & 0xff));
  out.push_back(static_cast<char>(header.size() >> 8));
  out += header;
  for (double v : data) {
    char bytes[8];
    // memcpy copies the double in host byte order.
    std::memcpy(bytes, &v, 8);
    out.append(bytes, 8);
  }
  return out;
}

// Three distinct points used as the last resort, so a result equal to them shows that neither file
// was used.
const std::array<DragPoint, 3> kBuiltin = {{{0.0, 0.9}, {1.0, 0.8}, {2.0, 0.7}}};

// ---- embedded data ----------------------------------------------------------

TEST(DragData, EmbeddedTextsAreTheStandardCurves) {
  // The byte counts and the first and last lines pin down the embedded texts; parsed, they give 79
  // and 84 rows.
  EXPECT_EQ(G1_EMBEDDED_TEXT.size(), 956u);
  EXPECT_EQ(G7_EMBEDDED_TEXT.size(), 1016u);
  EXPECT_EQ(G1_EMBEDDED_TEXT.substr(0, 12), "0.00,0.2629\n");
  EXPECT_EQ(G7_EMBEDDED_TEXT.substr(G7_EMBEDDED_TEXT.size() - 12), "5.00,0.1618\n");

  EXPECT_EQ(G1_DRAG_TABLE().mach_values.size(), 79u);
  EXPECT_EQ(G1_DRAG_TABLE().cd_values.size(), 79u);
  EXPECT_EQ(G7_DRAG_TABLE().mach_values.size(), 84u);
  EXPECT_EQ(G7_DRAG_TABLE().cd_values.size(), 84u);
  EXPECT_EQ(G1_DRAG_TABLE().cd_values.back(), 0.4988);
  EXPECT_EQ(G7_DRAG_TABLE().mach_values[15], 0.725);
}

TEST(DragData, G6AndG8PointListsHoldTheStandardValues) {
  struct Case {
    double mach, cd;
  };
  // Exact-match search. A Mach value that is not in the list gives NaN, which fails the equality
  // below.
  auto lookup = [](std::span<const DragPoint> points, double mach) {
    for (const auto& [m, cd] : points) {
      if (m == mach) return cd;
    }
    return kNaN;
  };
  for (const auto& c : {Case{0.0, 0.2617}, Case{0.65, 0.2121}, Case{0.9, 0.2297}, Case{1.0, 0.3597},
                        Case{1.15, 0.4497}, Case{2.0, 0.3515}, Case{3.0, 0.2407}, Case{5.0, 0.1574}}) {
    EXPECT_EQ(lookup(G6_BUILTIN_POINTS, c.mach), c.cd) << "G6 " << c.mach;
  }
  for (const auto& c : {Case{0.0, 0.2105}, Case{0.5, 0.2102}, Case{0.9, 0.2109}, Case{1.0, 0.4068},
                        Case{1.075, 0.4493}, Case{2.0, 0.3288}, Case{3.0, 0.2432}, Case{5.0, 0.1713}}) {
    EXPECT_EQ(lookup(G8_BUILTIN_POINTS, c.mach), c.cd) << "G8 " << c.mach;
  }
  // Ascending Mach grids ending at 5, peak at the telling row.
  for (std::span<const DragPoint> points : {std::span<const DragPoint>(G6_BUILTIN_POINTS),
                                            std::span<const DragPoint>(G8_BUILTIN_POINTS)}) {
    // Mach values rise strictly and end at 5.0.
    for (std::size_t i = 1; i < points.size(); ++i) EXPECT_LT(points[i - 1].first, points[i].first);
    EXPECT_EQ(points.back().first, 5.0);
  }
  // The largest Cd of each list is the row checked above, at Mach 1.15 for G6 and 1.075 for G8.
  double g6_peak = 0, g8_peak = 0;
  for (const auto& p : G6_BUILTIN_POINTS) g6_peak = std::max(g6_peak, p.second);
  for (const auto& p : G8_BUILTIN_POINTS) g8_peak = std::max(g8_peak, p.second);
  EXPECT_EQ(g6_peak, 0.4497);
  EXPECT_EQ(g8_peak, 0.4493);
}

TEST(DragData, DragCodesSelectTheirTables) {
  EXPECT_EQ(&standard_drag_table(DragModel::G1), &G1_DRAG_TABLE());
  EXPECT_EQ(&standard_drag_table(DragModel::G6), &G6_DRAG_TABLE());
  EXPECT_EQ(&standard_drag_table(DragModel::G7), &G7_DRAG_TABLE());
  EXPECT_EQ(&standard_drag_table(DragModel::G8), &G8_DRAG_TABLE());
  for (std::uint8_t code : {1, 2, 6, 7}) {
    // Raw codes 1, 2, 6 and 7 all land on the G1 table, so the digit in a model's name is not its
    // code.
    EXPECT_EQ(&standard_drag_table(static_cast<DragModel>(code)), &G1_DRAG_TABLE()) << int(code);
  }
}

// ---- interpolation ----------------------------------------------------------

TEST(DragInterpolate, StandardTableLookups) {
  const DragTable& g1 = G1_DRAG_TABLE();
  const DragTable& g7 = G7_DRAG_TABLE();
  struct Case {
    const DragTable* table;
    double mach;
    double expected;
  };
  // Catmull-Rom on the second interval of G1 (points 0..3, t = 0.4).
  const double p0 = 0.2629, p1 = 0.2558, p2 = 0.2487, p3 = 0.2413, t = 0.4;
  // Catmull-Rom form p1 + t·m + t³·a + t²·b, with tangent m = 0.5·(p2 − p0) at p1. The G1 knots
  // are 0.05 apart, so Mach 0.07 is t = 0.4 into the second interval.
  const double spline = p1 + t * (-0.5 * p0 + 0.5 * p2) +
                        (t * t * t * (-0.5 * p0 + 1.5 * p1 - 1.5 * p2 + 0.5 * p3) +
                         t * t * (p0 - 2.5 * p1 + 2 * p2 - 0.5 * p3));
  const Case cases[] = {
      // knots
      {&g1, 0.725, 0.2230},
      {&g1, 1.0, 0.4805},
      {&g1, 5.0, 0.4988},
      {&g1, 0.0, 0.2629},
      {&g7, 1.0, 0.3803},
      {&g7, 0.5, 0.1194},
      // first interval: linear
      {&g1, 0.02, 0.2629 + 0.4 * (0.2558 - 0.2629)},
      // second interval: spline
      {&g1, 0.07, spline},
      // last interval: linear
      {&g1, 4.9, 0.4990 + 0.5 * (0.4988 - 0.4990)},
      // beyond the ends: the line through the two end points
      {&g1, 6.0, 0.4988 + (6.0 - 5.0) * (0.4988 - 0.4990) / 0.2},
      {&g1, -0.05, 0.2629 + (-0.05) * (0.2558 - 0.2629) / 0.05},
      {&g7, 5.5, 0.1618 + 0.5 * (0.1618 - 0.1672) / 0.2},
  };
  for (const auto& c : cases) {
    // The 1e-12 tolerance requires the exact formulas, not just a close curve.
    EXPECT_NEAR(c.table->interpolate(c.mach), c.expected, 1e-12) << c.mach;
  }
  // Between knots the curve stays between its neighbours on a smooth stretch.
  const double mid = g1.interpolate(1.775);
  EXPECT_LT(mid, 0.6280);
  EXPECT_GT(mid, 0.6210);
}

TEST(DragInterpolate, SmallAndDegenerateTables) {
  const DragTable empty;
  const DragTable one = make_table({1.0}, {0.3});
  const DragTable two = make_table({0.0, 2.0}, {0.2, 0.6});
  const DragTable three = make_table({0.0, 1.0, 3.0}, {0.2, 0.4, 0.1});
  const DragTable falling = make_table({0.0, 1.0}, {0.5, 0.1});
  const DragTable repeated = make_table({0.0, 1.0, 1.0, 2.0, 3.0}, {0.1, 0.2, 0.9, 0.3, 0.4});
  struct Case {
    const DragTable* table;
    double mach;
    double expected;
  };
  // An empty table always gives 0.5, even for NaN. One point gives a constant. Two points
  // interpolate and extrapolate on one line: 3.0 gives 0.2 + 3·0.2 = 0.8. With three points both
  // intervals are end intervals and so linear. 2.0 is the midpoint 0.25, and 4.0 extrapolates to
  // 0.1 − 0.15 = −0.05, which is raised to 0.01.
  const Case cases[] = {
      {&empty, 1.0, 0.5},      {&empty, kNaN, 0.5},      {&one, -3.0, 0.3},      {&one, 7.0, 0.3},
      {&one, kNaN, 0.3},       {&two, 0.5, 0.3},         {&two, 1.5, 0.5},       {&two, 3.0, 0.8},
      {&three, 0.5, 0.3},      {&three, 2.0, 0.25},      {&three, 4.0, 0.01},
      // extrapolated line below the floor gives exactly 0.01
      {&falling, 5.0, 0.01},
      // a zero-width interval returns its left point
      {&repeated, 1.0, 0.2},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.table->interpolate(c.mach), c.expected, 1e-15) << c.mach;
  }
}

TEST(DragInterpolate, NonFiniteMachNeverLeavesTheTable) {
  const DragTable three = make_table({0.0, 1.0, 3.0}, {0.2, 0.4, 0.1});
  // NaN Mach yields NaN, while ±∞ extrapolates to a finite value, and +∞ lands at or above the
  // 0.01 floor.
  for (const DragTable* table : {&G1_DRAG_TABLE(), &G7_DRAG_TABLE(), &G6_DRAG_TABLE(), &G8_DRAG_TABLE(), &three}) {
    EXPECT_TRUE(std::isnan(table->interpolate(kNaN)));
    EXPECT_FALSE(std::isnan(table->interpolate(kInf)));
    EXPECT_GE(table->interpolate(kInf), 0.01);
    EXPECT_FALSE(std::isnan(table->interpolate(-kInf)));
  }
  // A table whose end slope is flat: inf × 0 is NaN, which the floor replaces.
  const DragTable flat = make_table({0.0, 1.0, 2.0}, {0.3, 0.3, 0.3});
  EXPECT_EQ(flat.interpolate(kInf), 0.01);
  EXPECT_EQ(flat.interpolate(-kInf), 0.01);
}

TEST(DragInterpolate, UnsortedOrNaNMachValuesStayInBounds) {
  // Garbage tables give garbage values, but never read outside the lists.
  const DragTable nan_inside = make_table({0.0, kNaN, kNaN, kNaN, 5.0}, {0.1, 0.2, 0.3, 0.4, 0.5});
  // No values are checked. The test only requires that interpolate neither crashes nor, in a
  // sanitizer build, reads outside the lists.
  const DragTable unsorted = make_table({0.0, 4.0, 1.0, 3.0, 2.0, 5.0}, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
  for (double mach : {0.5, 1.5, 2.5, 3.5, 4.5}) {
    (void)nan_inside.interpolate(mach);
    (void)unsorted.interpolate(mach);
  }
  SUCCEED();
}

// ---- embedded-text parser ----------------------------------------------------

TEST(DragParse, LinesThatGiveAPoint) {
  struct Case {
    std::string text;
    std::size_t points;
  };
  // A line gives a point when its first two comma-separated fields, trimmed of ASCII and Unicode
  // blanks, parse fully as numbers; extra fields and a CR are ignored. Hex, digit groups, a
  // missing second field and other separators give nothing. Text with no point at all falls back
  // to the 21 fallback pairs.
  const Case cases[] = {
      {"0.5,0.25\n", 1},
      {"  0.5 , 0.25  \n", 1},
      {"0.5,0.25,extra\n", 1},
      {"0.5,0.25\r\n", 1},
      {"0.5,0.25", 1},  // no final line feed
      {"\xC2\xA0" "0.5,0.25\xE3\x80\x80\n", 1},  // Unicode blanks
      {"+1e-1,INF\n", 1},
      {"0.5;0.25\n", 0},
      {"mach,cd\n", 0},
      {"0.5\n", 0},
      {"0.5,\n", 0},
      {"0x1,0.2\n", 0},
      {"1 000,0.2\n", 0},
      {"\n\n   \n", 0},
      {"mach,cd\n0.0,0.3\n\n1.0,0.4\nbad\n2.0,0.5\n", 3},
  };
  for (const auto& c : cases) {
    const DragTable table = parse_embedded_drag_table(c.text, G1_FALLBACK_POINTS);
    if (c.points == 0) {
      // The seventh Cd of the G1 fallback is 0.4805, the value the full G1 table has at Mach 1.0.
      EXPECT_EQ(table.mach_values.size(), 21u) << c.text;  // fell back
      EXPECT_EQ(table.cd_values[6], 0.4805) << c.text;
    } else {
      EXPECT_EQ(table.mach_values.size(), c.points) << c.text;
      EXPECT_EQ(table.cd_values.size(), c.points) << c.text;
    }
  }
  // Blanks around each field and the trailing field are dropped; "1" and "2" parse without a
  // decimal point.
  const DragTable t = parse_embedded_drag_table(" 0.5 , 0.25 ,9\r\n1,2\n", G7_FALLBACK_POINTS);
  EXPECT_EQ(t.mach_values, (std::vector<double>{0.5, 1.0}));
  EXPECT_EQ(t.cd_values, (std::vector<double>{0.25, 2.0}));
}

TEST(DragParse, EmptyTextUsesFallbackPairs) {
  // Empty text yields no point, so the 21 G7 fallback pairs are used.
  const DragTable t = parse_embedded_drag_table("", G7_FALLBACK_POINTS);
  ASSERT_EQ(t.mach_values.size(), 21u);
  EXPECT_EQ(t.mach_values[17], 2.5);
  EXPECT_EQ(t.cd_values[17], 0.2731);
  EXPECT_EQ(t.cd_values[20], 0.1618);
}

// ---- drag_tables folder --------------------------------------------------------

TEST(DragFolder, NpyWithExtraColumnsGivesOnePointPerRow) {
  TempDir dir;
  // Rows are (mach, cd, 9.0); only the first two columns are used, and the .npy is taken over the
  // .csv beside it.
  write_file(dir.path() / "g6.npy",
             npy_bytes("{'descr': '<f8', 'fortran_order': False, 'shape': (3, 3), }",
                       {0.0, 0.3, 9.0, 1.0, 0.5, 9.0, 2.0, 0.4, 9.0}));
  write_file(dir.path() / "g6.csv", "mach,cd\n0,1\n");
  const DragTable t = load_drag_table(dir.path(), "g6", kBuiltin);
  EXPECT_EQ(t.mach_values, (std::vector<double>{0.0, 1.0, 2.0}));
  EXPECT_EQ(t.cd_values, (std::vector<double>{0.3, 0.5, 0.4}));
}

TEST(DragFolder, NpyInColumnMajorOrder) {
  TempDir dir;
  // In column-major order the whole Mach column (0, 1) is stored before the Cd column (0.3, 0.5).
  write_file(dir.path() / "g8.npy",
             npy_bytes("{'descr': '<f8', 'fortran_order': True, 'shape': (2, 2), }", {0.0, 1.0, 0.3, 0.5}));
  const DragTable t = load_drag_table(dir.path(), "g8", kBuiltin);
  EXPECT_EQ(t.mach_values, (std::vector<double>{0.0, 1.0}));
  EXPECT_EQ(t.cd_values, (std::vector<double>{0.3, 0.5}));
}

TEST(DragFolder, EmptyNpyIsAValidEmptyTable) {
  TempDir dir;
  // A (0, 2) array is accepted as an empty table rather than skipped. The .csv is ignored, and
  // interpolate gives the empty-table constant 0.5.
  write_file(dir.path() / "g6.npy", npy_bytes("{'descr': '<f8', 'fortran_order': False, 'shape': (0, 2), }", {}));
  write_file(dir.path() / "g6.csv", "mach,cd\n0,1\n");
  const DragTable t = load_drag_table(dir.path(), "g6", kBuiltin);
  EXPECT_TRUE(t.mach_values.empty());
  EXPECT_EQ(t.interpolate(1.0), 0.5);
}

TEST(DragFolder, UnusableNpyFallsBackToCsv) {
  const std::string csv = "mach,cd\n0.0,0.25\n1.0,0.35\n";
  // Each entry is rejected whole, leaving the .csv to supply 0.25 and 0.35. The entries are: wrong
  // rank or too few columns, a non-float64 type, shapes whose element count exceeds the bytes
  // present, a 3 × 2 shape with 5 values, broken header syntax, a missing key, a header length
  // running past the file, a cut magic, and plain text.
  const std::string unusable[] = {
      // one-dimensional
      npy_bytes("{'descr': '<f8', 'fortran_order': False, 'shape': (4,), }", {0, 1, 2, 3}),
      // fewer than two columns
      npy_bytes("{'descr': '<f8', 'fortran_order': False, 'shape': (2, 1), }", {0, 1}),
      // not float64
      npy_bytes("{'descr': '<i8', 'fortran_order': False, 'shape': (1, 2), }", {0, 1}),
      // a header promising far more data than the file holds
      npy_bytes("{'descr': '<f8', 'fortran_order': False, 'shape': (4611686018427387904, 2), }", {0, 1}),
      npy_bytes("{'descr': '<f8', 'fortran_order': False, 'shape': (3, 2), }", {0, 1, 2, 3, 4}),
      npy_bytes("{'descr': '<f8', 'fortran_order': False, 'shape': (1, 2305843009213693952), }", {0, 1}),
      // damaged headers
      npy_bytes("{'descr': '<f8', 'fortran_order': False, 'shape': (1, 2}", {0, 1}),
      npy_bytes("{'descr': '<f8', 'shape': (1, 2), }", {0, 1}),
      std::string("\x93NUMPY\x01\x00\xff\xff{}", 12),
      std::string("\x93NUMP", 5),
      std::string("not an npy file at all"),
  };
  for (const auto& bytes : unusable) {
    TempDir dir;
    write_file(dir.path() / "g6.npy", bytes);
    write_file(dir.path() / "g6.csv", csv);
    const DragTable t = load_drag_table(dir.path(), "g6", kBuiltin);
    // bytes.size() in the message tells which entry failed.
    EXPECT_EQ(t.cd_values, (std::vector<double>{0.25, 0.35})) << bytes.size();
  }
}

TEST(DragFolder, CsvRecordsAreReadStrictly) {
  TempDir dir;
  // The header fixes three fields per record. Only records with three fields whose first two parse
  // as numbers survive, and the last record is read without a final line feed.
  write_file(dir.path() / "g8.csv",
             "mach,cd,source\n"
             "0.0,0.2,a\n"
             "0.5,0.3\n"              // field count differs from the header
             " 1.0,0.4,b\n"           // fields are not trimmed
             "\"1.5\",\"0.45\",c\r\n"  // quoted fields
             "2.0,0.5,\"x,y\"\n"      // a quoted comma stays in its field
             "abc,0.6,d\n"
             "\n"
             "3.0,0.7,\xff\n"         // not UTF-8
             "4.0,0.8,e");
  const DragTable t = load_drag_table(dir.path(), "g8", kBuiltin);
  EXPECT_EQ(t.mach_values, (std::vector<double>{0.0, 1.5, 2.0, 4.0}));
  EXPECT_EQ(t.cd_values, (std::vector<double>{0.2, 0.45, 0.5, 0.8}));
}

TEST(DragFolder, NothingReadableGivesBuiltinPoints) {
  TempDir empty_dir;
  TempDir header_only;
  // A header plus an unparsable record counts as unreadable, just like no file or a missing
  // folder.
  write_file(header_only.path() / "g6.csv", "mach,cd\nx,y\n");
  for (const fs::path& dir : {empty_dir.path(), header_only.path(), empty_dir.path() / "missing"}) {
    const DragTable t = load_drag_table(dir, "g6", kBuiltin);
    EXPECT_EQ(t.mach_values, (std::vector<double>{0.0, 1.0, 2.0})) << dir;
    EXPECT_EQ(t.cd_values, (std::vector<double>{0.9, 0.8, 0.7})) << dir;
  }
}

TEST(DragFolder, SearchPrefersTheNearestAncestor) {
  TempDir root;
  const fs::path work = root.path() / "a" / "b" / "c";
  fs::create_directories(work);
  const fs::path saved = fs::current_path();
  // The destructor restores the working directory, so later tests run in the original folder
  // whatever happens here.
  struct Restore {
    fs::path path;
    ~Restore() { fs::current_path(path); }
  } restore{saved};
  fs::current_path(work);

  // This assumes there is no drag_tables folder above the temporary folder.
  EXPECT_EQ(find_drag_tables_dir(), std::nullopt);
  fs::create_directories(work / "drag_tables");
  // Results are relative to the working directory, so the folder right inside it is found as plain
  // "drag_tables".
  EXPECT_EQ(find_drag_tables_dir(), fs::path("drag_tables"));
  fs::create_directories(root.path() / "drag_tables");
  // The only match is three levels up: from c to b, a and the root.
  EXPECT_EQ(find_drag_tables_dir(), fs::path("../../../drag_tables"));
  fs::create_directories(root.path() / "a" / "b" / "drag_tables");
  // With two matches above, the nearer one, one level up, wins.
  EXPECT_EQ(find_drag_tables_dir(), fs::path("../drag_tables"));
  // A plain file of that name is not a folder.
  TempDir other;
  const fs::path work2 = other.path() / "x";
  fs::create_directories(work2);
  // A regular file named drag_tables is passed over, and with no folder above, the search ends
  // empty.
  write_file(other.path() / "drag_tables", "");
  fs::current_path(work2);
  EXPECT_EQ(find_drag_tables_dir(), std::nullopt);
}

}  // namespace
}  // namespace marvane::drag

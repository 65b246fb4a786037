/*
 * Builds the standard drag tables (drag coefficient against Mach number) and interpolates in them.
 * G1 and G7 are parsed from embedded text and fall back to fixed points; G6 and G8 come from a
 * drag_tables folder searched relative to the working directory, read as name.npy, else name.csv,
 * else built-in points. Each table, and the list of interval curves made from it, is built on
 * first use in a function-local static and shared afterwards. DragTable::interpolate extends the
 * end segments linearly with a floor of 0.01 and passes interior queries to drag::interval_index
 * and interpolate_on_interval.
 */
#include "engine/drag.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "common/number_text.hpp"
#include "common/text.hpp"

namespace marvane {

double DragTable::interpolate(double mach) const {
  // Using the shorter of the two vectors keeps mismatched lengths from reading past either one.
  const std::size_t n = std::min(mach_values.size(), cd_values.size());
  // An empty table answers 0.5; a one-point table is constant.
  if (n == 0) return 0.5;
  if (n == 1) return cd_values[0];
  // A NaN Mach number has no place in the table; answering NaN keeps the
  // interval search below from ever running with it.
  if (std::isnan(mach)) return std::numeric_limits<double>::quiet_NaN();

  const double* m = mach_values.data();
  const double* cd = cd_values.data();
  if (mach <= m[0]) {
    // Linear extension of the first segment. Example: Mach 0.5 and 1.0 with Cd 0.2 and 0.3,
    // queried at Mach 0, give 0.2 − 0.5 × 0.2 = 0.1.
    const double v = cd[0] + (mach - m[0]) * (cd[1] - cd[0]) / (m[1] - m[0]);
    return std::fmax(v, 0.01);  // fmax also turns a NaN line into 0.01
  }
  if (mach >= m[n - 1]) {
    const double v = cd[n - 1] + (mach - m[n - 1]) * (cd[n - 1] - cd[n - 2]) / (m[n - 1] - m[n - 2]);
    return std::fmax(v, 0.01);
  }

  // The bisection keeps the interval index within 0..n-2 whatever the
  // table holds.
  return drag::interpolate_on_interval(m, cd, n, drag::interval_index(m, n, mach), mach);
}

namespace drag {

namespace {

template <typename Points>
DragTable table_from_points(const Points& points) {
  DragTable table;
  table.mach_values.reserve(points.size());
  table.cd_values.reserve(points.size());
  for (const auto& [mach, cd] : points) {
    table.mach_values.push_back(mach);
    table.cd_values.push_back(cd);
  }
  return table;
}

// ---- NumPy .npy -----------------------------------------------------------

// The fields of an .npy header that matter here.
struct NpyHeader {
  std::string descr;
  bool fortran_order = false;
  // One dimension per entry of the header's shape tuple.
  std::vector<std::uint64_t> shape;
};

// Reader of the Python literal dictionary of an .npy header: string keys,
// values that are strings, True/False or tuples of integers.
class NpyHeaderParser {
 public:
  // Only a view is kept, so the text must outlive the parser.
  explicit NpyHeaderParser(std::string_view text) : text_(text) {}

  // All three keys must be present and any other key fails the parse; a repeated key overwrites
  // the earlier value, and a trailing comma before the closing brace is accepted.
  std::optional<NpyHeader> parse() {
    NpyHeader header;
    bool have_descr = false;
    bool have_order = false;
    bool have_shape = false;
    if (!expect('{')) return std::nullopt;
    while (true) {
      skip_blanks();
      if (peek() == '}') {
        ++pos_;
        break;
      }
      auto key = read_string();
      if (!key || !expect(':')) return std::nullopt;
      skip_blanks();
      if (*key == "descr") {
        auto value = read_string();
        if (!value) return std::nullopt;
        header.descr = *value;
        have_descr = true;
      } else if (*key == "fortran_order") {
        auto value = read_bool();
        if (!value) return std::nullopt;
        header.fortran_order = *value;
        have_order = true;
      } else if (*key == "shape") {
        auto value = read_shape();
        if (!value) return std::nullopt;
        header.shape = std::move(*value);
        have_shape = true;
      } else {
        return std::nullopt;
      }
      skip_blanks();
      if (peek() == ',') {
        ++pos_;
      } else if (peek() != '}') {
        return std::nullopt;
      }
    }
    if (!have_descr || !have_order || !have_shape) return std::nullopt;
    return header;
  }

 private:
  // Past the end, peek yields '\0', so every check fails there instead of reading out of range.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n')) ++pos_;
  }
  bool expect(char c) {
    skip_blanks();
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  // Escapes are not handled: the string ends at the next quote of the same kind.
  std::optional<std::string> read_string() {
    skip_blanks();
    const char quote = peek();
    if (quote != '\'' && quote != '"') return std::nullopt;
    ++pos_;
    const std::size_t end = text_.find(quote, pos_);
    if (end == std::string_view::npos) return std::nullopt;
    std::string value(text_.substr(pos_, end - pos_));
    pos_ = end + 1;
    return value;
  }
  std::optional<bool> read_bool() {
    // Only the case-sensitive Python literals True and False are recognised.
    if (text_.substr(pos_, 4) == "True") {
      pos_ += 4;
      return true;
    }
    if (text_.substr(pos_, 5) == "False") {
      pos_ += 5;
      return false;
    }
    return std::nullopt;
  }
  std::optional<std::vector<std::uint64_t>> read_shape() {
    if (!expect('(')) return std::nullopt;
    std::vector<std::uint64_t> dims;
    while (true) {
      skip_blanks();
      if (peek() == ')') {
        ++pos_;
        return dims;
      }
      // A shape may have at most 32 dimensions.
      if (dims.size() >= 32) return std::nullopt;
      const std::size_t start = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      auto dim = parse_unsigned_strict(text_.substr(start, pos_ - start));
      // An empty run of digits is refused; "(3,)" gives [3], and "()" gives an empty shape.
      if (!dim || pos_ == start) return std::nullopt;
      if (peek() == 'L') ++pos_;  // long literal of old writers
      dims.push_back(*dim);
      skip_blanks();
      if (peek() == ',') {
        ++pos_;
      } else if (peek() != ')') {
        return std::nullopt;
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// 1 MiB: the largest header length accepted.
constexpr std::uint64_t kMaxNpyHeaderBytes = 1u << 20;

// Example: bytes {0x76, 0x00} with count 2 give 118.
std::uint64_t read_le(const unsigned char* bytes, int count) {
  std::uint64_t v = 0;
  for (int i = count - 1; i >= 0; --i) v = (v << 8) | bytes[i];
  return v;
}

double decode_f8(const unsigned char* bytes, bool big_endian) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) {
    // Big-endian data is taken in file order and little-endian data reversed, so that bits is
    // built most significant byte first.
    const int src = big_endian ? i : 7 - i;
    bits = (bits << 8) | bytes[src];
  }
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// A two-dimensional float64 array of at least two columns: columns 0 and 1
// become the table. Anything else (missing file, other type, other shape,
// a header promising more data than the file holds) gives nothing.
std::optional<DragTable> read_npy_table(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // The file size comes from seeking to the end; it bounds both the header length and the data
  // promised by the shape.
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (end < 0) return std::nullopt;
  in.seekg(0, std::ios::beg);
  const auto file_size = static_cast<std::uint64_t>(end);

  unsigned char prefix[12];
  if (!in.read(reinterpret_cast<char*>(prefix), 10)) return std::nullopt;
  // Anything without the .npy magic is not an .npy file.
  if (std::memcmp(prefix, "\x93NUMPY", 6) != 0) return std::nullopt;
  const unsigned major = prefix[6];
  std::uint64_t header_len;
  std::uint64_t prefix_len;
  // Version 1 stores a 2-byte header length at offset 8; versions 2 and 3 store a 4-byte one,
  // making the prefix 12 bytes long.
  if (major == 1) {
    header_len = read_le(prefix + 8, 2);
    prefix_len = 10;
  } else if (major == 2 || major == 3) {
    if (!in.read(reinterpret_cast<char*>(prefix + 10), 2)) return std::nullopt;
    header_len = read_le(prefix + 8, 4);
    prefix_len = 12;
  } else {
    return std::nullopt;
  }
  if (header_len > kMaxNpyHeaderBytes || prefix_len + header_len > file_size) return std::nullopt;
  std::string header_text(static_cast<std::size_t>(header_len), '\0');
  if (!in.read(header_text.data(), static_cast<std::streamsize>(header_len))) return std::nullopt;

  auto header = NpyHeaderParser(header_text).parse();
  if (!header || header->shape.size() != 2) return std::nullopt;
  bool big_endian;
  if (header->descr == "<f8") {
    big_endian = false;
  } else if (header->descr == ">f8") {
    big_endian = true;
  } else {
    return std::nullopt;
  }
  const std::uint64_t rows = header->shape[0];
  const std::uint64_t cols = header->shape[1];
  if (cols < 2) return std::nullopt;
  // A zero-row array gives an empty table, which load_drag_table returns as it is, so no CSV is
  // tried and interpolate answers 0.5.
  if (rows == 0) return DragTable{};

  // Check the promised size against what the file holds before allocating.
  const std::uint64_t available = file_size - prefix_len - header_len;
  // Dividing instead of multiplying cannot overflow. Example: 100 bytes available with 2 columns
  // allow up to 100 / 8 / 2 = 6 rows.
  if (rows > available / 8 / cols) return std::nullopt;

  DragTable table;
  table.mach_values.resize(static_cast<std::size_t>(rows));
  table.cd_values.resize(static_cast<std::size_t>(rows));
  unsigned char cell[8];
  // In column-major order the first 2 × rows values are columns 0 and 1; the rest of the data is
  // never read.
  if (header->fortran_order) {
    // Column-major: column 0 then column 1, each `rows` values long.
    for (auto* column : {&table.mach_values, &table.cd_values}) {
      for (std::uint64_t r = 0; r < rows; ++r) {
        if (!in.read(reinterpret_cast<char*>(cell), 8)) return std::nullopt;
        (*column)[r] = decode_f8(cell, big_endian);
      }
    }
  } else {
    // In row order each whole row is read, so the file stays aligned, and only its first two cells
    // are kept.
    std::vector<unsigned char> row(static_cast<std::size_t>(cols * 8));
    for (std::uint64_t r = 0; r < rows; ++r) {
      if (!in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(row.size()))) {
        return std::nullopt;
      }
      table.mach_values[r] = decode_f8(row.data(), big_endian);
      table.cd_values[r] = decode_f8(row.data() + 8, big_endian);
    }
  }
  return table;
}

// ---- CSV --------------------------------------------------------------------

// Reads one CSV record (comma separated, double-quoted fields with "" for a
// quote, records ended by \n, \r\n or \r; blank lines skipped). Returns
// false at the end of the input.
bool read_csv_record(std::istream& in, std::vector<std::string>& fields) {
  fields.clear();
  int c = in.get();
  while (c == '\n' || c == '\r') c = in.get();
  if (c == std::char_traits<char>::eof()) return false;

  std::string field;
  bool quoted = false;
  while (true) {
    if (quoted) {
      if (c == std::char_traits<char>::eof()) {
        fields.push_back(std::move(field));
        return true;
      }
      // A doubled quote adds one quote; a single quote closes the field, and any text after it is
      // appended unquoted.
      if (c == '"') {
        if (in.peek() == '"') {
          in.get();
          field.push_back('"');
        } else {
          quoted = false;
        }
      } else {
        field.push_back(static_cast<char>(c));
      }
    } else if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
    } else if (c == '\n' || c == '\r' || c == std::char_traits<char>::eof()) {
      // \r\n is taken as one line end.
      if (c == '\r' && in.peek() == '\n') in.get();
      fields.push_back(std::move(field));
      return true;
    } else {
      field.push_back(static_cast<char>(c));
    }
    c = in.get();
  }
}

std::optional<DragTable> read_csv_table(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> fields;
  // The first record is a header; its field count is the width every data row must match.
  if (!read_csv_record(in, fields)) return std::nullopt;
  const std::size_t header_fields = fields.size();

  DragTable table;
  while (read_csv_record(in, fields)) {
    // Rows of the wrong width, rows that are not UTF-8 and rows whose first two fields are not
    // numbers are skipped without error.
    if (fields.size() != header_fields || fields.size() < 2) continue;
    bool readable = true;
    for (const auto& f : fields) readable = readable && is_valid_utf8(f);
    if (!readable) continue;
    const auto mach = parse_number_strict(fields[0]);
    const auto cd = parse_number_strict(fields[1]);
    if (!mach || !cd) continue;
    table.mach_values.push_back(*mach);
    table.cd_values.push_back(*cd);
  }
  // No usable rows give nothing, so the caller moves on to the built-in points.
  if (table.mach_values.empty()) return std::nullopt;
  return table;
}

}  // namespace

DragTable parse_embedded_drag_table(std::string_view text, const std::array<DragPoint, 21>& fallback) {
  DragTable table;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // A trailing \r is removed so that CRLF text parses the same as LF text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim_unicode(line);
    if (line.empty()) continue;

    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) continue;
    const std::size_t next_comma = line.find(',', comma + 1);
    const std::string_view first = trim_unicode(line.substr(0, comma));
    // The Cd field ends at the next comma, and later fields are ignored. Example: "0.50, 0.2032,
    // x" gives Mach 0.5 and Cd 0.2032.
    const std::string_view second = trim_unicode(
        line.substr(comma + 1, next_comma == std::string_view::npos ? std::string_view::npos : next_comma - comma - 1));
    const auto mach = parse_number_strict(first);
    const auto cd = parse_number_strict(second);
    // Lines that do not start with two numbers, such as a column-name header, are skipped.
    if (!mach || !cd) continue;
    table.mach_values.push_back(*mach);
    table.cd_values.push_back(*cd);
  }
  // Text with no usable line yields the fallback points instead.
  if (table.mach_values.empty()) return table_from_points(fallback);
  return table;
}

std::optional<std::filesystem::path> find_drag_tables_dir() {
  // The candidates are relative to the working directory and are tried in this order; the first
  // folder that exists wins.
  for (const char* candidate : {"../drag_tables", "../../drag_tables", "../../../drag_tables", "drag_tables"}) {
    std::error_code ec;
    // A failed check counts as absent.
    if (std::filesystem::is_directory(candidate, ec) && !ec) return std::filesystem::path(candidate);
  }
  return std::nullopt;
}

DragTable load_drag_table(const std::filesystem::path& dir, std::string_view name,
                          std::span<const DragPoint> builtin) {
  const std::string base(name);
  // .npy takes precedence over .csv, and the built-in points are used only when neither file gives
  // a table.
  if (auto table = read_npy_table(dir / (base + ".npy"))) return std::move(*table);
  if (auto table = read_csv_table(dir / (base + ".csv"))) return std::move(*table);
  return table_from_points(builtin);
}

namespace {

DragTable build_folder_table(std::string_view name, std::span<const DragPoint> builtin) {
  if (auto dir = find_drag_tables_dir()) return load_drag_table(*dir, name, builtin);
  return table_from_points(builtin);
}

}  // namespace

// Function-local statics: built once on first access, thread-safe.
const DragTable& G1_DRAG_TABLE() {
  // G1 and G7 are built only from the embedded text or its fallback and never from the folder.
  static const DragTable table = parse_embedded_drag_table(G1_EMBEDDED_TEXT, G1_FALLBACK_POINTS);
  return table;
}

const DragTable& G7_DRAG_TABLE() {
  static const DragTable table = parse_embedded_drag_table(G7_EMBEDDED_TEXT, G7_FALLBACK_POINTS);
  return table;
}

const DragTable& G6_DRAG_TABLE() {
  static const DragTable table = build_folder_table("g6", G6_BUILTIN_POINTS);
  return table;
}

const DragTable& G8_DRAG_TABLE() {
  static const DragTable table = build_folder_table("g8", G8_BUILTIN_POINTS);
  return table;
}

namespace {

// One curve for each pair of adjacent points, so a table of n points gives n − 1 curves and a
// one-point table gives none.
std::vector<IntervalCurve> curves_of(const DragTable& table) {
  std::vector<IntervalCurve> curves;
  const std::size_t n = std::min(table.mach_values.size(), table.cd_values.size());
  for (std::size_t k = 0; k + 1 < n; ++k) {
    curves.push_back(interval_curve(table.mach_values.data(), table.cd_values.data(), n, k));
  }
  return curves;
}

}  // namespace

const std::vector<IntervalCurve>& standard_drag_curves(DragModel model) {
  switch (model) {
    case DragModel::G6: {
      static const std::vector<IntervalCurve> curves = curves_of(G6_DRAG_TABLE());
      return curves;
    }
    case DragModel::G7: {
      static const std::vector<IntervalCurve> curves = curves_of(G7_DRAG_TABLE());
      return curves;
    }
    case DragModel::G8: {
      static const std::vector<IntervalCurve> curves = curves_of(G8_DRAG_TABLE());
      return curves;
    }
    // G1 and every model not listed above share the G1 curves.
    default: {
      static const std::vector<IntervalCurve> curves = curves_of(G1_DRAG_TABLE());
      return curves;
    }
  }
}

const DragTable& standard_drag_table(DragModel model) {
  switch (model) {
    case DragModel::G6:
      return G6_DRAG_TABLE();
    case DragModel::G7:
      return G7_DRAG_TABLE();
    case DragModel::G8:
      return G8_DRAG_TABLE();
    // Every model other than G6, G7 and G8 reads the G1 table.
    default:
      return G1_DRAG_TABLE();
  }
}

}  // namespace drag
}  // namespace marvane

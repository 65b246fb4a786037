/*
 * Loads BC5D tables, one per caliber, and looks them up through a caching manager. load follows
 * the BCCR steps with version 2 and an 80-byte header that also holds the caliber and a 16-byte
 * name, and its checksum covers all arrays with no exemption for 0. Bc5dTableManager turns a
 * caliber into a key in thousandths of an inch and finds a file: one registered by with_file, else
 * the first of three names in its directory. It loads that file once and caches it. lookup
 * interpolates and limits the factor to [0.5, 1.5]; get_table hands out pointers into that cache.
 */
#include "engine/bc_table_5d.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "common/text.hpp"
#include "common/units.hpp"

namespace marvane {

namespace io = correction_table_io;

// Only names accepted as G7 read the G7 part; any other name, unknown ones included, reads G1.
DragModel Bc5dTable::drag_model_of(std::string_view name) {
  return io::is_drag_model_name(name, '7') ? DragModel::G7 : DragModel::G1;
}

Bc5dError Bc5dError::from_io(io::IoError error) {
  Bc5dError e;
  e.kind = Kind::Io;
  e.io = std::move(error);
  return e;
}

Bc5dError Bc5dError::of(Kind kind) {
  Bc5dError e;
  e.kind = kind;
  return e;
}

Bc5dError Bc5dError::unsupported_version(std::uint32_t version) {
  Bc5dError e;
  e.kind = Kind::UnsupportedVersion;
  e.version = version;
  return e;
}

// expected is the value stored in the header and actual the value computed over the arrays, as
// load passes them.
Bc5dError Bc5dError::checksum_mismatch(std::uint32_t expected, std::uint32_t actual) {
  Bc5dError e;
  e.kind = Kind::ChecksumMismatch;
  e.expected = expected;
  e.actual = actual;
  return e;
}

// Keeps the caliber in inches as the caller gave it, not the rounded key.
Bc5dError Bc5dError::not_found(double caliber) {
  Bc5dError e;
  e.kind = Kind::NotFound;
  e.caliber = caliber;
  return e;
}

namespace {

constexpr std::uint32_t kBc5dVersion = 2;

// Unwraps a read or returns its failure as a Bc5dError from the caller.
#define BC5D_TRY(var, expr)                                                 \
  auto var##_result = (expr);                                               \
  if (!var##_result) {                                                      \
    return make_err(Bc5dError::from_io(std::move(var##_result).error()));  \
  }                                                                         \
  auto var = std::move(var##_result).value()

}  // namespace

Result<Bc5dTable, Bc5dError> Bc5dTable::load(const std::filesystem::path& path) {
  BC5D_TRY(reader, io::LeFileReader::open_regular(path));

  std::array<unsigned char, 4> magic{};
  {
    auto r = reader.read_exact(magic.data(), magic.size());
    if (!r) return make_err(Bc5dError::from_io(std::move(r).error()));
  }
  if (std::memcmp(magic.data(), "BC5D", 4) != 0) {
    return make_err(Bc5dError::of(Bc5dError::Kind::InvalidMagic));
  }
  // Only version 2 is read; any other value is reported with the number found.
  BC5D_TRY(version, reader.read_u32());
  if (version != kBc5dVersion) {
    return make_err(Bc5dError::unsupported_version(version));
  }

  // Rest of the 80-byte header.
  BC5D_TRY(caliber, reader.read_f32());
  BC5D_TRY(ignored_a, reader.read_u32());
  BC5D_TRY(ignored_b, reader.read_u32());
  BC5D_TRY(n_weight, reader.read_u32());
  BC5D_TRY(n_bc, reader.read_u32());
  BC5D_TRY(n_muzzle, reader.read_u32());
  BC5D_TRY(n_current, reader.read_u32());
  BC5D_TRY(n_drag, reader.read_u32());
  BC5D_TRY(ignored_wide, reader.read_u64());
  BC5D_TRY(checksum, reader.read_u32());
  std::array<unsigned char, 16> name{};
  std::array<unsigned char, 12> reserved{};
  {
    auto r = reader.read_exact(name.data(), name.size());
    if (!r) return make_err(Bc5dError::from_io(std::move(r).error()));
    r = reader.read_exact(reserved.data(), reserved.size());
    if (!r) return make_err(Bc5dError::from_io(std::move(r).error()));
  }
  (void)ignored_a;
  (void)ignored_b;
  (void)ignored_wide;

  // A zero count is rejected before sizing, so checked_table_size sees only positive dimensions.
  if (n_weight == 0 || n_bc == 0 || n_muzzle == 0 || n_current == 0 || n_drag == 0) {
    return make_err(Bc5dError::of(Bc5dError::Kind::InvalidDimensions));
  }

  // The size is settled before anything is allocated; a table that is too
  // large still has its axes consumed first, so a file cut short inside
  // them reports the I/O error as it would for any other table.
  const auto total = io::checked_table_size({n_drag, n_weight, n_bc, n_muzzle, n_current});
  if (!total) {
    // The drag count has no axis, so only the four axis arrays are skipped.
    for (const std::uint32_t count : {n_weight, n_bc, n_muzzle, n_current}) {
      auto r = reader.skip_f32_array(count);
      if (!r) return make_err(Bc5dError::from_io(std::move(r).error()));
    }
    return make_err(Bc5dError::of(Bc5dError::Kind::InvalidDimensions));
  }

  // The checksum covers every array byte: the four axes and the data.
  Bc5dTable table;
  // One running crc is threaded through all five reads, so the arrays must be read in file order
  // for it to match.
  std::uint32_t crc = 0;
  {
    BC5D_TRY(axis, reader.read_f32_array(n_weight, &crc));
    table.weights = std::move(axis);
  }
  {
    BC5D_TRY(axis, reader.read_f32_array(n_bc, &crc));
    table.bcs = std::move(axis);
  }
  {
    BC5D_TRY(axis, reader.read_f32_array(n_muzzle, &crc));
    table.muzzle_velocities = std::move(axis);
  }
  {
    BC5D_TRY(axis, reader.read_f32_array(n_current, &crc));
    table.current_velocities = std::move(axis);
  }
  {
    BC5D_TRY(values, reader.read_f32_array(*total, &crc));
    table.data = std::move(values);
  }
  // Unlike BCCR, a stored 0 is no exemption and must equal the computed value.
  if (crc != checksum) {
    return make_err(Bc5dError::checksum_mismatch(checksum, crc));
  }

  // The 16 name bytes are decoded lossily and only trailing NULs are stripped; NULs inside the
  // name stay.
  std::string text = utf8_lossy(
      std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
  while (!text.empty() && text.back() == '\0') {
    text.pop_back();
  }
  table.api_version = std::move(text);
  table.num_drag_types = n_drag;
  // The caliber from the header is stored as read; the manager keys tables by the caliber the
  // caller asked for.
  table.caliber = caliber;
  table.version = kBc5dVersion;
  return table;
}

#undef BC5D_TRY

double Bc5dTable::interpolate(std::string_view drag_model, double weight_grains, double bc,
                              double muzzle_velocity_fps, double current_velocity_fps) const {
  return interpolate(drag_model_of(drag_model), weight_grains, bc, muzzle_velocity_fps,
                     current_velocity_fps);
}

double Bc5dTable::interpolate(DragModel drag_model, double weight_grains, double bc,
                              double muzzle_velocity_fps, double current_velocity_fps) const {
  const std::size_t drag_index = io::drag_index(drag_model, num_drag_types);
  // The axis order differs from BCCR: weight first, then BC, muzzle and current velocity, matching
  // the data layout.
  const std::array<io::AxisPosition, 4> positions = {
      io::interp_idx(weights, static_cast<float>(weight_grains)),
      io::interp_idx(bcs, static_cast<float>(bc)),
      io::interp_idx(muzzle_velocities, static_cast<float>(muzzle_velocity_fps)),
      io::interp_idx(current_velocities, static_cast<float>(current_velocity_fps)),
  };
  return io::corner_sum_16(
      data, num_drag_types, drag_index,
      {weights.size(), bcs.size(), muzzle_velocities.size(), current_velocities.size()},
      positions);
}

// For example "12x10x5x30x2 (weight x bc x muzzle_vel x current_vel x drag_types)".
std::string Bc5dTable::dimensions_str() const {
  return std::to_string(weights.size()) + "x" + std::to_string(bcs.size()) + "x" +
         std::to_string(muzzle_velocities.size()) + "x" +
         std::to_string(current_velocities.size()) + "x" + std::to_string(num_drag_types) +
         " (weight x bc x muzzle_vel x current_vel x drag_types)";
}

io::AxisPosition Bc5dTable::interp_idx(const std::vector<float>& axis, float x) {
  return io::interp_idx(axis, x);
}

namespace bc_table_5d {

// 0.308 in becomes 308 and 0.17 in becomes 170. A NaN gives 0, and values beyond the int32 range
// saturate at its ends.
std::int32_t caliber_key(double caliber_inches) {
  const double scaled = std::round(caliber_inches * units::kThousandthsPerInch);
  if (std::isnan(scaled)) return 0;
  // Saturation is needed because converting an out-of-range double to int32 is undefined
  // behaviour.
  if (scaled >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (scaled <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(scaled);
}

std::array<std::string, 3> table_file_names(std::int32_t key) {
  const std::string plain = std::to_string(key);
  const bool negative = key < 0;
  std::string digits = negative ? plain.substr(1) : plain;
  // The sign is kept out of the padding, so -5 pads to "-005".
  if (digits.size() < 3) {
    digits.insert(0, 3 - digits.size(), '0');
  }
  const std::string padded = (negative ? "-" : "") + digits;
  return {"bc5d_" + plain + ".bin", "bc5d_" + padded + ".bin", "bc5d_0" + plain + ".bin"};
}

}  // namespace bc_table_5d

// Starts with no registered files and an empty cache; calibers are loaded lazily by get_table.
Bc5dTableManager::Bc5dTableManager(std::filesystem::path dir) : table_dir(std::move(dir)) {}

// Registers the file under its caliber's key; any other caliber is searched for in that file's
// directory.
Bc5dTableManager Bc5dTableManager::with_file(const std::filesystem::path& file, double caliber_inches) {
  Bc5dTableManager manager(file.parent_path());
  manager.files.emplace(bc_table_5d::caliber_key(caliber_inches), file);
  return manager;
}

// A cache hit returns at once; each caliber's file is read at most once per manager while its load
// succeeds.
Result<const Bc5dTable*, Bc5dError> Bc5dTableManager::get_table(double caliber_inches) {
  const std::int32_t key = bc_table_5d::caliber_key(caliber_inches);
  if (const auto found = tables.find(key); found != tables.end()) {
    return &found->second;
  }

  // A file named for the key, else the first name the file system knows
  // (following links) is the one read.
  std::filesystem::path chosen;
  bool exists = false;
  // A registered file is taken without checking that it exists; a missing one surfaces from load
  // as an Io error.
  if (const auto named = files.find(key); named != files.end()) {
    chosen = named->second;
    exists = true;
  }
  for (const std::string& name : bc_table_5d::table_file_names(key)) {
    if (exists) break;
    const std::filesystem::path candidate = table_dir / name;
    std::error_code ec;
    // status follows links. An error from it, such as denied access, skips the candidate instead
    // of failing the search.
    const auto status = std::filesystem::status(candidate, ec);
    if (!ec && std::filesystem::exists(status)) {
      chosen = candidate;
      exists = true;
      break;
    }
  }
  if (!exists) {
    return make_err(Bc5dError::not_found(caliber_inches));
  }

  // A failed load is not cached, so a later call for the same caliber tries the file again.
  auto loaded = Bc5dTable::load(chosen);
  if (!loaded) {
    return make_err(std::move(loaded).error());
  }
  // The key is absent here since the cache lookup above missed; the pointer returned refers to the
  // stored table.
  const auto inserted = tables.emplace(key, std::move(loaded).value()).first;
  return &inserted->second;
}

Result<double, Bc5dError> Bc5dTableManager::lookup(std::string_view drag_model,
                                                   double caliber_inches, double weight_grains,
                                                   double bc, double muzzle_velocity_fps,
                                                   double current_velocity_fps) {
  return lookup(Bc5dTable::drag_model_of(drag_model), caliber_inches, weight_grains, bc,
                muzzle_velocity_fps, current_velocity_fps);
}

Result<double, Bc5dError> Bc5dTableManager::lookup(DragModel drag_model, double caliber_inches,
                                                   double weight_grains, double bc,
                                                   double muzzle_velocity_fps,
                                                   double current_velocity_fps) {
  auto table = get_table(caliber_inches);
  if (!table) {
    return make_err(std::move(table).error());
  }
  const double factor = table.value()->interpolate(drag_model, weight_grains, bc,
                                                   muzzle_velocity_fps, current_velocity_fps);
  // A NaN factor (for instance from a NaN query) becomes the lower limit 0.5.
  if (std::isnan(factor)) {
    return 0.5;
  }
  // A factor of 1.7 becomes 1.5, and 0.3 becomes 0.5.
  return std::clamp(factor, 0.5, 1.5);
}

}  // namespace marvane

/*
 * Reads BCCR correction tables and answers lookups into them. load checks the magic and a version
 * that must be 1, reads the rest of the fixed header, and rejects any zero count. It settles the
 * total size before allocating, then reads the four axes and the data in file order, checksumming
 * only the data. lookup turns the drag model into a part index and each query into an axis
 * position, and correction_table_io::corner_sum_16 blends the surrounding values. BcTableError
 * carries its kind plus the I/O error or the version, which display turns into user text.
 */
#include "engine/bc_table.hpp"

#include <array>
#include <cstring>

namespace marvane {

namespace io = correction_table_io;

BcTableError BcTableError::from_io(io::IoError error) {
  BcTableError e;
  e.kind = Kind::Io;
  e.io = std::move(error);
  return e;
}

BcTableError BcTableError::of(Kind kind) {
  BcTableError e;
  e.kind = kind;
  return e;
}

BcTableError BcTableError::unsupported_version(std::uint32_t version) {
  BcTableError e;
  e.kind = Kind::UnsupportedVersion;
  e.version = version;
  return e;
}

std::string BcTableError::display() const {
  switch (kind) {
    case Kind::Io:
      return "IO error: " + io.message;
    case Kind::InvalidMagic:
      return "Invalid file magic (expected 'BCCR')";
    case Kind::UnsupportedVersion:
      return "Unsupported table version: " + std::to_string(version);
    case Kind::ChecksumMismatch:
      return "Data checksum mismatch";
    case Kind::InvalidDimensions:
      return "Invalid table dimensions";
  }
  // Reached only by a Kind value outside the named enumerators, since each named one returns
  // inside the switch.
  return "Invalid table dimensions";
}

namespace {

constexpr std::uint32_t kBccrVersion = 1;

// Unwraps a read or returns its failure as a BcTableError from the caller.
#define BCCR_TRY(var, expr)                                  \
  auto var##_result = (expr);                                \
  if (!var##_result) {                                       \
    return make_err(BcTableError::from_io(std::move(var##_result).error())); \
  }                                                          \
  auto var = std::move(var##_result).value()

}  // namespace

Result<BcCorrectionTable, BcTableError> BcCorrectionTable::load(const std::filesystem::path& path) {
  // Every read failure leaves through BCCR_TRY or an explicit check as a Kind::Io error, so a file
  // cut short never yields a partial table.
  BCCR_TRY(reader, io::LeFileReader::open(path));

  std::array<unsigned char, 4> magic{};
  {
    auto r = reader.read_exact(magic.data(), magic.size());
    if (!r) return make_err(BcTableError::from_io(std::move(r).error()));
  }
  if (std::memcmp(magic.data(), "BCCR", 4) != 0) {
    return make_err(BcTableError::of(BcTableError::Kind::InvalidMagic));
  }
  BCCR_TRY(version, reader.read_u32());
  if (version != kBccrVersion) {
    return make_err(BcTableError::unsupported_version(version));
  }

  // Rest of the 60-byte header.
  BCCR_TRY(ignored_word, reader.read_u32());
  // The counts come in this order in the header, but the data are laid out with the drag part
  // outermost, as the size call below passes them.
  BCCR_TRY(n_bc, reader.read_u32());
  BCCR_TRY(n_weight, reader.read_u32());
  BCCR_TRY(n_length, reader.read_u32());
  BCCR_TRY(n_velocity, reader.read_u32());
  BCCR_TRY(n_drag, reader.read_u32());
  BCCR_TRY(ignored_wide, reader.read_u64());
  BCCR_TRY(checksum, reader.read_u32());
  std::array<unsigned char, 16> reserved{};
  {
    auto r = reader.read_exact(reserved.data(), reserved.size());
    if (!r) return make_err(BcTableError::from_io(std::move(r).error()));
  }
  (void)ignored_word;
  (void)ignored_wide;

  // Zero counts are rejected here, so checked_table_size only ever sees positive dimensions.
  if (n_bc == 0 || n_weight == 0 || n_length == 0 || n_velocity == 0 || n_drag == 0) {
    return make_err(BcTableError::of(BcTableError::Kind::InvalidDimensions));
  }

  // The size is settled before anything is allocated. A table that is too
  // large still has its axes consumed first, so a file cut short inside
  // them reports the I/O error as it would for any other table.
  const auto total = io::checked_table_size({n_drag, n_bc, n_weight, n_length, n_velocity});
  if (!total) {
    // Only the four axes are skipped; the drag count has no axis of its own.
    for (const std::uint32_t count : {n_bc, n_weight, n_length, n_velocity}) {
      auto r = reader.skip_f32_array(count);
      if (!r) return make_err(BcTableError::from_io(std::move(r).error()));
    }
    return make_err(BcTableError::of(BcTableError::Kind::InvalidDimensions));
  }

  BcCorrectionTable table;
  {
    BCCR_TRY(axis, reader.read_f32_array(n_bc));
    table.bcs = std::move(axis);
  }
  {
    BCCR_TRY(axis, reader.read_f32_array(n_weight));
    table.weights = std::move(axis);
  }
  {
    BCCR_TRY(axis, reader.read_f32_array(n_length));
    table.lengths = std::move(axis);
  }
  {
    BCCR_TRY(axis, reader.read_f32_array(n_velocity));
    table.velocities = std::move(axis);
  }

  // Only the data values feed crc; the axes above were read without it.
  std::uint32_t crc = 0;
  {
    BCCR_TRY(values, reader.read_f32_array(*total, &crc));
    table.data = std::move(values);
  }
  // A stored checksum of 0 means the file carries none.
  if (checksum != 0 && checksum != crc) {
    return make_err(BcTableError::of(BcTableError::Kind::ChecksumMismatch));
  }

  // Recorded so lookup can bound its drag index and stride over the parts.
  table.num_drag_types = n_drag;
  table.version = kBccrVersion;
  return table;
}

#undef BCCR_TRY

// Unlike Bc5dTable, whose names fall back to G1, any name this test does not accept as G1 reads
// the G7 part here.
double BcCorrectionTable::lookup(std::string_view drag_model, double bc, double weight_grains,
                                 double length_inches, double velocity_fps) const {
  // Every name but G1 reads the second part.
  const DragModel model = io::is_drag_model_name(drag_model, '1') ? DragModel::G1 : DragModel::G7;
  return lookup(model, bc, weight_grains, length_inches, velocity_fps);
}

double BcCorrectionTable::lookup(DragModel drag_model, double bc, double weight_grains,
                                 double length_inches, double velocity_fps) const {
  // Resolved against num_drag_types, so a table holding a single part is still indexed within its
  // bounds.
  const std::size_t drag_index = io::drag_index(drag_model, num_drag_types);

  // Queries are narrowed to float to compare against the stored float axes; the positions follow
  // the data order bc, weight, length, velocity.
  const std::array<io::AxisPosition, 4> positions = {
      io::interp_idx(bcs, static_cast<float>(bc)),
      io::interp_idx(weights, static_cast<float>(weight_grains)),
      io::interp_idx(lengths, static_cast<float>(length_inches)),
      io::interp_idx(velocities, static_cast<float>(velocity_fps)),
  };
  // Four axes give 2⁴ = 16 corner values within the chosen drag part, weighted by the axis
  // positions.
  return io::corner_sum_16(data, num_drag_types, drag_index,
                           {bcs.size(), weights.size(), lengths.size(), velocities.size()},
                           positions);
}

// A table with 10 BCs, 8 weights, 6 lengths, 40 velocities and 2 parts gives "10x8x6x40x2".
std::string BcCorrectionTable::dimensions_str() const {
  return std::to_string(bcs.size()) + "x" + std::to_string(weights.size()) + "x" +
         std::to_string(lengths.size()) + "x" + std::to_string(velocities.size()) + "x" +
         std::to_string(num_drag_types);
}

// Forwards to the shared helper, the same one lookup uses.
io::AxisPosition BcCorrectionTable::interp_idx(const std::vector<float>& axis, float x) {
  return io::interp_idx(axis, x);
}

}  // namespace marvane

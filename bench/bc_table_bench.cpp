// Costs of the BC correction tables: one interpolated lookup (sixteen
// corner reads) for each format, and reading a BCCR file through the
// buffered reader.

#include <benchmark/benchmark.h>

#include "engine/bc_table.hpp"
#include "engine/bc_table_5d.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Gives n values start, start+step, and so on; ramp(10, 0.15f, 0.07f) runs from 0.15 to 0.78.
std::vector<float> ramp(std::size_t n, float start, float step) {
  std::vector<float> axis(n);
  for (std::size_t i = 0; i < n; ++i) axis[i] = start + step * static_cast<float>(i);
  return axis;
}

// Factors repeat every 97 entries and stay between 0.9 and about 1.098 (0.9 + 0.2 × 96/97).
std::vector<float> factors(std::size_t n) {
  std::vector<float> data(n);
  for (std::size_t i = 0; i < n; ++i) data[i] = 0.9f + 0.2f * static_cast<float>(i % 97) / 97.0f;
  return data;
}

// One factor per cell: 2 × 10 × 8 × 6 × n_velocity, which is 38,400 for 40 velocities. That
// velocity axis then runs from 500 to 4400 in steps of 100.
marvane::BcCorrectionTable bccr_table(std::size_t n_velocity) {
  marvane::BcCorrectionTable t;
  t.bcs = ramp(10, 0.15f, 0.07f);
  t.weights = ramp(8, 40.0f, 30.0f);
  t.lengths = ramp(6, 0.5f, 0.3f);
  t.velocities = ramp(n_velocity, 500.0f, 4000.0f / static_cast<float>(n_velocity));
  t.num_drag_types = 2;
  t.data = factors(2 * 10 * 8 * 6 * n_velocity);
  t.version = 1;
  return t;
}

void BM_BccrLookup(benchmark::State& state) {
  const marvane::BcCorrectionTable table = bccr_table(40);
  // v steps by 13.7 from 600 and wraps after 4400, so lookups move across velocity cells without
  // leaving that axis.
  double v = 600.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.lookup("G7", 0.462, 168.0, 1.21, v));
    v += 13.7;
    if (v > 4400.0) v = 600.0;
  }
}
BENCHMARK(BM_BccrLookup);

void BM_Bc5dCachedLookup(benchmark::State& state) {
  marvane::Bc5dTableManager manager("/nonexistent");
  marvane::Bc5dTable t;
  t.weights = ramp(8, 100.0f, 15.0f);
  t.bcs = ramp(12, 0.2f, 0.05f);
  t.muzzle_velocities = ramp(10, 2200.0f, 150.0f);
  t.current_velocities = ramp(40, 500.0f, 100.0f);
  t.num_drag_types = 2;
  t.data = factors(2 * 8 * 12 * 10 * 40);
  t.version = 2;
  // The table goes straight into the manager's map under the key for 0.308, the diameter each
  // lookup passes.
  manager.tables.emplace(marvane::bc_table_5d::caliber_key(0.308), std::move(t));
  double v = 600.0;
  for (auto _ : state) {
    auto r = manager.lookup("G7", 0.308, 168.0, 0.462, 2750.0, v);
    benchmark::DoNotOptimize(r.value());
    v += 13.7;
    if (v > 4400.0) v = 600.0;
  }
}
BENCHMARK(BM_Bc5dCachedLookup);

// Writes the value little-endian, so 1 becomes 01 00 00 00.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void put_floats(std::string& out, const std::vector<float>& values) {
  for (float f : values) {
    std::uint32_t bits;
    // memcpy copies the float's bit pattern without a pointer cast.
    std::memcpy(&bits, &f, sizeof bits);
    put_u32(out, bits);
  }
}

// Reads a BCCR file of 10 x 8 x 6 x N x 2 values (checksum checked).
void BM_BccrLoad(benchmark::State& state) {
  const auto t = bccr_table(static_cast<std::size_t>(state.range(0)));
  // The header is 60 bytes: the tag, two words, the five counts, eight zero bytes, the checksum
  // word and sixteen zero bytes. The axes and data follow, 153,916 bytes in all for 40 velocities.
  std::string bytes = "BCCR";
  put_u32(bytes, 1);
  put_u32(bytes, 0);
  for (std::size_t n : {t.bcs.size(), t.weights.size(), t.lengths.size(), t.velocities.size(),
                        t.num_drag_types}) {
    put_u32(bytes, static_cast<std::uint32_t>(n));
  }
  bytes.append(8, '\0');
  put_u32(bytes, 0);  // checksum off: measure the reading alone
  bytes.append(16, '\0');
  for (const auto* axis : {&t.bcs, &t.weights, &t.lengths, &t.velocities}) put_floats(bytes, *axis);
  put_floats(bytes, t.data);

  const auto path = std::filesystem::temp_directory_path() /
                    ("marvane-bench-" + std::to_string(::getpid()) + ".bccr");
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // first load.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  for (auto _ : state) {
    auto loaded = marvane::BcCorrectionTable::load(path);
    benchmark::DoNotOptimize(loaded.ok());
  }
  // Iterations times file size gives the read throughput.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
  std::filesystem::remove(path);
}
// These give files of 153,916 and 15,376,156 bytes.
BENCHMARK(BM_BccrLoad)->Arg(40)->Arg(4000);

}  // namespace

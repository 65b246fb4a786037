// Rendering the dope card of a typical run: a sampled trajectory every 10 m
// out to 1000 yards gives 83 rows, one page; 99 rows take two pages. The
// counter "bytes" is the size of the finished document.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/report/dope_card.hpp"
#include "app/report/pdf_writer.hpp"

namespace {

using marvane::DopeCardRow;

std::vector<DopeCardRow> card_rows(int count) {
  std::vector<DopeCardRow> rows;
  for (int i = 0; i < count; ++i) {
    const double n = i;
    rows.push_back({0.12 * n, 0.04 * n, 0.03 * n, static_cast<std::uint32_t>(100 + 11 * i)});
  }
  return rows;
}

void BM_GenerateDopeCard(benchmark::State& state) {
  marvane::PdfMetadata metadata;
  metadata.velocity_fps = 2700;
  metadata.bullet_weight_gr = 140;
  metadata.powder = "Varget";
  metadata.bullet_name = "ELD-M";
  const auto config = marvane::make_dope_card_config(metadata, marvane::DragModelArg::G7, 0.315);
  const auto rows = card_rows(static_cast<int>(state.range(0)));
  const marvane::DopeCardEnvironment environment;  // built-in fonts
  marvane::use_pdf_module_file(MARVANE_PDF_MODULE);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto pdf = marvane::generate_dope_card_pdf(config, rows, environment);
    if (!pdf) {
      state.SkipWithError(pdf.error().display.c_str());
      break;
    }
    bytes = pdf.value().size();
    benchmark::DoNotOptimize(pdf.value().data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GenerateDopeCard)->Arg(83)->Arg(99)->Unit(benchmark::kMillisecond);

}  // namespace

/*
 * Builds the cache location from the environment and fetches the BC5D table of one caliber. Each
 * failure becomes a two-line warning and an empty result, so the command carries on without the
 * table.
 */
#include "app/inputs/bc5d_download.hpp"

#include <string>

namespace marvane {

CacheEnvironment cache_environment(const Environment& environment) {
  CacheEnvironment cache;
  cache.xdg_cache_home = environment.variable("XDG_CACHE_HOME");
  if (auto home = home_folder(environment)) cache.home = std::move(*home);
  return cache;
}

std::optional<Bc5dTableManager> download_bc5d_tables(std::string_view table_url, bool refresh, double caliber_in,
                                                     const Environment& environment, Diagnostics& diagnostics) {
  // Indented to sit under the text that follows "Warning: " on the line before.
  constexpr std::string_view kContinuing = "         Continuing without BC5D correction table.";
  // The downloader's progress lines are forwarded to the diagnostics as they come.
  auto downloader = Bc5dDownloader::create(table_url, refresh, cache_environment(environment),
                                           [&diagnostics](std::string_view line) { diagnostics.line(line); });
  if (!downloader) {
    diagnostics.line("Warning: BC5D table download failed: " + downloader.error().message());
    diagnostics.line(kContinuing);
    return std::nullopt;
  }
  auto table = downloader->ensure_table(caliber_in);
  if (!table) {
    diagnostics.line("Warning: " + table.error().message());
    diagnostics.line(kContinuing);
    return std::nullopt;
  }
  // The manager is built on the exact file that ensure_table returned.
  return Bc5dTableManager::with_file(*table, caliber_in);
}

}  // namespace marvane

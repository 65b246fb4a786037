#pragma once

// --bc-table-auto for the commands that take a BC5D table: the table of the
// bullet's caliber fetched into the user's cache, read from exactly the file
// that was verified.

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/diagnostics.hpp"
#include "app/inputs/environment.hpp"
#include "engine/bc_table_5d.hpp"
#include "online/bc_table_download.hpp"

namespace marvane {

/// The cache root's inputs from the process environment: XDG_CACHE_HOME and
/// the user's home folder.
CacheEnvironment cache_environment(const Environment& environment);

/// Fetches (or finds in the cache) the BC5D table of the caliber (inches)
/// from the table server at `table_url`, always fetching anew with
/// `refresh`. Gives the tables to read, whose table of the caliber is the
/// file the manifest named and whose checksum was verified, or nothing after
/// a warning and "Continuing without BC5D correction table."; progress lines
/// go to the diagnostics.
std::optional<Bc5dTableManager> download_bc5d_tables(std::string_view table_url, bool refresh, double caliber_in,
                                                     const Environment& environment, Diagnostics& diagnostics);

}  // namespace marvane

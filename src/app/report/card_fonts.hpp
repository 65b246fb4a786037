#pragma once

// The dope card's fonts: found as <name>.ttf in the font folders, else the
// built-in Liberation Sans copies. A font file comes from outside the
// program, so it is read only when it is a regular file of sensible size,
// and is embedded whole once the PDF module has checked it; the built-in
// copies are known to be sound and are embedded as subsets.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_error.hpp"
#include "app/report/pdf_writer.hpp"
#include "common/result.hpp"

namespace marvane {

/// The largest font file read; real fonts for Latin text are well below.
inline constexpr std::size_t kMaxFontFileBytes = std::size_t{32} << 20;

/// The folders searched for font files, in order: "fonts" beside the running
/// executable, then <home>/.marvane/fonts; each is skipped when its base is
/// not known. The current folder is never searched.
std::vector<std::filesystem::path> dope_card_font_folders(
    const std::optional<std::filesystem::path>& executable, const std::optional<std::filesystem::path>& home);

/// The whole font file, refused with an error naming it when it is not a
/// regular file (a FIFO, a device, a folder; checked on the opened file, and
/// the opening never waits for a writer) or larger than kMaxFontFileBytes.
Result<std::string, AppError> read_font_file(const std::filesystem::path& path);

/// The bytes of the font file <name>.ttf from the first folder that has it,
/// else the built-in copy of "LiberationSans-Regular" or
/// "LiberationSans-Bold". A file that exists but cannot be read ends the
/// search with its error; any other name found nowhere fails with
/// "Font <name> not found".
Result<std::string, AppError> find_font_file(std::string_view name,
                                             const std::vector<std::filesystem::path>& folders);

/// Finds the font as find_font_file does and embeds it in the document: a
/// file whole, a built-in copy as a subset. A file the PDF module refuses
/// fails with an error naming it and the module's reason.
Result<PdfFontHandle, AppError> embed_card_font(PdfDocumentWriter& document, std::string_view name,
                                                const std::vector<std::filesystem::path>& folders);

}  // namespace marvane

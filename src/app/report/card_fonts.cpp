#include "app/report/card_fonts.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/inputs/file_system.hpp"
#include "app/report/builtin_fonts.hpp"
#include "common/file_io.hpp"
#include "common/text.hpp"

namespace marvane {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRegularFont = "LiberationSans-Regular";
constexpr std::string_view kBoldFont = "LiberationSans-Bold";

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string font_file_text(const fs::path& path) { return "font file " + debug_quote(path.string()); }

AppError too_large(const fs::path& path) {
  return io_error(font_file_text(path) + " is larger than " + std::to_string(kMaxFontFileBytes >> 20) + " MiB");
}

// The built-in copy of a font, if the program carries one by that name.
std::optional<std::string_view> builtin_font(std::string_view name) {
  if (name == kRegularFont) {
    return std::string_view(reinterpret_cast<const char*>(builtin_fonts::kLiberationSansRegular),
                            builtin_fonts::kLiberationSansRegularSize);
  }
  if (name == kBoldFont) {
    return std::string_view(reinterpret_cast<const char*>(builtin_fonts::kLiberationSansBold),
                            builtin_fonts::kLiberationSansBoldSize);
  }
  return std::nullopt;
}

// The first <name>.ttf that exists in the folders (a dangling link does not).
std::optional<fs::path> locate_font_file(std::string_view name, const std::vector<fs::path>& folders) {
  const std::string file_name = std::string(name) + ".ttf";
  for (const fs::path& folder : folders) {
    fs::path candidate = folder / file_name;
    struct stat st{};
    if (::stat(candidate.c_str(), &st) == 0) return candidate;
  }
  return std::nullopt;
}

AppError not_found(std::string_view name) { return AppError::message("Font " + std::string(name) + " not found"); }

// A card font as the search found it: its bytes, and the file they came
// from (none for a built-in copy, which is known to be sound).
struct FoundFont {
  std::string bytes;
  std::optional<fs::path> file;
};

// The one search behind reading and embedding a card font.
Result<FoundFont, AppError> find_font(std::string_view name, const std::vector<fs::path>& folders) {
  if (const auto file = locate_font_file(name, folders)) {
    auto bytes = read_font_file(*file);
    if (!bytes) return make_err(std::move(bytes).error());
    return FoundFont{std::move(*bytes), *file};
  }
  if (const auto builtin = builtin_font(name)) return FoundFont{std::string(*builtin), std::nullopt};
  return make_err(not_found(name));
}

}  // namespace

std::vector<fs::path> dope_card_font_folders(const std::optional<fs::path>& executable,
                                             const std::optional<fs::path>& home) {
  std::vector<fs::path> folders;
  if (executable) folders.push_back(executable->parent_path() / "fonts");
  if (home) folders.push_back(*home / ".marvane" / "fonts");
  return folders;
}

Result<std::string, AppError> read_font_file(const fs::path& path) {
  auto opened = open_regular_file(path);
  if (!opened) {
    const OpenFailure& failure = opened.error();
    if (failure.error == 0) {
      return make_err(io_error(font_file_text(path) + " is not a regular file: it is " + file_type_text(failure.type)));
    }
    return make_err(io_error("cannot open font file", path, failure.error));
  }
  const Descriptor file(*opened);
  // Refused by its size before reading, or once it grows past the limit.
  auto bytes = read_to_end(file.get(), kMaxFontFileBytes);
  if (bytes) return std::move(*bytes);
  if (bytes.error().too_large) return make_err(too_large(path));
  return make_err(io_error("cannot read font file", path, bytes.error().error));
}

Result<std::string, AppError> find_font_file(std::string_view name, const std::vector<fs::path>& folders) {
  auto found = find_font(name, folders);
  if (!found) return make_err(std::move(found).error());
  return std::move(found->bytes);
}

Result<PdfFontHandle, AppError> embed_card_font(PdfDocumentWriter& document, std::string_view name,
                                                const std::vector<fs::path>& folders) {
  auto found = find_font(name, folders);
  if (!found) return make_err(std::move(found).error());
  if (!found->file) return document.add_font(found->bytes, PdfFontEmbedding::Subset);
  auto font = document.add_font(found->bytes, PdfFontEmbedding::Whole);
  if (font) return font;
  // The module's reason, with the file it is about.
  std::string message = font_file_text(*found->file) + " is not a usable TrueType font: " + font.error().display;
  std::string debug = "PdfError { message: " + debug_quote(message) + " }";
  return make_err(AppError::with_debug(std::move(message), std::move(debug)));
}

}  // namespace marvane

#include "common/loadable_module.hpp"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>
#include <system_error>
#include <utility>

#include "common/executable_path.hpp"

namespace marvane {

namespace fs = std::filesystem;

std::vector<fs::path> module_folders(const fs::path& executable) {
  const fs::path folder = executable.parent_path();
  return {folder, (folder / ".." / "lib" / "marvane").lexically_normal()};
}

Result<const marvane_module_header*, std::string> open_module_file(const fs::path& file, const ModuleIdentity& identity) {
  // A path with a slash: the loader opens that file and searches nowhere.
  // RTLD_LAZY: the libraries the module brings bind their calls as they are
  // made, as they would linked into the executable; the module itself is
  // linked with -z now, so a symbol it needs and its libraries lack fails
  // here, not at a later call.
  // RTLD_LOCAL: the module's libraries do not serve the symbols of others.
  std::error_code ec;
  const fs::path absolute = file.is_absolute() ? file : fs::absolute(file, ec);
  if (ec) return make_err(file.string() + ": " + ec.message());
  void* handle = ::dlopen(absolute.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    std::string message = why ? why : "the dynamic loader gave no reason";
    // The loader names the file itself only when the module is the one it
    // could not read; a missing library the module needs comes unnamed.
    if (message.rfind(absolute.string(), 0) != 0) message = absolute.string() + ": " + message;
    return make_err(std::move(message));
  }
  auto refuse = [&](std::string message) {
    ::dlclose(handle);
    return make_err(absolute.string() + ": " + std::move(message));
  };
  ::dlerror();
  void* symbol = ::dlsym(handle, identity.entry_symbol);
  if (!symbol) return refuse(std::string("no entry point ") + identity.entry_symbol);
  const auto entry = reinterpret_cast<marvane_module_entry>(symbol);
  const marvane_module_header* header = entry();
  if (!header) return refuse(std::string("entry point ") + identity.entry_symbol + " gave no table");
  if (header->interface_version != identity.interface_version) {
    return refuse("interface version " + std::to_string(header->interface_version) + ", expected version " +
                  std::to_string(identity.interface_version));
  }
  if (header->table_size < identity.table_size) {
    return refuse("table of " + std::to_string(header->table_size) + " bytes, expected " +
                  std::to_string(identity.table_size));
  }
  return header;
}

Result<const marvane_module_header*, std::string> open_module(const ModuleIdentity& identity,
                                                                const std::optional<fs::path>& executable) {
  const std::string file_name(identity.file_name);
  if (!executable) return make_err(file_name + " cannot be found: the running program's own path is not known");
  const std::vector<fs::path> folders = module_folders(*executable);
  for (const fs::path& folder : folders) {
    const fs::path candidate = folder / file_name;
    struct stat st{};
    if (::stat(candidate.c_str(), &st) != 0) continue;
    return open_module_file(candidate, identity);
  }
  std::string message = file_name + " was not found in ";
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (i > 0) message += i + 1 == folders.size() ? " or " : ", ";
    message += folders[i].string();
  }
  return make_err(std::move(message));
}

Result<const marvane_module_header*, std::string> LazyModuleBase::header() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!outcome_) outcome_ = file_ ? open_module_file(*file_, identity_) : open_module(identity_, running_executable_path());
  return *outcome_;
}

void LazyModuleBase::use_file(fs::path file) {
  const std::lock_guard<std::mutex> lock(mutex_);
  file_ = std::move(file);
  outcome_.reset();
}

}  // namespace marvane

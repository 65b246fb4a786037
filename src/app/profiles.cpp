/*
 * Keeps named bullet-and-conditions profiles as JSON files in a per-user folder and carries out
 * the profile command. A file is read by the strict field reader into ProfileData, in the order of
 * kProfileFields. It is written back through to_json and write_replacing. Every store call looks
 * up the folder again through get_profiles_dir. Files keep the units they were saved in, and
 * load_profile_or_exit converts them to the run's unit system. run_profile dispatches the actions,
 * sending reports to standard output and confirmations to standard error.
 */
#include "app/profiles.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <nlohmann/json.hpp>

#include "app/output.hpp"
#include "app/strict_json.hpp"
#include "app/unit_converter.hpp"
#include "common/number_text.hpp"
#include "common/text.hpp"

namespace marvane {

namespace {

namespace fs = std::filesystem;
using strict_json::FieldSpec;
using strict_json::FieldType;
using strict_json::FieldValue;

// Wraps a message as an AppError whose debug form is IoError { message: "…" }, the form shared by
// every I/O failure in this file.
AppError io_error(std::string message) {
  std::string debug = "IoError { message: " + debug_quote(message) + " }";
  return AppError::with_debug(std::move(message), std::move(debug));
}

// Builds the message as the action, the quoted path, a colon and the system's text for err.
AppError io_error(const std::string& what, const std::string& path, int err) {
  return io_error(what + " " + debug_quote(path) + ": " + std::strerror(err));
}

// The fields of a profile file in declaration order; the first six are
// required, null is accepted only where the field is optional.
constexpr std::array<FieldSpec, 23> kProfileFields = {{
    {"name", FieldType::Text, false},
    {"velocity", FieldType::Number, false},
    {"bc", FieldType::Number, false},
    {"mass", FieldType::Number, false},
    {"diameter", FieldType::Number, false},
    {"drag_model", FieldType::Text, false},
    {"twist_rate", FieldType::Number, true},
    {"sight_height", FieldType::Number, true},
    {"zero_distance", FieldType::Number, true},
    {"units", FieldType::Text, false},
    {"temperature", FieldType::Number, false},
    {"pressure", FieldType::Number, false},
    {"humidity", FieldType::Number, false},
    {"altitude", FieldType::Number, false},
    {"bullet_name", FieldType::Text, true},
    {"created", FieldType::Text, true},
    {"wind_speed", FieldType::Number, true},
    {"wind_direction", FieldType::Number, true},
    {"shooting_angle", FieldType::Number, true},
    {"auto_zero", FieldType::Number, true},
    {"twist_right", FieldType::Boolean, true},
    {"use_bc_segments", FieldType::Boolean, true},
    {"bullet_length", FieldType::Number, true},
}};
// The first six entries of kProfileFields, name through drag_model, must be present. The reader is
// given this count, so reordering the array changes which fields are required.
constexpr std::size_t kRequiredProfileFields = 6;

// Copies a field into its target only when the field is present and holds the matching
// alternative. An absent field, or one of another type, leaves the target unchanged, so values set
// before the call survive.
void take(const std::optional<FieldValue>& v, std::string& out) {
  if (v && std::holds_alternative<std::string>(*v)) out = std::get<std::string>(*v);
}
void take(const std::optional<FieldValue>& v, double& out) {
  if (v && std::holds_alternative<double>(*v)) out = std::get<double>(*v);
}
void take(const std::optional<FieldValue>& v, std::optional<std::string>& out) {
  if (v && std::holds_alternative<std::string>(*v)) out = std::get<std::string>(*v);
}
void take(const std::optional<FieldValue>& v, std::optional<double>& out) {
  if (v && std::holds_alternative<double>(*v)) out = std::get<double>(*v);
}
void take(const std::optional<FieldValue>& v, std::optional<bool>& out) {
  if (v && std::holds_alternative<bool>(*v)) out = std::get<bool>(*v);
}

// Unset optionals become JSON null, so the keys that use these helpers are always written.
nlohmann::ordered_json optional_json(const std::optional<double>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}
nlohmann::ordered_json optional_json(const std::optional<std::string>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

// Reads the whole file in 16 KiB chunks, retrying open and read when a signal interrupts them
// (EINTR). A read error closes the descriptor before returning. The text is returned only when it
// is valid UTF-8.
Result<std::string, AppError> read_whole_file(const std::string& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return make_err(io_error("cannot open", path, errno));
  std::string text;
  std::array<char, 16384> buf{};
  while (true) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return make_err(io_error("cannot read", path, err));
    }
    if (n == 0) break;
    text.append(buf.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!is_valid_utf8(text)) {
    return make_err(io_error("profile file " + debug_quote(path) + " is not valid UTF-8"));
  }
  return text;
}

// Any stat failure counts as absent, not only a missing file.
bool entry_exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// The file name is the profile name plus .json; for example, name m1 in folder d gives d/m1.json.
std::string profile_path(const std::string& dir, std::string_view name) {
  return (fs::path(dir) / (std::string(name) + ".json")).string();
}

// Writes the text to a fresh file next to `path` and renames it over
// `path`, so that a failed write never leaves a truncated profile behind.
Result<Unit, AppError> write_replacing(const std::string& dir, const std::string& path,
                                       const std::string& base_name, const std::string& text) {
  // Temporary names have the form ".<name>.<16 hex digits>.tmp" in the same folder, so the rename
  // stays on one file system and list_profiles skips them by their extension. O_EXCL makes open
  // fail when the file already exists. Only that case (EEXIST) retries with a new random suffix,
  // up to 100 times; any other error returns at once.
  std::random_device rd;
  std::uniform_int_distribution<unsigned long long> pick;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%016llx", pick(rd));
    temp = (fs::path(dir) / ("." + base_name + "." + suffix + ".tmp")).string();
    do {
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != EEXIST) return make_err(io_error("cannot create", temp, errno));
  }
  if (fd < 0) return make_err(io_error("cannot create a temporary file in", dir, EEXIST));

  // Every failure after the file is created closes the descriptor if it is still open and removes
  // the temporary file, so no half-written .tmp file is left behind.
  auto fail = [&](const char* what, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return make_err(io_error(what, temp, err));
  };
  std::size_t done = 0;
  // A write may accept only part of the text, so the loop advances by the count written until
  // every byte is out.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // fsync runs before close and rename so the new contents are on disk before they replace the old
  // file.
  if (::fsync(fd) != 0) return fail("cannot write", errno);
  const int closed = ::close(fd);
  // fd is cleared before the close result is checked so that fail does not close the descriptor a
  // second time.
  fd = -1;
  if (closed != 0) return fail("cannot write", errno);
  // rename replaces the existing profile in one step, so a reader sees either the old file or the
  // new one.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return make_err(io_error("cannot replace", path, err));
  }
  return Unit{};
}

// The numbers a profile file can hold, with their JSON keys, for the check
// that refuses to store what could not be read back.
Result<Unit, AppError> check_finite(const ProfileData& p) {
  // The required numbers are wrapped as optionals too, so one loop checks both kinds; unset
  // optionals are skipped. A NaN or infinity would be written as JSON null, which the reader
  // refuses for the fields that do not accept null.
  const std::pair<const char*, std::optional<double>> numbers[] = {
      {"velocity", p.velocity},         {"bc", p.bc},
      {"mass", p.mass},                 {"diameter", p.diameter},
      {"twist_rate", p.twist_rate},     {"sight_height", p.sight_height},
      {"zero_distance", p.zero_distance}, {"temperature", p.temperature},
      {"pressure", p.pressure},         {"humidity", p.humidity},
      {"altitude", p.altitude},         {"wind_speed", p.wind_speed},
      {"wind_direction", p.wind_direction}, {"shooting_angle", p.shooting_angle},
      {"auto_zero", p.auto_zero},       {"bullet_length", p.bullet_length},
  };
  for (const auto& [key, value] : numbers) {
    if (value && !std::isfinite(*value)) {
      return make_err(AppError::message("profile '" + p.name + "' not saved: " + key +
                                        " must be a finite number (got " +
                                        format_number(*value) + ")"));
    }
  }
  return Unit{};
}

// Builds the ten-column, right-aligned number cell of the show box.
std::string row_value(double value, int decimals) { return fixed_right(value, 10, decimals); }

}  // namespace

// ---- the record and its JSON form -------------------------------------------

Result<ProfileData, AppError> ProfileData::from_json(std::string_view text) {
  // read_struct yields one optional value for each kProfileFields entry, in array order. The
  // indices below must follow that array.
  auto read = strict_json::read_struct(text, "ProfileData", kProfileFields, kRequiredProfileFields);
  if (!read) {
    const std::string shown = read.error().display();
    // A parse error keeps its displayed text and gets a JsonError debug form.
    return make_err(AppError::with_debug(shown, "JsonError { message: " + debug_quote(shown) + " }"));
  }
  const auto& v = read.value();
  ProfileData p;
  take(v[0], p.name);
  take(v[1], p.velocity);
  take(v[2], p.bc);
  take(v[3], p.mass);
  take(v[4], p.diameter);
  take(v[5], p.drag_model);
  take(v[6], p.twist_rate);
  take(v[7], p.sight_height);
  take(v[8], p.zero_distance);
  // units is optional in the file; without it, the profile is taken as imperial.
  p.units = default_unit_system();
  take(v[9], p.units);
  take(v[10], p.temperature);
  take(v[11], p.pressure);
  take(v[12], p.humidity);
  take(v[13], p.altitude);
  take(v[14], p.bullet_name);
  take(v[15], p.created);
  take(v[16], p.wind_speed);
  take(v[17], p.wind_direction);
  take(v[18], p.shooting_angle);
  take(v[19], p.auto_zero);
  take(v[20], p.twist_right);
  take(v[21], p.use_bc_segments);
  take(v[22], p.bullet_length);
  return p;
}

// ordered_json keeps keys in insertion order, which is the order of kProfileFields. The first
// sixteen keys are always written, with unset optionals as null. The last seven keys appear only
// when they are set.
Result<std::string, AppError> ProfileData::to_json(const ProfileData& p) {
  nlohmann::ordered_json j;
  j["name"] = p.name;
  j["velocity"] = p.velocity;
  j["bc"] = p.bc;
  j["mass"] = p.mass;
  j["diameter"] = p.diameter;
  j["drag_model"] = p.drag_model;
  j["twist_rate"] = optional_json(p.twist_rate);
  j["sight_height"] = optional_json(p.sight_height);
  j["zero_distance"] = optional_json(p.zero_distance);
  j["units"] = p.units;
  j["temperature"] = p.temperature;
  j["pressure"] = p.pressure;
  j["humidity"] = p.humidity;
  j["altitude"] = p.altitude;
  j["bullet_name"] = optional_json(p.bullet_name);
  j["created"] = optional_json(p.created);
  if (p.wind_speed) j["wind_speed"] = *p.wind_speed;
  if (p.wind_direction) j["wind_direction"] = *p.wind_direction;
  if (p.shooting_angle) j["shooting_angle"] = *p.shooting_angle;
  if (p.auto_zero) j["auto_zero"] = *p.auto_zero;
  if (p.twist_right) j["twist_right"] = *p.twist_right;
  if (p.use_bc_segments) j["use_bc_segments"] = *p.use_bc_segments;
  if (p.bullet_length) j["bullet_length"] = *p.bullet_length;
  return json_text(j);
}

std::string default_unit_system() { return "imperial"; }

// Returns the seconds since the epoch as decimal text. A clock set before the epoch gives "0".
std::string timestamp_string() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  return seconds < 0 ? "0" : std::to_string(seconds);
}

// ---- the store --------------------------------------------------------------

Result<Unit, AppError> check_profile_name(std::string_view name) {
  // The name becomes a file name inside the profiles folder. A '/' would reach another folder, and
  // a NUL would cut the path short at the system calls, so both are refused along with empty and
  // dot names.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return make_err(AppError::message(
        "Invalid profile name " + debug_quote(name) +
        ": a name must not be empty, \".\" or \"..\", and must not contain '/' or NUL"));
  }
  return Unit{};
}

// HOME is used when it is set and non-empty. Otherwise the password-database entry of the real
// user id supplies the home folder.
Result<std::string, AppError> get_profiles_dir() {
  std::string home;
  const char* env = std::getenv("HOME");
  if (env != nullptr && *env != '\0') {
    home = env;
  } else {
    const struct passwd* pw = ::getpwuid(::getuid());
    if (pw != nullptr && pw->pw_dir != nullptr && *pw->pw_dir != '\0') home = pw->pw_dir;
  }
  if (home.empty()) return make_err(AppError::message("Could not determine home directory"));

  // The folder is created on every call. create_directories reports no error when it already
  // exists.
  const fs::path dir = fs::path(home) / ".marvane" / "profiles";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    return make_err(io_error("cannot create the folder " + debug_quote(dir.string()) + ": " +
                             ec.message()));
  }
  return dir.string();
}

// Returns the profile in the units stored in its file; no conversion is made here.
Result<ProfileData, AppError> load_profile(std::string_view name) {
  if (auto ok = check_profile_name(name); !ok) return make_err(std::move(ok.error()));
  auto dir = get_profiles_dir();
  if (!dir) return make_err(std::move(dir.error()));
  const std::string path = profile_path(*dir, name);
  // This check comes first so a missing profile gets a hint to the list command instead of an open
  // error.
  if (!entry_exists(path)) {
    return make_err(AppError::message("Profile '" + std::string(name) +
                                      "' not found. Use 'marvane profile list' to see available profiles."));
  }
  auto text = read_whole_file(path);
  if (!text) return make_err(std::move(text.error()));
  return ProfileData::from_json(*text);
}

// The name and finiteness checks run before the folder is created or anything is written. The
// function returns the written path for the confirmation message.
Result<std::string, AppError> save_profile(const ProfileData& profile) {
  if (auto ok = check_profile_name(profile.name); !ok) return make_err(std::move(ok.error()));
  if (auto ok = check_finite(profile); !ok) return make_err(std::move(ok.error()));
  auto dir = get_profiles_dir();
  if (!dir) return make_err(std::move(dir.error()));
  const std::string path = profile_path(*dir, profile.name);
  auto text = ProfileData::to_json(profile);
  if (!text) return make_err(std::move(text.error()));
  if (auto written = write_replacing(*dir, path, profile.name, *text); !written) {
    return make_err(std::move(written.error()));
  }
  return path;
}

Result<std::vector<ProfileData>, AppError> list_profiles() {
  auto dir = get_profiles_dir();
  if (!dir) return make_err(std::move(dir.error()));
  std::error_code ec;
  fs::directory_iterator it(*dir, ec);
  if (ec) return make_err(io_error("cannot list " + debug_quote(*dir) + ": " + ec.message()));

  std::vector<ProfileData> profiles;
  // increment with an error code does not throw. An iteration error ends the loop, and the check
  // below reports it, dropping the profiles read so far.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    // Only .json entries are read. Files that cannot be read or parsed are skipped silently, so
    // one bad file does not hide the others.
    if (p.filename().extension() != ".json") continue;
    auto text = read_whole_file(p.string());
    if (!text) continue;
    auto profile = ProfileData::from_json(*text);
    if (!profile) continue;
    profiles.push_back(std::move(profile.value()));
  }
  if (ec) return make_err(io_error("cannot list " + debug_quote(*dir) + ": " + ec.message()));
  // Sorts by the name stored inside each file, which can differ from the file name. stable_sort
  // keeps equal names in the order the directory listed them.
  std::stable_sort(profiles.begin(), profiles.end(),
                   [](const ProfileData& a, const ProfileData& b) { return a.name < b.name; });
  return profiles;
}

// As in load_profile, any stat failure reports the profile as not found; otherwise the file is
// unlinked directly.
Result<Unit, AppError> delete_profile(std::string_view name) {
  if (auto ok = check_profile_name(name); !ok) return make_err(std::move(ok.error()));
  auto dir = get_profiles_dir();
  if (!dir) return make_err(std::move(dir.error()));
  const std::string path = profile_path(*dir, name);
  if (!entry_exists(path)) {
    return make_err(AppError::message("Profile '" + std::string(name) + "' not found."));
  }
  if (::unlink(path.c_str()) != 0) return make_err(io_error("cannot remove", path, errno));
  return Unit{};
}

// On failure, prints the error and ends the process with status 1, or 101 when a write failed. On
// success, the profile is returned in the run's units.
ProfileData load_profile_or_exit(std::string_view name, UnitSystem run_units) {
  auto profile = load_profile(name);
  if (!profile) {
    err_line("Error: " + profile.error().display);
    exit_process(1);
  }
  return convert_profile_units(*profile, run_units);
}

// ---- units ------------------------------------------------------------------

bool profile_is_metric(const ProfileData& profile) { return profile.units == "metric"; }

// units is rewritten to the target even when nothing is converted, so any stored value other than
// "metric" becomes "imperial" on an imperial run. bc, humidity, wind_direction, shooting_angle and
// the boolean fields have no units and are kept as they are.
ProfileData convert_profile_units(const ProfileData& profile, UnitSystem run_units) {
  const bool from_metric = profile_is_metric(profile);
  const bool to_metric = run_units == UnitSystem::Metric;
  ProfileData p = profile;
  p.units = to_metric ? "metric" : "imperial";
  if (from_metric == to_metric) return p;

  // Each conversion multiplies imperial → metric and divides back.
  auto scale = [to_metric](double v, double factor) { return to_metric ? v * factor : v / factor; };
  auto scale_opt = [&](std::optional<double>& v, double factor) {
    if (v) v = scale(*v, factor);
  };
  p.velocity = scale(p.velocity, 0.3048);       // fps ↔ m/s
  p.mass = scale(p.mass, 0.06479891);           // grains ↔ grams
  p.diameter = scale(p.diameter, 25.4);         // in ↔ mm
  scale_opt(p.twist_rate, 25.4);
  scale_opt(p.sight_height, 25.4);
  scale_opt(p.bullet_length, 25.4);
  scale_opt(p.zero_distance, 0.9144);           // yd ↔ m
  scale_opt(p.auto_zero, 0.9144);
  scale_opt(p.wind_speed, 0.44704);             // mph ↔ m/s
  p.pressure = scale(p.pressure, 33.8639);      // inHg ↔ hPa
  p.altitude = scale(p.altitude, 0.3048);       // ft ↔ m
  // Temperature has an offset, so it cannot use scale. For example, 59 °F gives (59 − 32) × 5 / 9
  // = 15 °C, and 15 °C gives 15 × 9 / 5 + 32 = 59 °F.
  p.temperature = to_metric ? (p.temperature - 32.0) * 5.0 / 9.0 : p.temperature * 9.0 / 5.0 + 32.0;
  return p;
}

// ---- reports ----------------------------------------------------------------

std::string format_profile_list(const std::vector<ProfileData>& profiles) {
  // Numbers are shown as stored, each in its own profile's units, with no unit column.
  if (profiles.empty()) {
    return "No saved profiles. Use 'marvane profile save <name> ...' to create one.\n";
  }
  std::string out;
  out += "Saved Profiles:\n";
  out += "┌────────────────────┬────────┬───────┬────────┬──────────┬──────────┐\n";
  out += "│ Name               │ Vel    │ BC    │ Mass   │ Diameter │ Drag     │\n";
  out += "├────────────────────┼────────┼───────┼────────┼──────────┼──────────┤\n";
  // Cell widths match the border: name 18, velocity 7, BC 6, mass 7, diameter 9 and drag 8. A
  // longer name or drag model is kept whole and pushes the rest of its row to the right.
  for (const auto& p : profiles) {
    out += "│ " + pad_right(p.name, 18) + " │" + fixed_right(p.velocity, 7, 0) + " │" +
           fixed_right(p.bc, 6, 3) + " │" + fixed_right(p.mass, 7, 1) + " │" +
           fixed_right(p.diameter, 9, 3) + " │ " + pad_right(p.drag_model, 8) + " │\n";
  }
  out += "└────────────────────┴────────┴───────┴────────┴──────────┴──────────┘\n";
  return out;
}

std::string format_profile_show(const ProfileData& p) {
  // Units follow the profile's own units field. Each standard row is an 18-column label, a
  // 10-column value and a 14-column unit cell, 42 columns in all like the box borders; plain is
  // the unit cell with no unit in it.
  const bool metric = profile_is_metric(p);
  auto unit = [metric](const char* imperial, const char* si) {
    return " " + pad_right(metric ? si : imperial, 10) + "  ║\n";
  };
  const std::string plain = "             ║\n";
  std::string out = "\nProfile: " + p.name + "\n" + box_top() + "\n";
  out += "║  Velocity:      " + row_value(p.velocity, 1) + unit("fps", "m/s");
  out += "║  BC:            " + row_value(p.bc, 4) + plain;
  out += "║  Mass:          " + row_value(p.mass, 1) + unit("gr", "g");
  out += "║  Diameter:      " + row_value(p.diameter, 3) + unit("in", "mm");
  out += "║  Drag model:    " + pad_left(p.drag_model, 10) + plain;
  if (p.twist_rate) out += "║  Twist rate:    " + row_value(*p.twist_rate, 1) + plain;
  if (p.sight_height) out += "║  Sight height:  " + row_value(*p.sight_height, 2) + unit("in", "mm");
  if (p.zero_distance) out += "║  Zero distance: " + row_value(*p.zero_distance, 0) + unit("yd", "m");
  if (p.bullet_name) out += "║  Bullet:        " + pad_right(*p.bullet_name, 24) + "  ║\n";
  if (p.wind_speed) out += "║  Wind speed:    " + row_value(*p.wind_speed, 1) + unit("mph", "m/s");
  if (p.wind_direction) out += "║  Wind dir:      " + row_value(*p.wind_direction, 1) + "°            ║\n";
  if (p.shooting_angle) out += "║  Shoot angle:   " + row_value(*p.shooting_angle, 1) + "°            ║\n";
  if (p.auto_zero) out += "║  Auto-zero:     " + row_value(*p.auto_zero, 0) + unit("yd", "m");
  // Boolean rows appear only when the option is set. A false value prints Left or Disabled.
  if (p.twist_right) out += "║  Twist:         " + pad_left(*p.twist_right ? "Right" : "Left", 10) + plain;
  if (p.use_bc_segments) {
    out += "║  BC segments:   " + pad_left(*p.use_bc_segments ? "Enabled" : "Disabled", 10) + plain;
  }
  if (p.bullet_length) out += "║  Bullet length: " + row_value(*p.bullet_length, 3) + unit("in", "mm");
  out += "║  Temperature:   " + row_value(p.temperature, 1) + unit("°F", "°C");
  out += "║  Pressure:      " + row_value(p.pressure, 2) + unit("inHg", "hPa");
  out += "║  Humidity:      " + row_value(p.humidity, 1) + "%            ║\n";
  out += "║  Altitude:      " + row_value(p.altitude, 0) + unit("ft", "m");
  out += box_bottom() + "\n";
  return out;
}

// ---- the profile command ----------------------------------------------------

Result<ProfileData, AppError> profile_from_save_options(const profile_action::Save& save,
                                                        UnitSystem units) {
  // Temperature and pressure are resolved first, so a refused value stops the save before the
  // record is built.
  const bool imperial = units == UnitSystem::Imperial;
  auto temperature = UnitConverter::resolve_temperature(save.temperature, imperial);
  if (!temperature) return make_err(AppError::message(temperature.error()));
  auto pressure = UnitConverter::resolve_pressure(save.pressure, imperial);
  if (!pressure) return make_err(AppError::message(pressure.error()));

  ProfileData p;
  p.name = save.name;
  p.velocity = save.velocity;
  p.bc = save.bc;
  p.mass = save.mass;
  p.diameter = save.diameter;
  // Any drag model other than G7 is stored as G1.
  p.drag_model = save.drag_model == DragModelArg::G7 ? "G7" : "G1";
  p.twist_rate = save.twist_rate;
  p.sight_height = save.sight_height;
  p.zero_distance = save.zero_distance;
  p.units = imperial ? "imperial" : "metric";
  p.temperature = *temperature;
  p.pressure = *pressure;
  p.humidity = save.humidity;
  p.altitude = save.altitude;
  p.bullet_name = save.bullet_name;
  // created always holds this save's time, so saving over an existing profile does not keep the
  // earlier file's value.
  p.created = timestamp_string();
  p.wind_speed = save.wind_speed;
  p.wind_direction = save.wind_direction;
  p.shooting_angle = save.shooting_angle;
  p.auto_zero = save.auto_zero;
  p.twist_right = save.twist_right;
  p.use_bc_segments = save.use_bc_segments;
  p.bullet_length = save.bullet_length;
  return p;
}

// Save and Delete confirm on standard error, while List and Show print on standard output. Show
// uses load_profile, so it prints the profile in its stored units rather than the run's.
Result<Unit, AppError> run_profile(const ProfileAction& action, UnitSystem units) {
  if (const auto* save = std::get_if<profile_action::Save>(&action)) {
    auto profile = profile_from_save_options(*save, units);
    if (!profile) return make_err(std::move(profile.error()));
    auto path = save_profile(*profile);
    if (!path) return make_err(std::move(path.error()));
    err_line("Profile '" + save->name + "' saved to " + debug_quote(*path));
    return Unit{};
  }
  if (std::holds_alternative<profile_action::List>(action)) {
    auto profiles = list_profiles();
    if (!profiles) return make_err(std::move(profiles.error()));
    out_write(format_profile_list(*profiles));
    return Unit{};
  }
  if (const auto* show = std::get_if<profile_action::Show>(&action)) {
    auto profile = load_profile(show->name);
    if (!profile) return make_err(std::move(profile.error()));
    out_write(format_profile_show(*profile));
    return Unit{};
  }
  // Any action that is not Save, List or Show is handled as Delete here.
  const auto& del = std::get<profile_action::Delete>(action);
  if (auto done = delete_profile(del.name); !done) return make_err(std::move(done.error()));
  err_line("Profile '" + del.name + "' deleted.");
  return Unit{};
}

}  // namespace marvane

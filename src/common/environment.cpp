/*
 * ProcessEnvironment reads variables through getenv and the home folder from the user database
 * entry of the real user id. FixedEnvironment answers both questions from a map and a stored
 * value. user_home works through either one, preferring HOME over the account entry.
 */
#include "common/environment.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace marvane {

std::optional<std::string> ProcessEnvironment::variable(std::string_view name) const {
  // getenv needs a NUL-terminated name, which a string_view does not guarantee, so a std::string
  // is built from it.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> ProcessEnvironment::account_home() const {
  // The entry's text is copied at once into the returned string.
  const struct passwd* pw = ::getpwuid(::getuid());
  if (pw == nullptr || pw->pw_dir == nullptr) return std::nullopt;
  return std::string(pw->pw_dir);
}

FixedEnvironment::FixedEnvironment(Variables variables, std::optional<std::string> account_home)
    : variables_(std::move(variables)), account_home_(std::move(account_home)) {}

std::optional<std::string> FixedEnvironment::variable(std::string_view name) const {
  // The transparent comparator lets find take the string_view directly.
  const auto it = variables_.find(name);
  if (it == variables_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FixedEnvironment::account_home() const { return account_home_; }

std::optional<std::filesystem::path> user_home(const Environment& environment) {
  // An empty HOME counts as unset: with HOME="" and an account home of "/x", the result is "/x".
  if (auto home = environment.variable("HOME"); home && !home->empty()) return std::filesystem::path(*home);
  if (auto home = environment.account_home(); home && !home->empty()) return std::filesystem::path(*home);
  return std::nullopt;
}

}  // namespace marvane

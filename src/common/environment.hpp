#pragma once

// The process environment as the program sees it: variables and the user
// database, behind a small interface so tests can stand in for both, and
// the user's home folder found through it.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace marvane {

class Environment {
 public:
  virtual ~Environment() = default;

  /// The variable's value; nullopt when it is not set.
  virtual std::optional<std::string> variable(std::string_view name) const = 0;
  /// The home folder of the running user in the user database; nullopt
  /// when there is none.
  virtual std::optional<std::string> account_home() const = 0;
};

/// The real environment of this process.
class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string> variable(std::string_view name) const override;
  std::optional<std::string> account_home() const override;
};

/// A fixed set of variables and an account home, for tests.
class FixedEnvironment final : public Environment {
 public:
  using Variables = std::map<std::string, std::string, std::less<>>;

  explicit FixedEnvironment(Variables variables, std::optional<std::string> account_home = std::nullopt);
  std::optional<std::string> variable(std::string_view name) const override;
  std::optional<std::string> account_home() const override;

 private:
  Variables variables_;
  std::optional<std::string> account_home_;
};

/// The user's home folder: HOME when set and not empty, else the user
/// database's entry when not empty; nullopt when neither names one.
std::optional<std::filesystem::path> user_home(const Environment& environment);

}  // namespace marvane

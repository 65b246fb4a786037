/*
 * Checks how the home folder is found: the HOME variable when it is set and non-empty, otherwise
 * the account's home from the user database, which is the second FixedEnvironment argument.
 * profiles_folder appends .marvane/profiles to that home and fails whenever home_folder does.
 */
#include "app/inputs/environment.hpp"

#include <gtest/gtest.h>

namespace marvane {
namespace {

using Vars = FixedEnvironment::Variables;

TEST(Environment, HomeFromTheVariableElseTheUserDatabase) {
  struct Case {
    const char* what;
    FixedEnvironment env;
    const char* home;  // nullptr: none can be found
  };
  const Case cases[] = {
      {"variable", FixedEnvironment(Vars{{"HOME", "/home/a"}}, "/home/db"), "/home/a"},
      {"empty variable", FixedEnvironment(Vars{{"HOME", ""}}, "/home/db"), "/home/db"},
      {"no variable", FixedEnvironment(Vars{}, "/home/db"), "/home/db"},
      {"nothing", FixedEnvironment(Vars{{"HOME", ""}}, ""), nullptr},
      {"no account", FixedEnvironment(Vars{}), nullptr},
  };
  for (const Case& c : cases) {
    auto home = home_folder(c.env);
    if (c.home == nullptr) {
      ASSERT_FALSE(home.ok()) << c.what;
      EXPECT_EQ(home.error().display, "Could not determine home directory");
      EXPECT_FALSE(profiles_folder(c.env).ok()) << c.what;
    } else {
      ASSERT_TRUE(home.ok()) << c.what;
      EXPECT_EQ(*home, c.home) << c.what;
      EXPECT_EQ(profiles_folder(c.env).value(), std::filesystem::path(c.home) / ".marvane" / "profiles");
    }
  }
}

TEST(Environment, ProcessEnvironmentReadsTheRealVariables) {
  const ProcessEnvironment env;
  EXPECT_EQ(env.variable("MARVANE_SURELY_UNSET_VARIABLE"), std::nullopt);
  // Presence is compared with getenv, so this holds whether or not PATH is set where the test
  // runs.
  EXPECT_EQ(env.variable("PATH").has_value(), std::getenv("PATH") != nullptr);
}

}  // namespace
}  // namespace marvane

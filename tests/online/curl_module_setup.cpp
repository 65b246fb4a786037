// The in-process tests run from the tests' build folder, where the HTTP
// module is not: they open the one built for the executable.

#include <gtest/gtest.h>

#include "online/http_client.hpp"

namespace {

class CurlModuleFromTheBuild : public ::testing::Environment {
 public:
  void SetUp() override { marvane::use_curl_module_file(MARVANE_CURL_MODULE); }
};

[[maybe_unused]] const ::testing::Environment* const kCurlModule =
    ::testing::AddGlobalTestEnvironment(new CurlModuleFromTheBuild);

}  // namespace

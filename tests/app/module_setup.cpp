// The in-process tests run from the tests' build folder, where the loadable
// modules are not: they open the ones built for the executable.

#include <gtest/gtest.h>

#include "app/report/pdf_writer.hpp"
#include "online/http_client.hpp"

namespace {

class ModulesFromTheBuild : public ::testing::Environment {
 public:
  void SetUp() override {
    marvane::use_pdf_module_file(MARVANE_PDF_MODULE);
    marvane::use_curl_module_file(MARVANE_CURL_MODULE);
  }
};

[[maybe_unused]] const ::testing::Environment* const kModules =
    ::testing::AddGlobalTestEnvironment(new ModulesFromTheBuild);

}  // namespace

// The in-process tests run from the tests' build folder, where the PDF
// module is not: they open the one built for the executable.

#include <gtest/gtest.h>

#include "app/report/pdf_writer.hpp"

namespace {

class PdfModuleFromTheBuild : public ::testing::Environment {
 public:
  void SetUp() override { marvane::use_pdf_module_file(MARVANE_PDF_MODULE); }
};

[[maybe_unused]] const ::testing::Environment* const kPdfModule =
    ::testing::AddGlobalTestEnvironment(new PdfModuleFromTheBuild);

}  // namespace

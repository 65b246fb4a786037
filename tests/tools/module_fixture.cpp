// A loadable module for the loader's tests. Its table is
// module_fixture_api (version 7, one function that answers 42); other entry
// points give no table, a table one function short, or another version.

#include "common/module_abi.h"

extern "C" {

typedef struct module_fixture_api {
  marvane_module_header header;
  int (*answer)(void);
} module_fixture_api;

static int answer() { return 42; }

static const module_fixture_api kGood = {{7, sizeof(module_fixture_api)}, answer};
static const module_fixture_api kShort = {{7, sizeof(marvane_module_header)}, nullptr};
static const module_fixture_api kNewer = {{8, sizeof(module_fixture_api)}, answer};

MARVANE_MODULE_EXPORT const marvane_module_header* fixture_good(void) { return &kGood.header; }
MARVANE_MODULE_EXPORT const marvane_module_header* fixture_short(void) { return &kShort.header; }
MARVANE_MODULE_EXPORT const marvane_module_header* fixture_newer(void) { return &kNewer.header; }
MARVANE_MODULE_EXPORT const marvane_module_header* fixture_none(void) { return nullptr; }
}

/*
 * The start of every loadable module's function table.
 *
 * A loadable module is a shared object the executable opens on first use, so
 * that the libraries behind a rarely used feature (and the C++ runtime they
 * bring) stay out of every other run. Its one exported entry point is an
 * extern "C" function without arguments that returns a pointer to a table of
 * plain C function pointers, whose first member is this header. Only C types
 * cross the boundary: the executable carries its own C++ runtime, the module
 * uses the system's, so no C++ object, exception or allocation may pass from
 * one to the other.
 *
 * The interface version names the exact layout and meaning of the table; a
 * module built for another version is refused. table_size is sizeof the
 * module's table, so a table that is shorter than the executable expects is
 * refused too.
 */
#ifndef MARVANE_COMMON_MODULE_ABI_H
#define MARVANE_COMMON_MODULE_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct marvane_module_header {
  uint32_t interface_version;
  uint32_t table_size;
} marvane_module_header;

/* The type of every module's entry point. */
typedef const marvane_module_header* (*marvane_module_entry)(void);

/* Marks a module's entry point as the one symbol the module exports. */
#define MARVANE_MODULE_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
}
#endif

#endif

#pragma once

// Checked writes to the standard streams. A write that fails (a closed
// pipe, a full disk) is remembered; later writes are skipped and the entry
// point ends the run with status 101.

#include <string_view>

namespace marvane {

/// Results go to standard output.
void out_write(std::string_view text);
/// Text and a line feed on standard output.
void out_line(std::string_view text);

/// Standard error; commands reach it through their Diagnostics sink.
void err_write(std::string_view text);
void err_line(std::string_view text);

/// Flushes both streams; true when every write so far (including writes
/// made through std::cout/std::cerr or stdio) has succeeded.
bool flush_standard_streams();

/// True once a write to standard output or standard error has failed.
bool standard_stream_failed();

/// The system error (errno) of the first failed write to standard output,
/// or 0 when none has failed.
int standard_output_error();

/// Records that a branch has printed its own message about a failed write,
/// so that the entry point's generic one is left out.
void mark_output_failure_reported();

/// Status 101 and its one-line diagnostic on standard error (which may fail
/// too). Used when a write failed.
inline constexpr int kInternalFailureStatus = 101;

/// The status to end with once everything is printed: the given one, or 101
/// (with its diagnostic) when a write failed.
int final_status(int status);

}  // namespace marvane

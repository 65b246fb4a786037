/*
 * Sends report text to the C standard streams and keeps a failed flag per stream, so once a write
 * fails, later writes to that stream are skipped. final_status turns any failure into exit status
 * 101. The first errno seen on standard output is kept for callers that word their own message.
 */
#include "app/report/streams.hpp"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

namespace marvane {
namespace {

bool g_out_failed = false;
bool g_err_failed = false;
int g_out_errno = 0;
bool g_failure_reported = false;

// errno is saved only on the first failure of standard output, so later failures cannot overwrite
// the cause.
void note_failure(std::FILE* stream, bool& failed) {
  if (!failed && stream == stdout) g_out_errno = errno;
  failed = true;
}

void checked_write(std::FILE* stream, bool& failed, std::string_view text) {
  // A short fwrite count marks the stream failed; empty text is never passed to fwrite.
  if (failed || text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) note_failure(stream, failed);
}

}  // namespace

void out_write(std::string_view text) { checked_write(stdout, g_out_failed, text); }

void out_line(std::string_view text) {
  out_write(text);
  out_write("\n");
}

void err_write(std::string_view text) { checked_write(stderr, g_err_failed, text); }

void err_line(std::string_view text) {
  err_write(text);
  err_write("\n");
}

bool flush_standard_streams() {
  std::cout.flush();
  std::cerr.flush();
  // Checking ferror and the iostream fail state also catches failures of writes that bypassed
  // out_write.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || std::cout.fail()) note_failure(stdout, g_out_failed);
  if (std::fflush(stderr) != 0 || std::ferror(stderr) || std::cerr.fail()) note_failure(stderr, g_err_failed);
  return !g_out_failed && !g_err_failed;
}

bool standard_stream_failed() { return g_out_failed || g_err_failed; }

int standard_output_error() { return g_out_errno; }

void mark_output_failure_reported() { g_failure_reported = true; }

int final_status(int status) {
  if (flush_standard_streams()) return status;
  // If a branch already printed its own message, no generic line is added, but the status is still
  // 101.
  if (g_failure_reported) return kInternalFailureStatus;
  const char* which = g_out_failed ? "standard output" : "standard error";
  std::string line = std::string("marvane: failed writing to ") + which + "\n";
  // Best effort: standard error itself may be the stream that failed.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return kInternalFailureStatus;
}

}  // namespace marvane

#pragma once

// Shared pieces of every report: checked writes to the standard streams, the
// 42-column console box, padded number cells and JSON printing.
//
// A write that fails (a closed pipe, a full disk) is remembered; later
// writes are skipped and the entry point ends the run with status 101.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/app_error.hpp"
#include "common/result.hpp"

namespace marvane {

// ---- standard streams ------------------------------------------------------

// Results go to standard output.
void out_write(std::string_view text);
void out_line(std::string_view text);  // text and a line feed

// Progress, notes, warnings and errors go to standard error.
void err_write(std::string_view text);
void err_line(std::string_view text);

// Flushes both streams; true when every write so far (including writes made
// through std::cout/std::cerr or stdio) has succeeded.
bool flush_standard_streams();

// True once a write to standard output or standard error has failed.
bool standard_stream_failed();

// The system error (errno) of the first failed write to standard output,
// or 0 when none has failed.
int standard_output_error();

// Prints a branch's own message about a failed write on standard error in
// place of the entry point's generic one.
void report_output_failure(std::string_view message);

// Status 101 and its one-line diagnostic on standard error (which may fail
// too). Used when a write failed.
inline constexpr int kInternalFailureStatus = 101;

// Ends the process with the given status after flushing both streams; a
// failed write turns the status into 101. For branches that end the run
// themselves after printing their message.
[[noreturn]] void exit_process(int status);

// The status to end with once everything is printed: the given one, or 101
// (with its diagnostic) when a write failed.
int final_status(int status);

// ---- console boxes ---------------------------------------------------------

// "╔" + 40 × "═" + "╗", "╠" … "╣", "╚" … "╝".
std::string box_top();
std::string box_separator();
std::string box_bottom();

// n copies of a text.
std::string repeat(std::string_view text, std::size_t count);

// Number of characters (code points) of a UTF-8 text.
std::size_t text_width(std::string_view text);

// Text filled with blanks to at least width characters: left-aligned
// (blanks after) and right-aligned (blanks before). Longer text is kept.
std::string pad_right(std::string_view text, std::size_t width);
std::string pad_left(std::string_view text, std::size_t width);

// A number with a fixed count of decimals (NaN, inf, -inf spelled so),
// right-aligned in width characters.
std::string fixed_right(double value, std::size_t width, int decimals);

// ---- JSON ------------------------------------------------------------------

// Pretty-printed JSON text with two-space indentation, non-finite numbers
// as null, without a final line feed. Fails on text that is not UTF-8.
Result<std::string, AppError> json_text(const nlohmann::ordered_json& value);
Result<std::string, AppError> json_text(const nlohmann::json& value);

// The pretty-printed JSON and a line feed on standard output.
Result<Unit, AppError> print_json(const nlohmann::ordered_json& value);
Result<Unit, AppError> print_json(const nlohmann::json& value);

}  // namespace marvane

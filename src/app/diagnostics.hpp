#pragma once

// The one way notes, warnings and progress reach the user: a sink that the
// entry point points at standard error and tests point at a string.

#include <string>
#include <string_view>

namespace marvane {

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;

  /// Writes text as it is; it may hold several lines, each ending in a
  /// line feed.
  virtual void write(std::string_view text) = 0;

  /// Writes one line and its line feed.
  void line(std::string_view text);
};

/// Diagnostics on the process's standard error (checked writes: a failed
/// write is remembered and turns the exit status into 101).
class StandardErrorDiagnostics final : public Diagnostics {
 public:
  void write(std::string_view text) override;
};

/// Diagnostics kept in memory, for tests and for text that is examined
/// before it is shown.
class CapturedDiagnostics final : public Diagnostics {
 public:
  void write(std::string_view text) override;
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace marvane

/*
 * Declares one possible_value and one as_word overload per value enum, then specialises
 * cli::WordSet for each enum. Each specialisation holds a constexpr array of Word entries
 * (variant, word, and optionally help text and aliases) in the enum's declaration order, plus the
 * enum's name as text.
 */
#pragma once

// The words of the marvane command line's value enums: how each variant is
// written, helped and aliased, in the order every listing shows them.

#include <array>
#include <string_view>

#include "cli/binding.hpp"
#include "cli/definition.hpp"
#include "cli/value_enums.hpp"

namespace marvane {

/// The word, help text and aliases of each variant, as the parser lists them.
cli::PossibleValue possible_value(UnitSystem v);
// One overload per enum in value_enums.hpp, matched by the argument's type.
cli::PossibleValue possible_value(OutputFormat v);
cli::PossibleValue possible_value(MonteCarloOutput v);
cli::PossibleValue possible_value(DragModelArg v);
cli::PossibleValue possible_value(AdjustmentUnit v);
cli::PossibleValue possible_value(WindShearModelArg v);
cli::PossibleValue possible_value(CompletionShell v);

/// The canonical word of a variant ("metric", "power_law", "g7", ...). For
/// WindShearModelArg it is also the model name handed to the engine.
std::string_view as_word(UnitSystem v);
std::string_view as_word(OutputFormat v);
std::string_view as_word(MonteCarloOutput v);
std::string_view as_word(DragModelArg v);
std::string_view as_word(AdjustmentUnit v);
// Gives the underscore form, such as "power_law" for PowerLaw, never one of its aliases.
std::string_view as_word(WindShearModelArg v);
std::string_view as_word(CompletionShell v);

}  // namespace marvane

namespace marvane::cli {

template <>
struct WordSet<UnitSystem> {
  // The array length must equal the number of entries listed; here 2, one per UnitSystem variant.
  static constexpr std::array<Word<UnitSystem>, 2> words = {{
      {UnitSystem::Metric, "metric", "Metric units (m/s, kg, meters, Celsius)"},
      {UnitSystem::Imperial, "imperial", "Imperial units (fps, grains, yards, Fahrenheit)"},
  }};
  // The enum's own name spelled as text.
  static constexpr std::string_view type = "UnitSystem";
};

template <>
struct WordSet<OutputFormat> {
  // These entries give only a variant and its word, with no help text or aliases.
  static constexpr std::array<Word<OutputFormat>, 4> words = {{
      {OutputFormat::Json, "json"},
      {OutputFormat::Csv, "csv"},
      {OutputFormat::Table, "table"},
      {OutputFormat::Pdf, "pdf"},
  }};
  static constexpr std::string_view type = "OutputFormat";
};

template <>
struct WordSet<MonteCarloOutput> {
  static constexpr std::array<Word<MonteCarloOutput>, 3> words = {{
      {MonteCarloOutput::Summary, "summary"},
      {MonteCarloOutput::Full, "full"},
      {MonteCarloOutput::Statistics, "statistics"},
  }};
  static constexpr std::string_view type = "MonteCarloOutput";
};

template <>
struct WordSet<DragModelArg> {
  static constexpr std::array<Word<DragModelArg>, 2> words = {{
      {DragModelArg::G1, "g1"},
      {DragModelArg::G7, "g7"},
  }};
  static constexpr std::string_view type = "DragModelArg";
};

template <>
struct WordSet<AdjustmentUnit> {
  // The third field is the help text shown next to each word.
  static constexpr std::array<Word<AdjustmentUnit>, 2> words = {{
      {AdjustmentUnit::Mil, "mil", "Milliradians (1 MIL = 3.6 inches at 100 yards)"},
      {AdjustmentUnit::Moa, "moa", "Minutes of Angle (1 MOA = 1.047 inches at 100 yards)"},
  }};
  static constexpr std::string_view type = "AdjustmentUnit";
};

template <>
struct WordSet<WindShearModelArg> {
  // Five entries, one per WindShearModelArg variant, in declaration order.
  static constexpr std::array<Word<WindShearModelArg>, 5> words = {{
      {WindShearModelArg::None, "none"},
      {WindShearModelArg::Logarithmic, "logarithmic"},
      {WindShearModelArg::PowerLaw, "power_law", "", {"power-law", "powerlaw", "exponential"}},
      {WindShearModelArg::EkmanSpiral, "ekman_spiral", "", {"ekman-spiral", "ekman"}},
      {WindShearModelArg::CustomLayers, "custom_layers", "", {"custom-layers", "custom"}},
  }};
  // The canonical words use underscores, while aliases add hyphenated and short forms.
  static constexpr std::string_view type = "WindShearModelArg";
};

template <>
struct WordSet<CompletionShell> {
  // Five entries, one for each CompletionShell variant.
  static constexpr std::array<Word<CompletionShell>, 5> words = {{
      {CompletionShell::Bash, "bash"},
      {CompletionShell::Elvish, "elvish"},
      {CompletionShell::Fish, "fish"},
      {CompletionShell::PowerShell, "powershell"},
      {CompletionShell::Zsh, "zsh"},
  }};
  static constexpr std::string_view type = "CompletionShell";
};

}  // namespace marvane::cli

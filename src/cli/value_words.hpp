#pragma once

// The words of the marvane command line's value enums: how each variant is
// written, listed and helped, and the word sets the option bindings read
// them with.

#include <array>
#include <string_view>

#include "cli/binding.hpp"
#include "cli/definition.hpp"
#include "cli/value_enums.hpp"

namespace marvane {

// The word, help text and aliases of each variant, as the parser lists them.
cli::PossibleValue possible_value(UnitSystem v);
cli::PossibleValue possible_value(OutputFormat v);
cli::PossibleValue possible_value(MonteCarloOutput v);
cli::PossibleValue possible_value(DragModelArg v);
cli::PossibleValue possible_value(AdjustmentUnit v);
cli::PossibleValue possible_value(WindShearModelArg v);
cli::PossibleValue possible_value(CompletionShell v);

// The canonical word of a variant ("metric", "power_law", "g7", ...). For
// WindShearModelArg it is also the model name handed to the engine.
std::string_view as_word(UnitSystem v);
std::string_view as_word(OutputFormat v);
std::string_view as_word(MonteCarloOutput v);
std::string_view as_word(DragModelArg v);
std::string_view as_word(AdjustmentUnit v);
std::string_view as_word(WindShearModelArg v);
std::string_view as_word(CompletionShell v);

}  // namespace marvane

namespace marvane::cli {

template <>
struct WordSet<UnitSystem> {
  static constexpr std::array all = {UnitSystem::Metric, UnitSystem::Imperial};
  static constexpr std::string_view type = "UnitSystem";
};
template <>
struct WordSet<OutputFormat> {
  static constexpr std::array all = {OutputFormat::Json, OutputFormat::Csv, OutputFormat::Table, OutputFormat::Pdf};
  static constexpr std::string_view type = "OutputFormat";
};
template <>
struct WordSet<MonteCarloOutput> {
  static constexpr std::array all = {MonteCarloOutput::Summary, MonteCarloOutput::Full, MonteCarloOutput::Statistics};
  static constexpr std::string_view type = "MonteCarloOutput";
};
template <>
struct WordSet<DragModelArg> {
  static constexpr std::array all = {DragModelArg::G1, DragModelArg::G7};
  static constexpr std::string_view type = "DragModelArg";
};
template <>
struct WordSet<AdjustmentUnit> {
  static constexpr std::array all = {AdjustmentUnit::Mil, AdjustmentUnit::Moa};
  static constexpr std::string_view type = "AdjustmentUnit";
};
template <>
struct WordSet<WindShearModelArg> {
  static constexpr std::array all = {WindShearModelArg::None, WindShearModelArg::Logarithmic,
                                     WindShearModelArg::PowerLaw, WindShearModelArg::EkmanSpiral,
                                     WindShearModelArg::CustomLayers};
  static constexpr std::string_view type = "WindShearModelArg";
};
template <>
struct WordSet<CompletionShell> {
  static constexpr std::array all = {CompletionShell::Bash, CompletionShell::Elvish, CompletionShell::Fish,
                                     CompletionShell::PowerShell, CompletionShell::Zsh};
  static constexpr std::string_view type = "CompletionShell";
};

}  // namespace marvane::cli

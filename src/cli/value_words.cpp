#include "cli/value_words.hpp"

#include <string>
#include <utility>
#include <vector>

namespace marvane {

using cli::PossibleValue;

namespace {

PossibleValue word(std::string name, std::string help = {}, std::vector<std::string> aliases = {}) {
  return PossibleValue{std::move(name), std::move(help), std::move(aliases), false};
}

}  // namespace

PossibleValue possible_value(UnitSystem v) {
  switch (v) {
    case UnitSystem::Metric:
      return word("metric", "Metric units (m/s, kg, meters, Celsius)");
    case UnitSystem::Imperial:
      return word("imperial", "Imperial units (fps, grains, yards, Fahrenheit)");
  }
  return word("imperial", "Imperial units (fps, grains, yards, Fahrenheit)");
}

PossibleValue possible_value(OutputFormat v) {
  switch (v) {
    case OutputFormat::Json:
      return word("json");
    case OutputFormat::Csv:
      return word("csv");
    case OutputFormat::Table:
      return word("table");
    case OutputFormat::Pdf:
      return word("pdf");
  }
  return word("table");
}

PossibleValue possible_value(MonteCarloOutput v) {
  switch (v) {
    case MonteCarloOutput::Summary:
      return word("summary");
    case MonteCarloOutput::Full:
      return word("full");
    case MonteCarloOutput::Statistics:
      return word("statistics");
  }
  return word("summary");
}

PossibleValue possible_value(DragModelArg v) { return word(v == DragModelArg::G7 ? "g7" : "g1"); }

PossibleValue possible_value(AdjustmentUnit v) {
  if (v == AdjustmentUnit::Moa) return word("moa", "Minutes of Angle (1 MOA = 1.047 inches at 100 yards)");
  return word("mil", "Milliradians (1 MIL = 3.6 inches at 100 yards)");
}

PossibleValue possible_value(WindShearModelArg v) {
  switch (v) {
    case WindShearModelArg::None:
      return word("none");
    case WindShearModelArg::Logarithmic:
      return word("logarithmic");
    case WindShearModelArg::PowerLaw:
      return word("power_law", "", {"power-law", "powerlaw", "exponential"});
    case WindShearModelArg::EkmanSpiral:
      return word("ekman_spiral", "", {"ekman-spiral", "ekman"});
    case WindShearModelArg::CustomLayers:
      return word("custom_layers", "", {"custom-layers", "custom"});
  }
  return word("none");
}

PossibleValue possible_value(CompletionShell v) {
  switch (v) {
    case CompletionShell::Bash:
      return word("bash");
    case CompletionShell::Elvish:
      return word("elvish");
    case CompletionShell::Fish:
      return word("fish");
    case CompletionShell::PowerShell:
      return word("powershell");
    case CompletionShell::Zsh:
      return word("zsh");
  }
  return word("bash");
}

namespace {

template <typename E>
std::string_view word_of(E v) {
  // The canonical words live as long as the process: one table per enum.
  static const std::vector<PossibleValue> table = cli::possible_values<E>();
  for (std::size_t i = 0; i < cli::WordSet<E>::all.size(); ++i) {
    if (cli::WordSet<E>::all[i] == v) return table[i].name;
  }
  return {};
}

}  // namespace

std::string_view as_word(UnitSystem v) { return word_of(v); }
std::string_view as_word(OutputFormat v) { return word_of(v); }
std::string_view as_word(MonteCarloOutput v) { return word_of(v); }
std::string_view as_word(DragModelArg v) { return word_of(v); }
std::string_view as_word(AdjustmentUnit v) { return word_of(v); }
std::string_view as_word(WindShearModelArg v) { return word_of(v); }
std::string_view as_word(CompletionShell v) { return word_of(v); }

}  // namespace marvane

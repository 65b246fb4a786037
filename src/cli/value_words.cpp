/*
 * Each enum gets plain, non-template overloads that forward to the generic cli helpers
 * possible_value_of and word_of, instantiated with that enum's type. Callers in the marvane
 * namespace can then name a variant's word or listing entry without spelling out any template.
 */
#include "cli/value_words.hpp"

namespace marvane {

// Overload resolution on the argument type chooses which enum's words are used.
cli::PossibleValue possible_value(UnitSystem v) { return cli::possible_value_of(v); }
cli::PossibleValue possible_value(OutputFormat v) { return cli::possible_value_of(v); }
cli::PossibleValue possible_value(MonteCarloOutput v) { return cli::possible_value_of(v); }
cli::PossibleValue possible_value(DragModelArg v) { return cli::possible_value_of(v); }
cli::PossibleValue possible_value(AdjustmentUnit v) { return cli::possible_value_of(v); }
cli::PossibleValue possible_value(WindShearModelArg v) { return cli::possible_value_of(v); }
cli::PossibleValue possible_value(CompletionShell v) { return cli::possible_value_of(v); }

// Returns the canonical word only, never an alias.
std::string_view as_word(UnitSystem v) { return cli::word_of(v); }
std::string_view as_word(OutputFormat v) { return cli::word_of(v); }
std::string_view as_word(MonteCarloOutput v) { return cli::word_of(v); }
std::string_view as_word(DragModelArg v) { return cli::word_of(v); }
std::string_view as_word(AdjustmentUnit v) { return cli::word_of(v); }
std::string_view as_word(WindShearModelArg v) { return cli::word_of(v); }
std::string_view as_word(CompletionShell v) { return cli::word_of(v); }

}  // namespace marvane

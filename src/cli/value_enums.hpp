#pragma once

// The closed value sets of the marvane command line, in declaration order
// (the order of matching and of every listing). Their words, aliases and
// help texts belong to the command definition.

namespace marvane {

enum class UnitSystem { Metric, Imperial };

enum class OutputFormat { Json, Csv, Table, Pdf };

enum class MonteCarloOutput { Summary, Full, Statistics };

enum class DragModelArg { G1, G7 };

enum class AdjustmentUnit { Mil, Moa };

enum class WindShearModelArg { None, Logarithmic, PowerLaw, EkmanSpiral, CustomLayers };

enum class CompletionShell { Bash, Elvish, Fish, PowerShell, Zsh };

}  // namespace marvane

/*
 * Builds a fixed command tree for parser tests. The root "toy" has a version, a global "mode"
 * option and four required-choice subcommands. "run" holds options of every value kind, with
 * defaults, required options, a repeatable option, flags and restricted values. "own" declares its
 * own "mode", "group" nests "add" and "list", and "shell" takes a restricted positional. Each call
 * returns a fresh tree. Children are copied into their parent's list, so each must be complete
 * before it is assigned.
 */
#pragma once

// A small command definition that exercises every rule of the parser
// without knowing anything of marvane.

#include "cli/definition.hpp"
#include "cli/range_parser.hpp"

namespace marvane::cli::testing {

// Shared by the root's global "mode" and the local "mode" of "own", so both offer exactly "fast"
// and "slow".
inline std::vector<PossibleValue> mode_values() {
  return {{"fast", "Quick and rough", {}, false}, {"slow", "Careful", {}, false}};
}

inline Command toy_command() {
  Command run;
  run.name = "run";
  run.about = "Run the toy";
  // Only "speed" uses a custom parser, the inclusive 0..100 range parser, rather than a ValueKind.
  run.args.push_back(Arg::option("speed").shrt('s').help_text("Speed").parser(F64RangeParser{0, 100}.as_value_parser()));
  run.args.push_back(Arg::option("count").shrt('c').kind_is(ValueKind::U64).default_is("3").help_text("How many"));
  run.args.push_back(Arg::option("angle").kind_is(ValueKind::F64).default_is("0.0").help_text("Angle"));
  run.args.push_back(Arg::option("offset").kind_is(ValueKind::F64).hyphen_values().help_text("Offset"));
  run.args.push_back(Arg::option("tag").value_name_is("A:B").repeatable_is().help_text("Tag (repeatable)"));
  run.args.push_back(Arg::flag("verbose").shrt('v').help_text("Talk more"));
  run.args.push_back(Arg::flag("quiet").shrt('q').help_text("Talk less"));
  // "high" is the only possible value in the tree with a non-empty third field, {"hi"}.
  run.args.push_back(Arg::option("level").shrt('l').values({{"low", "", {}, false}, {"high", "", {"hi"}, false}}).default_is("low").help_text("Level"));
  run.args.push_back(Arg::option("file").value_name_is("FILE").kind_is(ValueKind::Path).help_text("A file"));
  run.args.push_back(Arg::option("ratio").kind_is(ValueKind::F32).default_is("1.0").help_text("Ratio"));
  // "twist" sets the same value, "true", as both its default and its default_missing.
  run.args.push_back(Arg::option("twist").kind_is(ValueKind::Bool).default_is("true").default_missing_is("true").help_text("Twist"));
  run.args.push_back(Arg::option("note").help_text("Any text"));
  // "name" (text) and "id" (U64) are the two options that "run" requires.
  run.args.push_back(Arg::option("name").required_is().help_text("Name"));
  run.args.push_back(Arg::option("id").kind_is(ValueKind::U64).required_is().help_text("Id"));

  Command own;
  own.name = "own";
  own.about = "Has its own mode";
  // This "mode" has the same name, values and default as the root's global one, with no short
  // letter.
  own.args.push_back(Arg::option("mode").values(mode_values()).default_is("slow").help_text("Own mode"));

  Command add;
  add.name = "add";
  add.about = "Add an item";
  add.args.push_back(Arg::positional("name").value_name_is("NAME").required_is().help_text("Item name"));
  Command list;
  list.name = "list";
  list.about = "List items";
  Command group;
  group.name = "group";
  group.about = "Manage items";
  // add and list are copied here, so both must already be filled in.
  group.subcommands = {add, list};
  group.subcommand_required = true;
  group.help_when_empty = true;

  Command shell;
  shell.name = "shell";
  shell.about = "Pick a shell";
  // The required positional accepts only "bash" or "zsh".
  shell.args.push_back(Arg::positional("shell").values({{"bash", "", {}, false}, {"zsh", "", {}, false}}).required_is().help_text("The shell"));

  Command root;
  root.name = "toy";
  root.version = "1.2.3";
  root.about = "A toy command";
  root.args.push_back(Arg::option("mode").shrt('m').values(mode_values()).default_is("slow").global_is().help_text("Mode of work"));
  // Every subcommand is copied into the root at this point, so the root must be assembled last.
  root.subcommands = {run, own, group, shell};
  root.subcommand_required = true;
  root.help_when_empty = true;
  return root;
}

}  // namespace marvane::cli::testing

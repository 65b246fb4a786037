/*
 * Tests how record fields bind to command-line arguments. Each bind<&Member> entry takes an
 * argument description, and the member's C++ type decides the value kind, whether the argument is
 * a flag, and whether it repeats. record_subcommand turns a table of bindings into a subcommand;
 * its declared() Command gets its args only when its fill callback runs. parse matches words
 * against that Command, and decode_chosen writes the matched values back into the variant's
 * record. The tests cover the declared shape, a full round trip, and bindings refused when they
 * are built.
 */
#include "cli/binding.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace marvane::cli {
namespace {

// A two-word enum for checking how enum fields read and list their words.
enum class Tone { Soft, Loud };

}  // namespace

template <>
struct WordSet<Tone> {
  // Loud's last initializer adds LOUD as an extra accepted word. The round trip below uses it,
  // while shown_value_names lists only soft and loud.
  static constexpr std::array<Word<Tone>, 2> words = {{{Tone::Soft, "soft"}, {Tone::Loud, "loud", "", {"LOUD"}}}};
  static constexpr std::string_view type = "Tone";
};

namespace {

// A record with a field of every shape a binding reads.
struct Order {
  std::string name;
  double size = 0.0;
  std::optional<double> limit;
  std::uint64_t count = 0;
  float ratio = 0.0f;
  bool verbose = false;
  bool twist = false;
  std::optional<bool> keep;
  std::optional<std::filesystem::path> file;
  std::vector<std::string> tag;
  Tone tone = Tone::Soft;
  std::optional<Tone> alt;
};

// The table is constexpr, so a refused binding stops the build here. Entries keep their order in
// Command::args, which the index checks below rely on.
constexpr std::array kOrderFields = {
    bind<&Order::name>(positional("name").value_name_is("NAME").required_is().help_text("Name")),
    bind<&Order::size>(option("size").shrt('s').range(0, 10).required_is().help_text("Size")),
    bind<&Order::limit>(option("limit").hyphen_values().help_text("Limit")),
    bind<&Order::count>(option("count").default_is("3").help_text("Count")),
    bind<&Order::ratio>(option("ratio").default_is("1.5").help_text("Ratio")),
    bind<&Order::verbose>(option("verbose").shrt('v').help_text("Talk more")),
    bind<&Order::twist>(option("twist").takes_bool_value().default_is("true").default_missing_is("true")),
    bind<&Order::keep>(option("keep")),
    bind<&Order::file>(option("file").value_name_is("FILE")),
    bind<&Order::tag>(option("tag").value_name_is("A:B")),
    bind<&Order::tone>(option("tone").default_is("soft").global_is()),
    bind<&Order::alt>(option("alt")),
};

using Orders = std::variant<Order>;
constexpr auto kOrder = record_subcommand<Orders, kOrderFields>("order", "Place an order");
constexpr std::array kSubcommands = {&kOrder};

TEST(Binding, TheFieldTypeDecidesHowTheArgumentReads) {
  Command c = kOrder.declared();
  EXPECT_EQ(c.name, "order");
  EXPECT_EQ(c.about, "Place an order");
  ASSERT_NE(c.fill, nullptr);
  // fill populates args from the binding table, one Arg per entry, so the size check and index
  // lookups are valid only after this call.
  c.fill(c);
  ASSERT_EQ(c.args.size(), kOrderFields.size());
  struct Expected {
    const char* id;
    ValueKind kind;
    bool flag;
    bool repeatable;
  };
  // size carries a range and reads as Custom, not F64. A plain bool is a flag. A bool with
  // takes_bool_value, or an optional<bool>, takes a value. A vector repeats. Optional and enum
  // fields keep their inner kind.
  const Expected expected[] = {
      {"name", ValueKind::Text, false, false},  {"size", ValueKind::Custom, false, false},
      {"limit", ValueKind::F64, false, false},  {"count", ValueKind::U64, false, false},
      {"ratio", ValueKind::F32, false, false},  {"verbose", ValueKind::Bool, true, false},
      {"twist", ValueKind::Bool, false, false}, {"keep", ValueKind::Bool, false, false},
      {"file", ValueKind::Path, false, false},  {"tag", ValueKind::Text, false, true},
      {"tone", ValueKind::Enum, false, false},  {"alt", ValueKind::Enum, false, false},
  };
  for (std::size_t i = 0; i < c.args.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    const Arg& a = c.args[i];
    EXPECT_EQ(a.id, expected[i].id);
    EXPECT_EQ(a.kind, expected[i].kind);
    EXPECT_EQ(a.is_flag, expected[i].flag);
    EXPECT_EQ(a.repeatable, expected[i].repeatable);
  }
  EXPECT_TRUE(c.args[0].is_positional());
  EXPECT_EQ(c.args[1].short_name, 's');
  EXPECT_TRUE(c.args[1].required);
  EXPECT_TRUE(c.args[2].allow_hyphen_values);
  EXPECT_EQ(c.args[6].default_missing_value, "true");
  EXPECT_EQ(c.args[9].long_name, "tag");
  // Enum value names come from WordSet in declaration order, without the extra LOUD word.
  EXPECT_EQ(c.args[10].shown_value_names(), (std::vector<std::string>{"soft", "loud"}));
  EXPECT_TRUE(c.args[10].global);
}

// Builds a root named shop that holds only the order subcommand, and puts the program and
// subcommand words in front. If parsing fails, it returns an empty DecodeError so the caller's
// ok() assertion reports the failure.
Result<Orders, DecodeError> parse_order(std::vector<std::string> words) {
  Command root;
  root.name = "shop";
  root.subcommands.push_back(kOrder.declared());
  words.insert(words.begin(), {"shop", "order"});
  auto parsed = parse(root, words);
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().text.plain());
  if (!parsed.ok()) return make_err(DecodeError{});
  return decode_chosen<Orders>(parsed.value(), kSubcommands);
}

TEST(Binding, ParsedValuesLandInTheirFields) {
  // -1 after --limit is read as a value only because limit allows hyphen values. +7 parses as 7
  // for the unsigned count. The file value keeps its raw bytes. LOUD selects Loud through its
  // extra word.
  auto given = parse_order({"pear",  "-s", "2.5",     "--limit", "-1",     "--count", "+7",     "--ratio",
                            "0.1",   "-v", "--twist", "false",   "--keep", "true",    "--file", "a\xff",
                            "--tag", "x",  "--tag",   "y",       "--tone", "LOUD",    "--alt",  "soft"});
  ASSERT_TRUE(given.ok()) << given.error().message;
  const Order& o = std::get<Order>(given.value());
  EXPECT_EQ(o.name, "pear");
  EXPECT_EQ(o.size, 2.5);
  EXPECT_EQ(o.limit, -1.0);
  EXPECT_EQ(o.count, 7u);
  EXPECT_EQ(o.ratio, 0.1f);
  EXPECT_TRUE(o.verbose);
  // An explicit false overrides twist's default of true.
  EXPECT_FALSE(o.twist);
  EXPECT_EQ(o.keep, true);
  EXPECT_EQ(o.file->native(), "a\xff");
  EXPECT_EQ(o.tag, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(o.tone, Tone::Loud);
  EXPECT_EQ(o.alt, Tone::Soft);

  // Only the required name and size are given. Optional fields stay empty, default_is texts are
  // parsed into count, ratio and tone, and twist takes its default true.
  auto defaults = parse_order({"fig", "--size", "0"});
  ASSERT_TRUE(defaults.ok()) << defaults.error().message;
  const Order& d = std::get<Order>(defaults.value());
  EXPECT_FALSE(d.limit || d.keep || d.file || d.alt);
  EXPECT_EQ(d.count, 3u);
  EXPECT_EQ(d.ratio, 1.5f);
  EXPECT_FALSE(d.verbose);
  EXPECT_TRUE(d.twist);
  EXPECT_TRUE(d.tag.empty());
  EXPECT_EQ(d.tone, Tone::Soft);
}

TEST(Binding, RefusesBindingsTheDecoderCouldNotRead) {
  // In a constexpr table this stops the build; evaluated at run time it throws.
  EXPECT_THROW(bind<&Order::count>(option("count")), std::logic_error);
  EXPECT_THROW(bind<&Order::count>(option("count").default_is("3").range(0, 1)), std::logic_error)
      << "ranges fit real numbers only";
  EXPECT_NO_THROW(bind<&Order::count>(option("count").required_is()));
  EXPECT_NO_THROW(bind<&Order::verbose>(option("verbose")));
}

}  // namespace
}  // namespace marvane::cli

// `marvane profile save|list|show|delete` end to end, in a temporary HOME.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/child_process.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

namespace fs = std::filesystem;

// A fresh fixture is built for each test, so every test gets its own empty home and no profile
// saved in one test is seen by another.
class ProfileE2e : public ::testing::Test {
 protected:
  // Runs the program with this fixture's home through run_with_home, so each save, list, show and
  // delete works on the same profile store.
  RunResult marvane(std::vector<std::string> args) { return run_with_home(home, std::move(args)); }
  // The folder the tests expect profiles in, under the fixture's home; it need not exist yet, and
  // EmptyListCreatesTheFolder checks that listing creates it.
  fs::path profiles() const { return fs::path(home.path) / ".marvane" / "profiles"; }
  // Reads the whole file through its stream buffer, so the text comes back with its newlines
  // exactly as written, which the trailing-newline and prefix checks need.
  std::string read(const fs::path& p) const {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The temporary folder every run in a test uses as its home; the profile paths below are built
  // from it.
  TempDir home;
};

TEST_F(ProfileE2e, SaveListShowDelete) {
  // A save in the default imperial units: the success message goes to stderr and quotes the full
  // file path, while stdout stays empty.
  RunResult saved = marvane({"profile", "save", "m700", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out, "");
  const fs::path file = profiles() / "m700.json";
  EXPECT_EQ(saved.err, "Profile 'm700' saved to \"" + file.string() + "\"\n");

  const std::string text = read(file);
  // The saved file ends at its closing brace, with no newline after it.
  EXPECT_NE(text.back(), '\n');
  // ordered_json keeps the keys in file order, so the key list below checks the order the writer
  // emits and not just which keys are present.
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "velocity", "bc", "mass", "diameter", "drag_model", "twist_rate",
                                            "sight_height", "zero_distance", "units", "temperature", "pressure",
                                            "humidity", "altitude", "bullet_name", "created"}));
  // Two-space indentation, and a velocity typed as 2800 is written as 2800.0.
  EXPECT_EQ(text.substr(0, 42), "{\n  \"name\": \"m700\",\n  \"velocity\": 2800.0,\n");
  // With no atmosphere flags an imperial save writes 59 F and 29.92 inHg.
  EXPECT_NE(text.find("  \"units\": \"imperial\",\n  \"temperature\": 59.0,\n  \"pressure\": 29.92,\n"),
            std::string::npos);
  EXPECT_TRUE(doc["twist_rate"].is_null());
  EXPECT_FALSE(doc["created"].get<std::string>().empty());

  // Optional values, metric units, and a second save of the same name.
  RunResult metric = marvane({"-u", "metric", "profile", "save", "m700", "-v", "823", "-b", "0.5", "-m", "10.9",
                              "-d", "7.82", "--wind-speed", "10", "--twist-right", "false", "--drag-model", "g7"});
  // The global -u metric comes before the subcommand; saving the same name again replaces
  // m700.json instead of failing.
  ASSERT_EQ(metric.status, 0) << metric.err;
  doc = nlohmann::ordered_json::parse(read(file));
  EXPECT_EQ(doc["units"], "metric");
  // A metric save writes the metric defaults instead: 15 C and 1013.25 hPa.
  EXPECT_EQ(doc["temperature"], 15.0);
  EXPECT_EQ(doc["pressure"], 1013.25);
  // The drag model typed as "g7" is stored in upper case.
  EXPECT_EQ(doc["drag_model"], "G7");
  EXPECT_EQ(doc["wind_speed"], 10.0);
  EXPECT_EQ(doc["twist_right"], false);
  // The optional wind_speed and twist_right keys come after the sixteen fixed ones, with
  // twist_right last.
  EXPECT_EQ(std::prev(doc.end()).key(), "twist_right");

  // A second profile whose upper-case name "B" is listed before "m700".
  ASSERT_EQ(marvane({"profile", "save", "B", "-v", "3000", "-b", "0.25", "-m", "55", "-d", "0.224"}).status, 0);
  RunResult listed = marvane({"profile", "list"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The table shows each profile in its own saved units: m700 shows 823 and 7.820 even though the
  // list runs in imperial.
  EXPECT_EQ(listed.out,
            "Saved Profiles:\n"
            "┌────────────────────┬────────┬───────┬────────┬──────────┬──────────┐\n"
            "│ Name               │ Vel    │ BC    │ Mass   │ Diameter │ Drag     │\n"
            "├────────────────────┼────────┼───────┼────────┼──────────┼──────────┤\n"
            "│ B                  │   3000 │ 0.250 │   55.0 │    0.224 │ G1       │\n"
            "│ m700               │    823 │ 0.500 │   10.9 │    7.820 │ G7       │\n"
            "└────────────────────┴────────┴───────┴────────┴──────────┴──────────┘\n");

  RunResult shown = marvane({"profile", "show", "m700"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The show output starts with a newline, so the first split line is empty.
  const std::vector<std::string> show_lines = lines(shown.out);
  ASSERT_GE(show_lines.size(), 4u);
  EXPECT_EQ(show_lines[0], "");
  EXPECT_EQ(show_lines[1], "Profile: m700");
  // The box shows the stored metric values with their units, here 823.0 m/s.
  EXPECT_EQ(show_lines[3], "║  Velocity:           823.0 m/s         ║");
  EXPECT_NE(shown.out.find("║  Wind speed:          10.0 m/s         ║\n"), std::string::npos);
  // twist_right set to false is shown as Left.
  EXPECT_NE(shown.out.find("║  Twist:               Left             ║\n"), std::string::npos);
  EXPECT_NE(shown.out.find("║  Pressure:         1013.25 hPa         ║\n"), std::string::npos);

  RunResult deleted = marvane({"profile", "delete", "m700"});
  ASSERT_EQ(deleted.status, 0) << deleted.err;
  // Deletion is reported on stderr, and the file is gone afterwards.
  EXPECT_EQ(deleted.err, "Profile 'm700' deleted.\n");
  EXPECT_FALSE(fs::exists(file));

  // A second delete of the same name fails with status 1, and the message is wrapped in Error:
  // "...".
  RunResult again = marvane({"profile", "delete", "m700"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "Error: \"Profile 'm700' not found.\"\n");
  // show adds a hint about profile list that delete leaves out.
  RunResult missing = marvane({"profile", "show", "x"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "Error: \"Profile 'x' not found. Use 'marvane profile list' to see available profiles.\"\n");
}

// A profile file is text from outside: its name, drag model and bullet reach
// the terminal only as plain characters on their lines, in list, show and
// when a trajectory loads the profile.
TEST_F(ProfileE2e, FileTextsReachTheTerminalFiltered) {
  // The file is written directly, not through save, so the folder must be created first.
  fs::create_directories(profiles());
  // The name holds escape and bell control characters, a newline and a right-to-left override; the
  // drag model holds an escape and a tab; the bullet name holds an isolate mark, a carriage return
  // and a NUL. The file also leaves out units and atmosphere, yet list, show and a trajectory
  // still load it.
  std::ofstream(profiles() / "odd.json")
      << R"({"name": "x\u001b]0;owned\u0007\u001b[2Jy\n\u202Ez", "velocity": 2800.0, "bc": 0.5, "mass": 168.0,)"
      << R"( "diameter": 0.308, "drag_model": "G1\u001bc\t", "twist_rate": null, "sight_height": null,)"
      << R"( "zero_distance": null, "bullet_name": "\u2066SMK\r\u0000"})";
  const RunResult listed = marvane({"profile", "list"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // Control characters are dropped and their printable neighbours kept, so the name prints as
  // x]0;owned[2Jyz and the drag model as G1c, each padded to its column.
  EXPECT_TRUE(has_line(lines(listed.out), "│ x]0;owned[2Jyz     │   2800 │ 0.500 │  168.0 │    0.308 │ G1c      │"))
      << listed.out;
  const RunResult shown = marvane({"profile", "show", "odd"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  const std::vector<std::string> show_lines = lines(shown.out);
  EXPECT_TRUE(has_line(show_lines, "Profile: x]0;owned[2Jyz")) << shown.out;
  EXPECT_TRUE(has_line(show_lines, "║  Drag model:           G1c             ║")) << shown.out;
  EXPECT_TRUE(has_line(show_lines, "║  Bullet:        SMK                       ║")) << shown.out;
  // The profile alone supplies the whole shot; no other flags are given.
  const RunResult loaded = marvane({"trajectory", "--saved-profile", "odd"});
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_TRUE(has_line(lines(loaded.err), "Loaded saved profile 'x]0;owned[2Jyz'")) << loaded.err;
  // Looks for ESC, BEL, CR, tab and NUL in all three outputs; the string is built with an explicit
  // length of 5 so that the NUL is part of the set.
  for (const std::string* out : {&listed.out, &shown.out, &loaded.err}) {
    EXPECT_EQ(out->find_first_of(std::string("\x1b\x07\r\t\0", 5)), std::string::npos);
    // These three bytes are the UTF-8 encoding of the right-to-left override.
    EXPECT_EQ(out->find("\xE2\x80\xAE"), std::string::npos);
  }
}

TEST_F(ProfileE2e, EmptyListCreatesTheFolder) {
  // Listing with no profiles folder succeeds, prints its hint on stdout, and creates the folder.
  RunResult listed = marvane({"profile", "list"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "No saved profiles. Use 'marvane profile save <name> ...' to create one.\n");
  EXPECT_TRUE(fs::is_directory(profiles()));
}

TEST_F(ProfileE2e, RefusedSaves) {
  // Names that would reach outside the profiles folder, for every action.
  fs::create_directories(profiles());
  // keep.json sits one level above the profiles folder, where the name "../keep" would point; it
  // must survive every refused action.
  std::ofstream(fs::path(home.path) / ".marvane" / "keep.json") << "[\"keep\",1,1,1,1,\"G1\"]";
  // The end shared by every name refusal; the escaped quotes show the rejected name quoted again
  // inside the quoted message.
  const std::string refusal = ": a name must not be empty, \\\".\\\" or \\\"..\\\", and must not contain '/' or NUL\"\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<std::string> shot = {"-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308"};
  // Builds profile save <shot flags> -- name: the insert at begin()+2 puts the flags after "save",
  // and "--" lets the empty name and "../keep" be read as the name.
  auto save = [&](const std::string& name) {
    std::vector<std::string> a = {"profile", "save", "--", name};
    a.insert(a.begin() + 2, shot.begin(), shot.end());
    return a;
  };
  // Besides bad names, these cases cover atmosphere values out of range (~-148..392 F is -100..200
  // C; 29.92 is an inHg reading given as hPa) and non-finite values, which are refused only when
  // the profile is about to be written.
  const Case cases[] = {
      {save("../keep"), "Error: \"Invalid profile name \\\"../keep\\\"" + refusal},
      {save(".."), "Error: \"Invalid profile name \\\"..\\\"" + refusal},
      {save(""), "Error: \"Invalid profile name \\\"\\\"" + refusal},
      {{"profile", "show", "../keep"}, "Error: \"Invalid profile name \\\"../keep\\\"" + refusal},
      {{"profile", "delete", "../keep"}, "Error: \"Invalid profile name \\\"../keep\\\"" + refusal},
      {{"profile", "delete", "."}, "Error: \"Invalid profile name \\\".\\\"" + refusal},
      {{"profile", "show", "/etc/passwd"}, "Error: \"Invalid profile name \\\"/etc/passwd\\\"" + refusal},
      {{"profile", "save", "t", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308", "--temperature", "500"},
       "Error: \"--temperature 500 F is out of range (expected ~-148..392 F for imperial units)\"\n"},
      {{"-u", "metric", "profile", "save", "t", "-v", "800", "-b", "0.5", "-m", "10", "-d", "7.62", "--pressure",
        "29.92"},
       "Error: \"--pressure 29.92 hPa is out of range (expected ~250..1100 hPa for metric units)\"\n"},
      {{"profile", "save", "t", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308", "--altitude", "inf"},
       "Error: \"profile 't' not saved: altitude must be a finite number (got inf)\"\n"},
      {{"profile", "save", "t", "-v", "2800", "-b", "0.5", "-m", "168", "-d", "0.308", "--twist-rate", "nan"},
       "Error: \"profile 't' not saved: twist_rate must be a finite number (got NaN)\"\n"},
  };
  for (const auto& c : cases) {
    RunResult r = marvane(c.args);
    // The last argument labels a failing case.
    EXPECT_EQ(r.status, 1) << c.args.back();
    EXPECT_EQ(r.err, c.err) << c.args.back();
    EXPECT_EQ(r.out, "");
  }
  // No refusal touched anything: keep.json is still there and no profile file was created.
  EXPECT_TRUE(fs::exists(fs::path(home.path) / ".marvane" / "keep.json"));
  EXPECT_TRUE(fs::is_empty(profiles()));
}

}  // namespace
}  // namespace marvane::e2e

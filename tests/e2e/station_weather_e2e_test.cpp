// Weather a source gave is flown as given, in every command that takes an
// altitude: a measured 59 °F at 5000 ft is 59 °F, not the standard air
// there. And weather from a CSV cell or a zero-day option meets the ranges
// of the weather flags.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/refusal.hpp"

namespace marvane::e2e {
namespace {

using namespace marvane::test_support;

const std::vector<std::string> kBullet = {"-b", "0.475", "-m", "168", "-d", "0.308"};
const std::vector<std::string> kMetricBullet = {"-b", "0.475", "-m", "10.9", "-d", "7.82"};

// The printed numbers of a report, and the text around them.
struct Figures {
  std::string text;  // the report with every number replaced by '#'
  std::vector<double> values;
  std::vector<double> last_places;  // one unit of each number's last printed digit
};

Figures figures_of(const std::string& report) {
  // Group 2 captures only the fractional digits and group 3 the exponent, which the last-place
  // step below reads; a hyphen straight before digits is taken as a minus sign, and it is taken
  // the same way in all three reports.
  static const std::regex number(R"(-?\d+(\.(\d+))?(e[-+]?\d+)?)");
  Figures f;
  std::size_t from = 0;
  for (auto it = std::sregex_iterator(report.begin(), report.end(), number); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    // Each number becomes a single '#', so two reports with the same labels and layout give equal
    // text whatever their figures.
    f.text += report.substr(from, static_cast<std::size_t>(m.position(0)) - from) + "#";
    from = static_cast<std::size_t>(m.position(0) + m.length(0));
    f.values.push_back(std::stod(m.str(0)));
    // substr(1) drops the 'e' so stod reads only the signed power; with no exponent the power is
    // 0.
    const double exponent = m[3].matched ? std::stod(m.str(3).substr(1)) : 0.0;
    // One unit of the last printed digit is 10^(exponent − fractional digits): "12.34" gives 0.01,
    // "5" gives 1, and "1.5e-3" gives 10^(−3−1) = 1e-4.
    f.last_places.push_back(std::pow(10.0, exponent - static_cast<double>(m[2].length())));
  }
  // Keeps the text after the last number, so a trailing label that differs still breaks the text
  // comparison.
  f.text += report.substr(from);
  return f;
}

// The report at the default weather lies between the reports at weather
// just below and just above it, number by number, to within one unit in the
// last printed digit and a thousandth of the number (the steps of the zero
// search): the flight is continuous in the weather as typed. Swapping a
// typed 59 °F for the 41 °F of the standard air at 5000 ft puts it outside
// by several thousandths to percents.
void expect_between(const std::string& below, const std::string& at, const std::string& above,
                    const std::string& what) {
  const Figures fl = figures_of(below);
  const Figures fm = figures_of(at);
  const Figures fh = figures_of(above);
  // Equal text means the three reports print the same quantities in the same places, so index i
  // names the same number in each; ASSERT stops the loop before it could index reports of
  // different shapes.
  ASSERT_EQ(fm.text, fl.text) << what;
  ASSERT_EQ(fm.text, fh.text) << what;
  for (std::size_t i = 0; i < fm.values.size(); ++i) {
    // The coarsest precision of the three prints bounds the rounding any of them could carry.
    const double place = std::max({fl.last_places[i], fm.last_places[i], fh.last_places[i]});
    // The 1.001 lets a difference of exactly one rounding unit pass. For a value of 1234.5 printed
    // to 0.1 the slack is 0.1001 + 1.2345 = 1.3346.
    const double slack = 1.001 * place + 1e-3 * std::fabs(fm.values[i]);
    // Below and above are not assumed to be ordered, because a number may fall as the weather
    // rises.
    const double low = std::min(fl.values[i], fh.values[i]) - slack;
    const double high = std::max(fl.values[i], fh.values[i]) + slack;
    EXPECT_TRUE(fm.values[i] >= low && fm.values[i] <= high)
        << what << ": number " << i << " is " << fm.values[i] << " at the default, " << fl.values[i] << " below and "
        << fh.values[i] << " above";
  }
}

TEST(StationWeatherE2e, GivenWeatherAtTheDefaultIsFlownAsGiven) {
  // The temporary home serves as the home of every run and holds the sites file.
  TempDir home;
  // Just outside the band around the defaults that stands for "left at the
  // default": 0.1 °C and 0.5 hPa.
  const std::string sites = home.write_file("sites.csv",
                                            "LOCATION_NAME,ALTITUDE,TEMP,PRESSURE\n"
                                            "BELOW,5000,58.8,29.9\n"
                                            "AT,5000,59,29.92\n"
                                            "ABOVE,5000,59.2,29.94\n");
  // The imperial base is zeroed at 100 and flown to 1000. Most cases add the 5000 ft altitude
  // through high; the CSV case gets it from the ALTITUDE cell instead.
  const std::vector<std::string> trajectory =
      with({"trajectory", "-v", "2700"}, kBullet, {"--auto-zero", "100", "--max-range", "1000", "-o", "json"});
  // The metric base sets its own altitude of 1000, and its case moves temperature and pressure
  // together around 15 and 1013.25.
  const std::vector<std::string> metric_trajectory =
      with({"-u", "metric", "trajectory", "-v", "823"}, kMetricBullet,
           {"--auto-zero", "100", "--max-range", "1000", "--altitude", "1000", "-o", "json"});
  const std::vector<std::string> high = {"--altitude", "5000"};
  // This common velocity, bullet and altitude serve the commands that take no trajectory flags.
  const std::vector<std::string> field = with({"-v", "2700"}, kBullet, high);
  // The truing run is checked apart from the others, by the velocity it finds, through the lambda
  // further down.
  const std::vector<std::string> truing = {"true-velocity", "--offline", "--measured-drop", "10", "--range", "800",
                                           "-b", "0.475", "-m", "168", "-d", "0.308", "--chrono-velocity", "2700",
                                           "--altitude", "5000", "-o", "json"};
  // Index 0 is below the default, 1 is at it and 2 is above it. A step of 0.2 °F is about 0.11 °C
  // and 0.02 inHg about 0.68 hPa, each just past the band in the comment above.
  const std::vector<std::string> temperature[] = {{"--temperature", "58.8"}, {"--temperature", "59"},
                                                  {"--temperature", "59.2"}};
  const std::vector<std::string> pressure[] = {{"--pressure", "29.9"}, {"--pressure", "29.92"},
                                               {"--pressure", "29.94"}};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> below, at, above;
  };
  // Each case runs its args three times, once with each of its below, at and above weather flags,
  // and the three reports must share their text layout.
  const Case cases[] = {
      {"trajectory temperature", with(trajectory, high), temperature[0], temperature[1], temperature[2]},
      {"trajectory pressure", with(trajectory, high), pressure[0], pressure[1], pressure[2]},
      {"metric trajectory", metric_trajectory, {"--temperature", "14.88", "--pressure", "1012.6"},
       {"--temperature", "15", "--pressure", "1013.25"}, {"--temperature", "15.12", "--pressure", "1013.9"}},
      {"location CSV cells", trajectory, {"--location", sites, "--site", "BELOW"},
       {"--location", sites, "--site", "AT"}, {"--location", sites, "--site", "ABOVE"}},
      // A long zero, so that the zero-day air moves it.
      {"zero-day options",
       with({"trajectory", "-v", "2700"}, kBullet,
            {"--auto-zero", "500", "--max-range", "1000", "-o", "json", "--zero-altitude", "5000"}),
       {"--zero-temperature", "58.8", "--zero-pressure", "29.9"}, {"--zero-temperature", "59", "--zero-pressure", "29.92"},
       {"--zero-temperature", "59.2", "--zero-pressure", "29.94"}},
      {"zero", with({"zero", "--target-distance", "300", "-o", "json", "-v", "2700"}, kBullet, high), temperature[0],
       temperature[1], temperature[2]},
      {"mpbr", with({"mpbr", "-o", "json"}, field), temperature[0], temperature[1], temperature[2]},
      {"come-ups", with({"come-ups", "--zero-distance", "100", "--end", "1000", "-o", "json"}, field), pressure[0],
       pressure[1], pressure[2]},
      {"range-table", with({"range-table", "--zero-distance", "100", "--end", "1000", "-o", "json"}, field),
       temperature[0], temperature[1], temperature[2]},
      {"wind-card", with({"wind-card", "--zero-distance", "100", "--end", "1000", "-o", "json"}, field),
       pressure[0], pressure[1], pressure[2]},
      {"estimate-bc",
       with({"estimate-bc", "-v", "2700", "-m", "168", "-d", "0.308", "--zero-range", "100", "--data",
             "200,-3.5;300,-12.5;400,-27;600,-80", "-o", "json"},
            high),
       temperature[0], temperature[1], temperature[2]},
  };
  for (const Case& c : cases) {
    // The three runs differ only in the weather flags, so any change in the report comes from the
    // weather alone.
    const RunResult below = run_with_home(home, with(c.args, c.below));
    const RunResult at = run_with_home(home, with(c.args, c.at));
    const RunResult above = run_with_home(home, with(c.args, c.above));
    // All three runs must succeed before comparison, since expect_between reads their standard
    // output.
    ASSERT_EQ(below.status, 0) << c.what << ": " << below.err;
    ASSERT_EQ(at.status, 0) << c.what << ": " << at.err;
    ASSERT_EQ(above.status, 0) << c.what << ": " << above.err;
    expect_between(below.out, at.out, above.out, c.what);
  }

  // Truing searches the velocity in steps of about 1.5 fps; the standard
  // air at 5000 ft would move it by some 110 fps.
  const std::regex velocity_field(R"("effective_velocity": ([-0-9.e+]+))");
  // A report without the field yields NaN, and EXPECT_NEAR never passes on NaN, so a missing field
  // fails the test.
  auto trued_velocity = [&](const std::vector<std::string>& weather) {
    const RunResult r = run_with_home(home, with(truing, weather));
    EXPECT_EQ(r.status, 0) << r.err;
    std::smatch m;
    return std::regex_search(r.out, m, velocity_field) ? std::stod(m.str(1)) : std::nan("");
  };
  // For temperature and then pressure, weather[1] is the default; the failure message names the
  // flag through weather[1][0].
  for (const auto& weather : {temperature, pressure}) {
    const double at = trued_velocity(weather[1]);
    EXPECT_NEAR(at, trued_velocity(weather[0]), 5.0) << weather[1][0];
    EXPECT_NEAR(at, trued_velocity(weather[2]), 5.0) << weather[1][0];
  }
}

TEST(StationWeatherE2e, ImpossibleWeatherFromAnySourceIsRefused) {
  TempDir home;
  // VACUUM has zero pressure and FROZEN −300 in TEMP. HPA has an hPa-sized 1013 in the last column
  // under imperial units, and INHG has an inHg-sized 29.92 there under metric; the empty cells are
  // left blank on purpose.
  const std::string sites = home.write_file("sites.csv",
                                            "LOCATION_NAME,ALTITUDE,TEMP,PRESSURE,PRESSURE(HPA OR INHG)\n"
                                            "VACUUM,5000,,0,\n"
                                            "FROZEN,5000,-300,,\n"
                                            "HPA,5000,,,1013\n"
                                            "INHG,0,,,29.92\n");
  // The only rifle row carries a zero-day temperature of 500.
  const std::string rifles = home.write_file("rifles.csv", "RIFLE_NAME,ZERO_TEMP\nHOT,500\n");
  const std::vector<std::string> imperial = with({"trajectory", "-o", "json", "-v", "2700"}, kBullet);
  const std::vector<std::string> metric = with({"-u", "metric", "trajectory", "-o", "json", "-v", "823"}, kMetricBullet);
  // The expected message names the file between escaped quotes, because the whole error text is
  // itself printed inside quotes.
  auto cell = [](const std::string& column, const std::string& kind, const std::string& row, const std::string& file) {
    return " from column " + column + " of the " + kind + " CSV row '" + row + "' in \\\"" + file + "\\\"";
  };
  // The closing \" ends the quoted error text; temperature and pressure each have their own range
  // per unit system.
  const std::string imperial_t = " is out of range (expected ~-148..392 F for imperial units)\"";
  const std::string imperial_p = " is out of range (expected ~8..33 inHg for imperial units)\"";
  const std::string metric_t = " is out of range (expected ~-100..200 C for metric units)\"";
  const std::string metric_p = " is out of range (expected ~250..1100 hPa for metric units)\"";
  struct Case {
    std::vector<std::string> args;
    std::string last_line;
  };
  // Five cases take the bad value from a CSV cell and carry the cell part in their message; the
  // three option cases name the flag instead.
  const Case cases[] = {
      {with(imperial, {"--location", sites, "--site", "VACUUM"}),
       "Error: \"pressure 0 inHg" + cell("PRESSURE", "location", "VACUUM", sites) + imperial_p},
      {with(imperial, {"--location", sites, "--site", "FROZEN"}),
       "Error: \"temperature -300 F" + cell("TEMP", "location", "FROZEN", sites) + imperial_t},
      {with(imperial, {"--location", sites, "--site", "HPA"}),
       "Error: \"pressure 1013 inHg" + cell("PRESSURE(HPA OR INHG)", "location", "HPA", sites) + imperial_p},
      {with(metric, {"--location", sites, "--site", "INHG"}),
       "Error: \"pressure 29.92 hPa" + cell("PRESSURE(HPA OR INHG)", "location", "INHG", sites) + metric_p},
      {with(imperial, {"--profile", rifles, "--profile-row", "HOT"}),
       "Error: \"temperature 500 F" + cell("ZERO_TEMP", "rifle", "HOT", rifles) + imperial_t},
      {with(imperial, {"--auto-zero", "100", "--zero-pressure", "1013"}),
       "Error: \"--zero-pressure 1013 inHg" + imperial_p},
      {with(metric, {"--auto-zero", "100", "--zero-temperature", "-300"}),
       "Error: \"--zero-temperature -300 C" + metric_t},
      {with(metric, {"--auto-zero", "100", "--zero-pressure", "29.92"}),
       "Error: \"--zero-pressure 29.92 hPa" + metric_p},
  };
  for (const Case& c : cases) {
    // Each case is checked against its expected final error line.
    EXPECT_TRUE(refused_with(run_with_home(home, c.args), c.last_line));
  }
}

}  // namespace
}  // namespace marvane::e2e

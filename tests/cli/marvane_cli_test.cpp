/*
 * Tests the marvane command line. parse_cli turns argv into a Cli, which holds the unit system and
 * one command variant, or into an Outcome that carries text, an exit status and an output stream.
 * Help pages arrive through that error Outcome too, with status 0 on stdout, while refusals use
 * status 2 on stderr. The tests cover each subcommand's defaults, values as typed, exact refusal
 * texts, help pages compared with the whole definition, value words and aliases, and the decoder's
 * errors on hand-built Matches.
 */
#include "cli/marvane_cli.hpp"

#include "cli/help.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace marvane {
namespace {

Result<Cli, cli::Outcome> parse_words(std::vector<std::string> words) {
  // parse_cli expects the program name as the first word, so every table row omits it.
  words.insert(words.begin(), "marvane");
  return parse_cli(words);
}

Cli parse_ok(const std::vector<std::string>& words) {
  auto r = parse_words(words);
  EXPECT_TRUE(r.ok()) << ::testing::PrintToString(words) << "\n" << (r.ok() ? "" : r.error().text.plain());
  // The failure is already recorded. Returning a Completions command makes as<T> fail for every
  // other command type, so no field is read from a failed parse.
  if (!r.ok()) return Cli{UnitSystem::Imperial, commands::Completions{}};
  return std::move(r.value());
}

template <typename T>
T as(const Cli& c) {
  // get_if gives null when the parsed command is another alternative; a default T is then returned
  // so the caller's field checks still run.
  const T* v = std::get_if<T>(&c.command);
  EXPECT_NE(v, nullptr);
  return v != nullptr ? *v : T{};
}

// The four options every bullet-based subcommand requires, by short name: velocity, bc, mass and
// diameter.
const std::vector<std::string> kBullet = {"-v", "2700", "-b", "0.5", "-m", "168", "-d", "0.308"};

std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(MarvaneCli, TrajectoryWithoutOptionsHoldsEveryDefault) {
  const Cli c = parse_ok({"trajectory"});
  EXPECT_EQ(c.units, UnitSystem::Imperial);
  const auto t = as<commands::Trajectory>(c);
  // An option that is not given leaves its optional field empty, which is distinct from any value
  // it could hold.
  EXPECT_FALSE(t.profile || t.profile_row || t.saved_profile || t.location || t.site || t.velocity || t.bc ||
               t.mass || t.diameter || t.temperature || t.pressure || t.auto_zero || t.sight_height ||
               t.bore_height || t.bc_table || t.bc_table_dir || t.bullet_length || t.twist_rate || t.latitude ||
               t.longitude || t.shot_direction || t.powder_temp || t.powder_temp_curve || t.zero_velocity ||
               t.zero_temperature || t.zero_pressure || t.zero_humidity || t.zero_altitude || t.zero_powder_temp ||
               t.powder || t.bullet_name || t.location_name || t.output_file || t.font_preset);
  EXPECT_EQ(t.velocity_adjustment, 0.0);
  EXPECT_EQ(t.angle, 0.0);
  EXPECT_EQ(t.bc_adjustment, 1.0);
  EXPECT_EQ(t.drag_model, DragModelArg::G1);
  EXPECT_EQ(t.max_range, 1000.0);
  EXPECT_EQ(t.time_step, 0.001);
  EXPECT_EQ(t.wind_speed, 0.0);
  EXPECT_EQ(t.wind_direction, 0.0);
  EXPECT_TRUE(t.wind_segment.empty());
  EXPECT_TRUE(t.bc_segment.empty());
  EXPECT_EQ(t.humidity, 50.0);
  EXPECT_EQ(t.altitude, 0.0);
  EXPECT_EQ(t.output, OutputFormat::Table);
  EXPECT_EQ(t.sample_interval, 10.0);
  EXPECT_EQ(t.bc_table_url, kDefaultBcTableUrl);
  EXPECT_EQ(t.api_url, kDefaultApiUrl);
  EXPECT_TRUE(t.twist_right);
  EXPECT_EQ(t.shooting_angle, 0.0);
  EXPECT_EQ(t.powder_temp_sensitivity, 1.0);
  EXPECT_EQ(t.api_timeout, 10u);
  EXPECT_EQ(t.wind_shear_model, WindShearModelArg::PowerLaw);
  EXPECT_EQ(t.weather_zone_interpolation, "linear");
  EXPECT_EQ(t.target_speed, 0.0);
  EXPECT_EQ(t.font_scale, 1.0f);
  EXPECT_EQ(t.adjustment_unit, AdjustmentUnit::Mil);
  // Every boolean switch of trajectory is off by default; twist_right, checked as true above, is
  // the one that starts on.
  for (bool flag : {t.full, t.ignore_ground_impact, t.use_bc_segments, t.print_bc_segments, t.enable_magnus,
                    t.enable_coriolis, t.use_euler, t.use_rk4_fixed, t.enable_spin_drift, t.enable_aerodynamic_jump,
                    t.enable_wind_shear, t.sample_trajectory, t.enable_pitch_damping, t.enable_precession,
                    t.use_cluster_bc, t.bc_table_auto, t.bc_table_refresh, t.use_powder_sensitivity, t.online,
                    t.offline_fallback, t.compare, t.enable_weather_zones, t.enable_3d_weather, t.bold_data}) {
    EXPECT_FALSE(flag);
  }
  EXPECT_TRUE(std::string(kDefaultBcTableUrl).starts_with("https://"));
  EXPECT_TRUE(std::string(kDefaultBcTableUrl).ends_with("/downloads/bc5d"));
  EXPECT_TRUE(std::string(kDefaultApiUrl).starts_with("https://"));
  EXPECT_EQ(std::string(kDefaultApiUrl).find('/', 8), std::string::npos);
}

TEST(MarvaneCli, OtherSubcommandsDecodeTheirDefaults) {
  {
    // Besides the required bullet values, monte-carlo fills its spread settings with defaults and
    // leaves the target distance and radius unset.
    const auto m = as<commands::MonteCarlo>(parse_ok(with({"monte-carlo"}, kBullet)));
    EXPECT_EQ(m.velocity, 2700);
    EXPECT_EQ(m.angle, 0.0);
    EXPECT_EQ(m.bc, 0.5);
    EXPECT_EQ(m.num_sims, 1000u);
    EXPECT_EQ(m.velocity_std, 1.0);
    EXPECT_EQ(m.angle_std, 0.1);
    EXPECT_EQ(m.bc_std, 0.01);
    EXPECT_EQ(m.wind_std, 1.0);
    EXPECT_EQ(m.wind_speed, 0.0);
    EXPECT_EQ(m.wind_direction, 0.0);
    EXPECT_FALSE(m.target_distance || m.target_radius);
    EXPECT_EQ(m.output, MonteCarloOutput::Summary);
  }
  {
    // zero also requires --target-distance. Target height defaults to 0, while sight height,
    // temperature and pressure stay unset.
    const auto z = as<commands::Zero>(parse_ok(with({"zero", "--target-distance", "100"}, kBullet)));
    EXPECT_EQ(z.target_distance, 100);
    EXPECT_EQ(z.target_height, 0.0);
    EXPECT_EQ(z.humidity, 50.0);
    EXPECT_EQ(z.altitude, 0.0);
    EXPECT_EQ(z.output, OutputFormat::Table);
    EXPECT_FALSE(z.sight_height || z.temperature || z.pressure);
  }
  {
    // estimate-bc keeps drag_model as free text with the default both, unlike the enum used by
    // trajectory.
    const auto e = as<commands::EstimateBC>(parse_ok({"estimate-bc", "-v", "2700", "-m", "168", "-d", "0.308"}));
    EXPECT_FALSE(e.data || e.velocity_data || e.zero_range || e.sight_height || e.temperature || e.pressure ||
                 e.distance1 || e.drop1 || e.distance2 || e.drop2);
    EXPECT_EQ(e.drag_model, "both");
    EXPECT_EQ(e.humidity, 50.0);
    EXPECT_EQ(e.output, OutputFormat::Table);
  }
  {
    // generate-bc-segments needs no velocity. Its model defaults to empty text and its drag_model
    // to the text G1, in capitals, unlike the lowercase enum words elsewhere.
    const auto g = as<commands::GenerateBCSegments>(parse_ok({"generate-bc-segments", "-b", "0.5", "-m", "168", "-d", "0.308"}));
    EXPECT_EQ(g.model, "");
    EXPECT_EQ(g.drag_model, "G1");
    EXPECT_EQ(g.output, OutputFormat::Table);
  }
  {
    // true-velocity has its own units, timeout, offline and table settings, which decode into the
    // command itself.
    const auto t = as<commands::TrueVelocity>(parse_ok(
        {"true-velocity", "--measured-drop", "1.2", "--range", "600", "-b", "0.5", "-m", "168", "-d", "0.308"}));
    EXPECT_EQ(t.measured_drop, 1.2);
    EXPECT_EQ(t.range, 600);
    EXPECT_EQ(t.drag_model, DragModelArg::G1);
    EXPECT_EQ(t.zero_distance, 100.0);
    EXPECT_FALSE(t.sight_height.has_value());
    EXPECT_EQ(t.units, UnitSystem::Imperial);
    EXPECT_EQ(t.api_timeout, 10u);
    EXPECT_FALSE(t.bc_table_auto || t.offline || t.offline_fallback);
    EXPECT_EQ(t.bc_table_url, kDefaultBcTableUrl);
    EXPECT_EQ(t.api_url, kDefaultApiUrl);
    EXPECT_FALSE(t.chrono_velocity || t.temperature || t.pressure || t.bc_table_dir || t.bullet_length);
  }
  {
    const auto m = as<commands::Mpbr>(parse_ok({"mpbr"}));
    EXPECT_FALSE(m.profile || m.velocity || m.bc || m.mass || m.diameter || m.sight_height);
    EXPECT_EQ(m.drag_model, DragModelArg::G1);
    EXPECT_EQ(m.vital_zone, 8.0);
  }
  {
    const auto c = as<commands::ComeUps>(parse_ok({"come-ups", "--zero-distance", "100"}));
    EXPECT_EQ(c.start, 100.0);
    EXPECT_EQ(c.end, 1200.0);
    EXPECT_EQ(c.step, 50.0);
    EXPECT_EQ(c.adjustment_unit, AdjustmentUnit::Mil);
    EXPECT_EQ(c.wind_speed, 0.0);
    EXPECT_EQ(c.wind_direction, 0.0);
  }
  {
    const auto w = as<commands::WindCard>(parse_ok({"wind-card", "--zero-distance", "100"}));
    EXPECT_EQ(w.wind_speeds, "5,10,15,20");
    EXPECT_EQ(w.end, 1000.0);
    EXPECT_EQ(w.step, 100.0);
    EXPECT_FALSE(w.profile || w.velocity || w.bc || w.mass || w.diameter || w.temperature || w.pressure);
  }
  {
    const auto s = as<commands::Stability>(parse_ok({"stability", "-l", "1.2", "-t", "8"}));
    EXPECT_EQ(s.length, 1.2);
    EXPECT_EQ(s.twist_rate, 8);
    EXPECT_FALSE(s.profile || s.mass || s.diameter || s.velocity || s.temperature || s.pressure);
    EXPECT_EQ(s.altitude, 0.0);
  }
  {
    const auto r = as<commands::RangeTable>(parse_ok({"range-table", "--zero-distance", "100"}));
    EXPECT_EQ(r.wind_speed, 10.0);
    EXPECT_EQ(r.wind_direction, 90.0);
    EXPECT_EQ(r.end, 1200.0);
    EXPECT_EQ(r.humidity, 50.0);
  }
  {
    // The name positional may contain spaces and dots. Every optional profile field stays unset
    // when not given.
    const auto p = as<commands::Profile>(parse_ok(with({"profile", "save", "my rifle.v2"}, kBullet)));
    const auto& s = std::get<profile_action::Save>(p.action);
    EXPECT_EQ(s.name, "my rifle.v2");
    EXPECT_EQ(s.drag_model, DragModelArg::G1);
    EXPECT_EQ(s.humidity, 50.0);
    EXPECT_EQ(s.altitude, 0.0);
    EXPECT_FALSE(s.twist_rate || s.sight_height || s.zero_distance || s.temperature || s.pressure || s.bullet_name ||
                 s.wind_speed || s.wind_direction || s.shooting_angle || s.auto_zero || s.twist_right ||
                 s.use_bc_segments || s.bullet_length);
  }
  EXPECT_TRUE(std::holds_alternative<profile_action::List>(as<commands::Profile>(parse_ok({"profile", "list"})).action));
  EXPECT_EQ(std::get<profile_action::Show>(as<commands::Profile>(parse_ok({"profile", "show", "a"})).action).name, "a");
  // After --, the word -b is taken as the name positional, not as the bc option.
  EXPECT_EQ(std::get<profile_action::Delete>(as<commands::Profile>(parse_ok({"profile", "delete", "--", "-b"})).action).name,
            "-b");
  EXPECT_EQ(as<commands::Completions>(parse_ok({"completions", "powershell"})).shell, CompletionShell::PowerShell);
}

TEST(MarvaneCli, AcceptedValuesDecodeAsTyped) {
  struct Case {
    std::vector<std::string> argv;
    std::function<void(const Cli&)> check;
  };
  const auto traj = [](const Cli& c) { return as<commands::Trajectory>(c); };
  // Each row pairs a command line with checks on the decoded result. They cover hyphen values with
  // = or on options that allow them, signs, exponents, nan and inf where no range forbids them,
  // and range bounds as inclusive.
  const Case cases[] = {
      {{"trajectory", "-v", "0", "--velocity-adjustment", "-25", "--angle=-2"},
       [&](const Cli& c) {
         // 0 is the velocity's lower bound, and -25 after a space reads as a value because
         // velocity-adjustment allows hyphen values, whereas --angle needs =.
         EXPECT_EQ(traj(c).velocity, 0.0);
         EXPECT_EQ(traj(c).velocity_adjustment, -25);
         EXPECT_EQ(traj(c).angle, -2);
       }},
      {{"trajectory", "-v", "6000", "--angle", "1e1", "--velocity-adjustment", "+3"},
       [&](const Cli& c) {
         // 6000 is the inclusive upper velocity bound, 1e1 reads as 10, and a leading + is
         // accepted.
         EXPECT_EQ(*traj(c).velocity, 6000);
         EXPECT_EQ(traj(c).angle, 10);
         EXPECT_EQ(traj(c).velocity_adjustment, 3);
       }},
      {{"trajectory", "--velocity=-0", "-a", "nan", "-b", "0.001", "-m", "0.1", "-d", "60"},
       [&](const Cli& c) {
         // -0 passes the velocity range and keeps its sign bit. angle has no range, so nan is
         // accepted. bc 0.001 sits on its lower bound.
         EXPECT_TRUE(std::signbit(*traj(c).velocity));
         EXPECT_TRUE(std::isnan(traj(c).angle));
         EXPECT_EQ(*traj(c).bc, 0.001);
       }},
      {{"trajectory", "--time-step", "0.00001", "--humidity", "100", "--mass", "2000", "--diameter", "0.01"},
       [&](const Cli& c) { EXPECT_EQ(traj(c).time_step, 0.00001); }},
      {{"trajectory", "--wind-segment", "10:90:300", "--wind-segment", "abc", "--wind-segment", "5:270:600",
        "--bc-segment", "2000:3000:0.5,1"},
       [&](const Cli& c) {
         // Repeated --wind-segment values keep their order and stay unparsed text, so abc is
         // accepted here; a comma inside one bc segment does not split it.
         EXPECT_EQ(traj(c).wind_segment, (std::vector<std::string>{"10:90:300", "abc", "5:270:600"}));
         EXPECT_EQ(traj(c).bc_segment, (std::vector<std::string>{"2000:3000:0.5,1"}));
       }},
      {{"trajectory", "--drag-model", "g7", "-o", "json", "--full"},
       [&](const Cli& c) {
         // Lowercase enum words select G7 and Json, and --full needs no value.
         EXPECT_EQ(traj(c).drag_model, DragModelArg::G7);
         EXPECT_EQ(traj(c).output, OutputFormat::Json);
         EXPECT_TRUE(traj(c).full);
       }},
      {{"trajectory", "--twist-right"}, [&](const Cli& c) { EXPECT_TRUE(traj(c).twist_right); }},
      {{"trajectory", "--twist-right", "true"}, [&](const Cli& c) { EXPECT_TRUE(traj(c).twist_right); }},
      {{"trajectory", "--twist-right=true"}, [&](const Cli& c) { EXPECT_TRUE(traj(c).twist_right); }},
      {{"trajectory", "--twist-right", "false"}, [&](const Cli& c) { EXPECT_FALSE(traj(c).twist_right); }},
      {{"trajectory", "--twist-right=false"}, [&](const Cli& c) { EXPECT_FALSE(traj(c).twist_right); }},
      {{"trajectory", "--twist-right", "--full"},
       [&](const Cli& c) {
         // twist_right takes an optional value. Alone, or followed by another option, it reads as
         // true; true or false set it, either as the next word or after =.
         EXPECT_TRUE(traj(c).twist_right);
         EXPECT_TRUE(traj(c).full);
       }},
      {{"trajectory", "--latitude", "-90", "--longitude", "180", "--shooting-angle", "-5", "--zero-temperature", "-10",
        "--zero-altitude", "-50", "--zero-powder-temp", "-3", "--zero-pressure=-1", "--zero-humidity", "100"},
       [&](const Cli& c) {
         // These options take a negative value after a space. zero_pressure takes one only after
         // =, since its spaced form is refused in the refusal table.
         EXPECT_EQ(*traj(c).latitude, -90);
         EXPECT_EQ(*traj(c).longitude, 180);
         EXPECT_EQ(traj(c).shooting_angle, -5);
         EXPECT_EQ(*traj(c).zero_temperature, -10);
         EXPECT_EQ(*traj(c).zero_altitude, -50);
         EXPECT_EQ(*traj(c).zero_powder_temp, -3);
         EXPECT_EQ(*traj(c).zero_pressure, -1);
       }},
      {{"trajectory", "--latitude", "-33.9"}, [&](const Cli& c) { EXPECT_EQ(*traj(c).latitude, -33.9); }},
      {{"trajectory", "--api-timeout", "0", "--font-scale", "1.25", "--font-preset", "huge", "--powder=",
        "--powder-temp-curve", "40:2620,70:2700"},
       [&](const Cli& c) {
         // An api timeout of 0 is accepted. --powder= stores empty text, while the path options
         // refuse an empty value after =. The powder curve stays unparsed text.
         EXPECT_EQ(traj(c).api_timeout, 0u);
         EXPECT_EQ(traj(c).font_scale, 1.25f);
         EXPECT_EQ(*traj(c).font_preset, "huge");
         EXPECT_EQ(*traj(c).powder, "");
         EXPECT_EQ(*traj(c).powder_temp_curve, "40:2620,70:2700");
       }},
      {{"trajectory", "--wind-shear-model", "power-law"},
       [&](const Cli& c) { EXPECT_EQ(traj(c).wind_shear_model, WindShearModelArg::PowerLaw); }},
      {{"trajectory", "--wind-shear-model", "exponential"},
       [&](const Cli& c) { EXPECT_EQ(traj(c).wind_shear_model, WindShearModelArg::PowerLaw); }},
      {{"trajectory", "--wind-shear-model", "ekman"},
       [&](const Cli& c) { EXPECT_EQ(traj(c).wind_shear_model, WindShearModelArg::EkmanSpiral); }},
      {{"trajectory", "--wind-shear-model", "custom"},
       [&](const Cli& c) { EXPECT_EQ(traj(c).wind_shear_model, WindShearModelArg::CustomLayers); }},
      {{"trajectory", "--bc-table", "t\xff.bin", "--output-file", "card.pdf", "--adjustment-unit", "moa"},
       [&](const Cli& c) {
         // Path options keep the bytes as given, and moa selects the Moa adjustment unit. In the
         // rows just above, power-law and exponential both decode as PowerLaw, ekman as
         // EkmanSpiral, and custom as CustomLayers.
         EXPECT_EQ(traj(c).bc_table->native(), "t\xff.bin");
         EXPECT_EQ(traj(c).output_file->native(), "card.pdf");
         EXPECT_EQ(traj(c).adjustment_unit, AdjustmentUnit::Moa);
       }},
      // The global unit option: before, after, or both (the later wins).
      {{"trajectory", "--full", "--units", "metric"}, [](const Cli& c) { EXPECT_EQ(c.units, UnitSystem::Metric); }},
      {{"-u", "metric", "zero", "-v", "1", "-b", "1", "-m", "1", "-d", "1", "--target-distance", "1"},
       [](const Cli& c) { EXPECT_EQ(c.units, UnitSystem::Metric); }},
      {{"-u", "imperial", "trajectory", "-u", "metric"}, [](const Cli& c) { EXPECT_EQ(c.units, UnitSystem::Metric); }},
      {{"-u", "metric", "trajectory", "-u", "imperial"},
       [](const Cli& c) { EXPECT_EQ(c.units, UnitSystem::Imperial); }},
      {{"profile", "-u", "metric", "list"}, [](const Cli& c) { EXPECT_EQ(c.units, UnitSystem::Metric); }},
      {{"profile", "list", "--units", "metric"}, [](const Cli& c) { EXPECT_EQ(c.units, UnitSystem::Metric); }},
      {{"completions", "zsh", "-u", "metric"}, [](const Cli& c) { EXPECT_EQ(c.units, UnitSystem::Metric); }},
      // true-velocity's own --units and the shared value.
      {{"-u", "metric", "true-velocity", "--measured-drop", "1", "--range", "1", "-b", "1", "-m", "1", "-d", "1"},
       [](const Cli& c) { EXPECT_EQ(as<commands::TrueVelocity>(c).units, UnitSystem::Metric); }},
      {{"--units", "imperial", "true-velocity", "--units", "metric", "--measured-drop=-1.2", "--range", "1", "-b",
        "1", "-m", "1", "-d", "1", "--offline", "--offline-fallback", "--drag-model", "g7"},
       [](const Cli& c) {
         // Inside true-velocity only the long --units is accepted, since -u is refused there. The
         // last value on the line sets both the command's units and the global c.units.
         const auto t = as<commands::TrueVelocity>(c);
         EXPECT_EQ(t.units, UnitSystem::Metric);
         EXPECT_EQ(c.units, UnitSystem::Metric);
         EXPECT_EQ(t.measured_drop, -1.2);
         EXPECT_TRUE(t.offline && t.offline_fallback);
         EXPECT_EQ(t.drag_model, DragModelArg::G7);
       }},
      {{"-u", "metric", "true-velocity", "--units", "imperial", "--measured-drop", "1", "--range", "1", "-b", "1",
        "-m", "1", "-d", "1"},
       [](const Cli& c) { EXPECT_EQ(as<commands::TrueVelocity>(c).units, UnitSystem::Imperial); }},
      {{"true-velocity", "--measured-drop", "1", "--range", "1", "-b", "1", "-m", "1", "-d", "1", "--bc-table-dir",
        "\xfe"},
       [](const Cli& c) { EXPECT_EQ(as<commands::TrueVelocity>(c).bc_table_dir->native(), "\xfe"); }},
      // Other subcommands' particular values.
      {with({"monte-carlo", "-o", "statistics", "-n", "+50", "--target-radius", "inf", "--angle=-1"}, kBullet),
       [](const Cli& c) {
         // +50 is accepted for the unsigned count, and inf is accepted as a target radius.
         const auto m = as<commands::MonteCarlo>(c);
         EXPECT_EQ(m.output, MonteCarloOutput::Statistics);
         EXPECT_EQ(m.num_sims, 50u);
         EXPECT_TRUE(std::isinf(*m.target_radius));
         EXPECT_EQ(m.angle, -1);
       }},
      {with({"monte-carlo", "--num-sims", "0", "-o", "full"}, kBullet),
       [](const Cli& c) { EXPECT_EQ(as<commands::MonteCarlo>(c).num_sims, 0u); }},
      {with({"zero", "--target-distance", "100", "--target-height", "-0.5", "--sight-height=-2", "-o", "json"}, kBullet),
       [](const Cli& c) {
         // Target height accepts -0.5 after a space, while sight height takes -2 only after =.
         const auto z = as<commands::Zero>(c);
         EXPECT_EQ(z.target_height, -0.5);
         EXPECT_EQ(*z.sight_height, -2);
         EXPECT_EQ(z.output, OutputFormat::Json);
       }},
      {{"estimate-bc", "-v", "2700", "-m", "168", "-d", "0.308", "--drag-model", "g1,g7", "--drop1", "-12.5",
        "--distance1=-5", "--data", "100,1.5;200,-3"},
       [](const Cli& c) {
         // drag_model is free text here, so g1,g7 passes. drop1 takes -12.5 after a space,
         // distance1 takes -5 only after =, and data stays unparsed.
         const auto e = as<commands::EstimateBC>(c);
         EXPECT_EQ(e.drag_model, "g1,g7");
         EXPECT_EQ(*e.drop1, -12.5);
         EXPECT_EQ(*e.distance1, -5);
         EXPECT_EQ(*e.data, "100,1.5;200,-3");
       }},
      {{"range-table", "--zero-distance", "100", "--velocity", "9000", "--bc", "5", "--wind-direction=-90"},
       [](const Cli& c) {
         // range-table accepts velocity 9000 and bc 5, although trajectory and mpbr refuse
         // velocity above 6000.
         EXPECT_EQ(*as<commands::RangeTable>(c).velocity, 9000);
         EXPECT_EQ(as<commands::RangeTable>(c).wind_direction, -90);
       }},
      {{"wind-card", "--zero-distance", "100", "--humidity", "150", "--wind-speeds", "5, x,10"},
       [](const Cli& c) {
         // wind-card accepts humidity 150, which range-table refuses, and keeps its speed list as
         // text, bad entry included.
         EXPECT_EQ(as<commands::WindCard>(c).humidity, 150);
         EXPECT_EQ(as<commands::WindCard>(c).wind_speeds, "5, x,10");
       }},
      {{"mpbr", "-v", "0", "--profile", "r700"},
       [](const Cli& c) { EXPECT_EQ(*as<commands::Mpbr>(c).profile, "r700"); }},
      {{"stability", "-l", "1.2", "--twist-rate=-10"},
       [](const Cli& c) { EXPECT_EQ(as<commands::Stability>(c).twist_rate, -10); }},
      {with({"profile", "save", "r", "--shooting-angle", "-3", "--twist-right", "false", "--use-bc-segments", "true",
             "--wind-direction=-90"},
            kBullet),
       [](const Cli& c) {
         // profile save stores a given false in its optional booleans instead of leaving them
         // unset.
         const auto s = std::get<profile_action::Save>(as<commands::Profile>(c).action);
         EXPECT_EQ(*s.shooting_angle, -3);
         EXPECT_EQ(*s.twist_right, false);
         EXPECT_EQ(*s.use_bc_segments, true);
         EXPECT_EQ(*s.wind_direction, -90);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    c.check(parse_ok(c.argv));
  }
}

TEST(MarvaneCli, RefusedCommandLinesAreUsageErrors) {
  struct Case {
    std::vector<std::string> argv;
    std::string fragment;
  };
  // Each fragment only needs to appear somewhere in the plain text. Range messages print bounds
  // with six decimals and the value as typed, or as NaN or inf. A negative number after a space is
  // taken as an option, so unless the option allows hyphen values it reports a missing value. Enum
  // words must match a listed word exactly, in lowercase. Flags refuse a value, and integers
  // refuse decimals, signs and exponents.
  const Case cases[] = {
      {{"-u", "metric"}, "'marvane' requires a subcommand but one was not provided\n  [subcommands: trajectory, "},
      {{"trajectory", "--version"}, "unexpected argument '--version' found"},
      {{"trajectory", "-v", "7000"}, "error: invalid value '7000 is not in range 0.000000..=6000.000000' for 'velocity'\n"},
      {{"trajectory", "--velocity", "nan"}, "'NaN is not in range 0.000000..=6000.000000' for 'velocity'"},
      {{"trajectory", "--velocity", "inf"}, "'inf is not in range 0.000000..=6000.000000' for 'velocity'"},
      {{"trajectory", "--time-step", "0.2"}, "for 'time_step'"},
      {{"trajectory", "--time-step", "0"}, "0 is not in range 0.000010..=0.100000"},
      {{"trajectory", "--bc", "0"}, "0 is not in range 0.001000..=2.000000' for 'bc'"},
      {{"trajectory", "--humidity=-1"}, "-1 is not in range 0.000000..=100.000000' for 'humidity'"},
      {{"trajectory", "--humidity", "-1"}, "a value is required for '--humidity <HUMIDITY>' but none was supplied"},
      {{"trajectory", "--latitude", "90.5"}, "90.5 is not in range -90.000000..=90.000000' for 'latitude'"},
      {{"trajectory", "--zero-humidity", "101"}, "for 'zero_humidity'"},
      {{"trajectory", "--angle", "-2"}, "a value is required for '--angle <ANGLE>'"},
      {{"trajectory", "-v", "-0"}, "a value is required for '--velocity <VELOCITY>'"},
      {{"trajectory", "--angle", "1,5"}, "invalid value '1,5' for '--angle <ANGLE>': invalid float literal"},
      {{"trajectory", "--angle", ""}, "cannot parse float from empty string"},
      {{"trajectory", "--angle", "1", "--angle", "2"}, "the argument '--angle <ANGLE>' cannot be used multiple times"},
      {{"trajectory", "--full", "--full"}, "the argument '--full' cannot be used multiple times"},
      {{"trajectory", "--full=true"}, "unexpected value 'true' for '--full' found"},
      {{"trajectory", "--drag-model", "G7"}, "invalid value 'G7' for '--drag-model <DRAG_MODEL>'\n  [possible values: g1, g7]"},
      {{"trajectory", "--output", "JSON"}, "[possible values: json, csv, table, pdf]"},
      {{"trajectory", "--output", ""}, "invalid value '' for '--output <OUTPUT>'"},
      {{"trajectory", "--twist-right", "yes"}, "[possible values: true, false]"},
      {{"trajectory", "--api-timeout", "1.5"}, "invalid digit found in string"},
      {{"trajectory", "--api-timeout=-5"}, "invalid digit found in string"},
      {{"trajectory", "--wind-shear-model", "Power_Law"},
       "[possible values: none, logarithmic, power_law, ekman_spiral, custom_layers]"},
      {{"trajectory", "--wind-shear-model", "power law"}, "invalid value 'power law'"},
      {{"trajectory", "--bc-table="}, "a value is required for '--bc-table <FILE>'"},
      {{"trajectory", "--output-file="}, "a value is required for '--output-file <FILE>'"},
      {{"trajectory", "--zero-pressure", "-1"}, "a value is required for '--zero-pressure <ZERO_PRESSURE>'"},
      {{"trajectory", "--units", "Metric"}, "[possible values: metric, imperial]"},
      {{"trajectory", "--units", "metric "}, "invalid value 'metric '"},
      {{"trajectory", "--nope"}, "unexpected argument '--nope' found"},
      {with({"monte-carlo", "-o", "table"}, kBullet), "[possible values: summary, full, statistics]"},
      {with({"monte-carlo", "--num-sims=-5"}, kBullet), "invalid digit found in string"},
      {with({"monte-carlo", "--num-sims", "2.5"}, kBullet), "invalid digit found in string"},
      {with({"monte-carlo", "--num-sims", "1e3"}, kBullet), "invalid digit found in string"},
      {with({"monte-carlo", "--wind-direction", "-90"}, kBullet), "a value is required for '--wind-direction"},
      {with({"monte-carlo", "--angle", "-1"}, kBullet), "a value is required for '--angle <ANGLE>'"},
      {{"monte-carlo"},
       "the following required arguments were not provided:\n  --velocity <VELOCITY>\n  --bc <BC>\n  --mass <MASS>\n"
       "  --diameter <DIAMETER>\n\nUsage: marvane monte-carlo [OPTIONS] --velocity <VELOCITY> --bc <BC> --mass <MASS> "
       "--diameter <DIAMETER>\n"},
      {with({"zero"}, kBullet), "the following required arguments were not provided:\n  --target-distance <TARGET_DISTANCE>"},
      {with({"zero", "--target-distance", "1", "-o", "summary"}, kBullet), "[possible values: json, csv, table, pdf]"},
      {with({"zero", "--target-distance", "1", "--sight-height", "-2"}, kBullet), "a value is required for '--sight-height"},
      {with({"zero", "--target-distance", "1", "--humidity", "100.1"}, kBullet), "100.1 is not in range"},
      {{"true-velocity", "-u", "metric"}, "unexpected argument '-u' found"},
      {{"true-velocity", "-v", "2700"}, "unexpected argument '-v' found"},
      {{"true-velocity", "--measured-drop", "-1.2"}, "a value is required for '--measured-drop"},
      {{"true-velocity", "--measured-drop", "1", "--range", "1", "-b", "1", "-m", "1", "-d", "1", "--drag-model", "G1"},
       "[possible values: g1, g7]"},
      {{"true-velocity", "--measured-drop", "1", "--range", "1", "-b", "1", "-m", "1", "-d", "1", "--offline", "true"},
       "unexpected argument 'true' found"},
      {{"true-velocity", "--measured-drop", "1", "--range", "1", "-b", "1", "-m", "1", "-d", "1", "--bc-table-dir="},
       "a value is required for '--bc-table-dir <DIR>'"},
      {{"estimate-bc", "-v", "1", "-m", "1", "-d", "1", "--distance1", "-5"}, "a value is required for '--distance1"},
      {{"estimate-bc", "-v", "1", "-m", "1", "-d", "1", "--data", "\xff"}, "invalid UTF-8 was detected"},
      {{"mpbr", "-v", "6001"}, "6001 is not in range 0.000000..=6000.000000' for 'velocity'"},
      {{"mpbr", "--humidity", "150"}, "150 is not in range 0.000000..=100.000000' for 'humidity'"},
      {{"come-ups", "--zero-distance", "100", "--bc", "0"}, "for 'bc'"},
      {{"come-ups", "--zero-distance", "100", "--wind-direction", "-45"}, "a value is required for '--wind-direction"},
      {{"come-ups"}, "the following required arguments were not provided:\n  --zero-distance <ZERO_DISTANCE>"},
      {{"range-table", "--zero-distance", "1", "--humidity", "150"}, "for 'humidity'"},
      {{"stability", "-m", "175", "-d", "0.308"},
       "the following required arguments were not provided:\n  --length <LENGTH>\n  --twist-rate <TWIST_RATE>\n"},
      {{"stability", "-l", "1", "--twist-rate", "-10"}, "a value is required for '--twist-rate"},
      {{"profile", "-u", "metric"},
       "'marvane profile' requires a subcommand but one was not provided\n  [subcommands: save, list, show, delete, help]"},
      {{"profile", "rename"}, "unrecognized subcommand 'rename'"},
      {{"profile", "show"}, "the following required arguments were not provided:\n  <NAME>"},
      {{"profile", "save", "r"}, "  --velocity <VELOCITY>\n  --bc <BC>\n  --mass <MASS>\n  --diameter <DIAMETER>\n"},
      {with({"profile", "save", "r", "--twist-right", "yes"}, kBullet), "[possible values: true, false]"},
      {with({"profile", "save", "r", "--use-bc-segments"}, kBullet), "a value is required for '--use-bc-segments"},
      {with({"profile", "save", "r", "--wind-direction", "-90"}, kBullet), "a value is required for '--wind-direction"},
      {with({"profile", "save", "-r"}, kBullet), "unexpected argument '-r' found"},
      {{"completions"}, "the following required arguments were not provided:\n  <SHELL>"},
      {{"completions", "Bash"}, "[possible values: bash, elvish, fish, powershell, zsh]"},
      {{"completions", "PowerShell"}, "invalid value 'PowerShell' for '<SHELL>'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto r = parse_words(c.argv);
    ASSERT_FALSE(r.ok());
    // Every refusal, whatever its kind, exits with status 2 on stderr, unlike the help pages.
    EXPECT_EQ(r.error().exit_status, 2);
    EXPECT_EQ(r.error().stream, cli::OutStream::Stderr);
    EXPECT_NE(r.error().text.plain().find(c.fragment), std::string::npos) << r.error().text.plain();
  }
}

TEST(MarvaneCli, RangeRefusalIsTheMessageAlone) {
  // latitude takes hyphen values, so -90.5 after a space reaches the range check. The whole text
  // is then one error line with no usage part.
  auto r = parse_words({"trajectory", "--latitude", "-90.5"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text.plain(), "error: invalid value '-90.5 is not in range -90.000000..=90.000000' for 'latitude'\n");
  // A non-number in a ranged option is quoted inside the invalid value text, which gives the
  // doubled quote before abc.
  auto bad = parse_words({"trajectory", "--velocity", "abc"});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text.plain(), "error: invalid value ''abc' is not a valid number' for 'velocity'\n");
}

// Long names as the help lists them, in order.
std::vector<std::string> listed_longs(const std::string& help) {
  // For each line that starts with two spaces, the scan skips four more spaces of deeper
  // indentation and a short form such as "-v, ", then collects the word after -- up to the next
  // space or newline. Lines that do not reach -- are skipped. For example, "  -v, --velocity
  // <VELOCITY>" has '-' then 'v' at its start, moves on 4 characters to "--velocity", and yields
  // velocity.
  std::vector<std::string> out;
  std::size_t pos = 0;
  while ((pos = help.find("\n  ", pos)) != std::string::npos) {
    pos += 3;
    std::size_t at = pos;
    if (help.compare(at, 4, "    ") == 0) at += 4;
    if (help[at] == '-' && help[at + 1] != '-') at += 4;  // "-v, "
    if (help.compare(at, 2, "--") != 0) continue;
    std::size_t end = help.find_first_of(" \n", at);
    out.push_back(help.substr(at + 2, end - at - 2));
  }
  return out;
}

TEST(MarvaneCli, TrajectoryHelpListsThe83OptionsInOrder) {
  auto r = parse_words({"trajectory", "--help"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().exit_status, 0);
  EXPECT_EQ(r.error().stream, cli::OutStream::Stdout);
  const std::string help = r.error().text.plain();
  // 85 entries: trajectory's 83 own options followed by the global units and help, in the order
  // the help prints them.
  const std::vector<std::string> expected = {
      "profile", "profile-row", "saved-profile", "location", "site", "velocity", "velocity-adjustment", "angle", "bc",
      "bc-adjustment", "mass", "diameter", "drag-model", "max-range", "time-step", "wind-speed", "wind-direction",
      "wind-segment", "bc-segment", "temperature", "pressure", "humidity", "altitude", "output", "full", "auto-zero",
      "sight-height", "bore-height", "ignore-ground-impact", "use-bc-segments", "print-bc-segments", "enable-magnus",
      "enable-coriolis", "use-euler", "use-rk4-fixed", "enable-spin-drift", "enable-aerodynamic-jump",
      "enable-wind-shear", "sample-trajectory", "sample-interval", "enable-pitch-damping", "enable-precession",
      "use-cluster-bc", "bc-table", "bc-table-dir", "bc-table-auto", "bc-table-url", "bc-table-refresh",
      "bullet-length", "twist-rate", "twist-right", "latitude", "longitude", "shot-direction", "shooting-angle",
      "use-powder-sensitivity", "powder-temp-sensitivity", "powder-temp", "powder-temp-curve", "zero-velocity",
      "zero-temperature", "zero-pressure", "zero-humidity", "zero-altitude", "zero-powder-temp", "online", "api-url",
      "offline-fallback", "compare", "api-timeout", "enable-weather-zones", "enable-3d-weather", "wind-shear-model",
      "weather-zone-interpolation", "target-speed", "powder", "bullet-name", "location-name", "output-file",
      "font-scale", "font-preset", "bold-data", "adjustment-unit", "units", "help"};
  EXPECT_EQ(expected.size(), 85u);
  EXPECT_EQ(listed_longs(help), expected);
  // Fragments from the long help: defaults, value names, the optional-value form of --twist-right,
  // and possible values with their descriptions.
  for (const char* piece : {"[default: 0.001]", "[default: power_law]", "[default: linear]", "[default: true]",
                            "  -v, --velocity <VELOCITY>", "--wind-segment <SPEED:ANGLE:DIST>",
                            "--powder-temp-curve <TEMP:VEL,...>", "--twist-right [<TWIST_RIGHT>]",
                            "--font-preset <SIZE>", "--bc-table-dir <DIR>",
                            "Bullet length (inches for imperial, mm for metric;",
                            "Powder temperature sensitivity (fps per °F imperial / m/s per °C metric)",
                            "- metric:   Metric units (m/s, kg, meters, Celsius)",
                            "- mil: Milliradians (1 MIL = 3.6 inches at 100 yards)"}) {
    EXPECT_NE(help.find(piece), std::string::npos) << piece;
  }
  EXPECT_EQ(help.find("power-law"), std::string::npos) << "aliases stay out of help";
}

TEST(MarvaneCli, EverySubcommandAndActionHasHelp) {
  // Help can be asked for with -h, --help or the help subcommand at each level, including help
  // placed before or after a subcommand name.
  const std::vector<std::vector<std::string>> pages = {
      {"--help"}, {"-h"}, {"help"}, {"trajectory", "-h"}, {"monte-carlo", "-h"}, {"zero", "--help"},
      {"estimate-bc", "-h"}, {"generate-bc-segments", "-h"}, {"true-velocity", "-h"}, {"mpbr", "-h"},
      {"come-ups", "-h"}, {"wind-card", "-h"}, {"stability", "-h"}, {"range-table", "-h"}, {"profile", "-h"},
      {"profile", "save", "-h"}, {"profile", "list", "-h"}, {"profile", "show", "-h"}, {"profile", "delete", "-h"},
      {"profile", "help", "save"}, {"help", "profile", "delete"}, {"completions", "-h"}, {"help", "completions"}};
  for (const auto& argv : pages) {
    SCOPED_TRACE(::testing::PrintToString(argv));
    auto r = parse_words(argv);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().exit_status, 0);
    EXPECT_EQ(r.error().stream, cli::OutStream::Stdout);
    EXPECT_NE(r.error().text.plain().find("Usage: marvane"), std::string::npos);
  }
  // Help for a nested action starts with its about text, then the usage line with required options
  // before the NAME positional.
  auto save = parse_words({"profile", "help", "save"});
  EXPECT_EQ(save.error().text.plain().rfind("Save a new profile\n\nUsage: marvane profile save [OPTIONS] --velocity "
                                            "<VELOCITY> --bc <BC> --mass <MASS> --diameter <DIAMETER> <NAME>\n",
                                            0),
            0u);
  // A metric profile keeps its bullet length in millimetres.
  EXPECT_NE(save.error().text.plain().find(
                "Bullet length (inches for imperial, mm for metric; for BC table lookup)"),
            std::string::npos);
  auto root = parse_words({"--help"});
  EXPECT_NE(root.error().text.plain().find("  help                  Print this message or the help of the given "
                                           "subcommand(s)\n"),
            std::string::npos);
  // -V gives the program name and a version as the whole text, on one line.
  auto version = parse_words({"-V"});
  EXPECT_EQ(version.error().text.plain(), "marvane 0.22.17\n");
  // With nothing after the program name, the root help is printed as an error, with status 2 on
  // stderr, unlike --help.
  auto empty = parse_cli({"marvane"});
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().exit_status, 2);
  EXPECT_EQ(empty.error().stream, cli::OutStream::Stderr);
  EXPECT_EQ(empty.error().text.plain().rfind("High-performance marvane trajectory calculator\n\nUsage: marvane [OPTIONS] <COMMAND>\n", 0), 0u);
  // When profile is the last word, its own help page is the error text. With an option after it,
  // as in the refusal table, the message says a subcommand is required instead.
  auto profile_alone = parse_words({"-u", "metric", "profile"});
  EXPECT_EQ(profile_alone.error().exit_status, 2);
  EXPECT_EQ(profile_alone.error().stream, cli::OutStream::Stderr);
  EXPECT_EQ(profile_alone.error().text.plain().rfind("Manage saved ballistic profiles\n\nUsage: marvane profile", 0), 0u);
}

TEST(MarvaneCli, HelpOfEachSubcommandReadsAsTheWholeDefinitionShowsIt) {
  // The parser defines only the subcommand a command line names; its pages
  // must be those of the whole definition.
  const cli::Command whole = cli::prepare(Cli::build_command(), "marvane");
  std::size_t pages = 0;
  for (const auto& sub : whole.subcommands) {
    if (sub.is_help_subcommand) continue;
    // Each subcommand and each of its non-help actions is one level; help subcommands are skipped
    // at both depths.
    std::vector<std::pair<std::vector<std::string>, const cli::Command*>> levels = {{{sub.name}, &sub}};
    for (const auto& action : sub.subcommands) {
      if (!action.is_help_subcommand) levels.push_back({{sub.name, action.name}, &action});
    }
    for (const auto& [words, cmd] : levels) {
      SCOPED_TRACE(::testing::PrintToString(words));
      for (const bool long_help : {false, true}) {
        auto r = parse_words(with(words, {long_help ? "--help" : "-h"}));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().text.plain(), cli::help_page(*cmd, long_help).plain());
        ++pages;
      }
    }
  }
  // 13 subcommands and 4 profile actions, each with a short and a long page, make 34 pages; a new
  // subcommand or action changes this count.
  EXPECT_EQ(pages, 2u * (13 + 4));
}

TEST(MarvaneCli, DefinitionIsTheSameEveryTimeItIsBuilt) {
  // Two builds must give the same help page, the same twist_right default text at a single
  // address, and the same completion script, so building keeps no state that changes between
  // calls.
  const auto first = cli::prepare(Cli::build_command(), "marvane");
  const auto second = cli::prepare(Cli::build_command(), "marvane");
  EXPECT_EQ(cli::help_page(first.subcommands[0], true).plain(), cli::help_page(second.subcommands[0], true).plain());
  EXPECT_EQ(&twist_right_default_text(), &twist_right_default_text());
  EXPECT_EQ(*first.subcommands[0].find_arg("twist_right")->default_value, "true");
  EXPECT_EQ(completion_script(CompletionShell::Bash), completion_script(CompletionShell::Bash));
}

TEST(MarvaneCli, ValueWordsTheirOrderAndHelp) {
  // as_word gives the lowercase word shown to users. possible_value adds help text and aliases,
  // which are accepted on input but kept out of the help.
  EXPECT_EQ(as_word(WindShearModelArg::EkmanSpiral), "ekman_spiral");
  EXPECT_EQ(as_word(CompletionShell::PowerShell), "powershell");
  EXPECT_EQ(as_word(DragModelArg::G7), "g7");
  EXPECT_EQ(possible_value(UnitSystem::Imperial).help, "Imperial units (fps, grains, yards, Fahrenheit)");
  EXPECT_EQ(possible_value(AdjustmentUnit::Moa).help, "Minutes of Angle (1 MOA = 1.047 inches at 100 yards)");
  // PowerLaw's aliases include exponential, which is why --wind-shear-model exponential decodes as
  // PowerLaw.
  EXPECT_EQ(possible_value(WindShearModelArg::PowerLaw).aliases,
            (std::vector<std::string>{"power-law", "powerlaw", "exponential"}));
  EXPECT_EQ(possible_value(WindShearModelArg::CustomLayers).aliases,
            (std::vector<std::string>{"custom-layers", "custom"}));
  EXPECT_TRUE(possible_value(OutputFormat::Pdf).help.empty());
}

TEST(MarvaneCli, DecoderReportsMissingPiecesAndTypeMismatches) {
  {
    // An empty Matches has no subcommand, so decoding stops with MissingSubcommand.
    cli::Matches empty;
    auto r = commands_from_matches(empty);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, DecodeError::Kind::MissingSubcommand);
    EXPECT_EQ(r.error().message, "a subcommand is required but one was not provided");
  }
  {
    cli::Matches m;
    m.subcommand = std::make_unique<cli::SubcommandMatch>();
    // Subcommand names are matched exactly, so the capitalized name is unrecognized.
    m.subcommand->name = "Trajectory";
    auto r = commands_from_matches(m);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, DecodeError::Kind::UnrecognizedSubcommand);
    EXPECT_EQ(r.error().message, "the subcommand 'Trajectory' wasn't recognized");
  }
  {
    cli::Matches m;
    m.subcommand = std::make_unique<cli::SubcommandMatch>();
    // A hand-built come-ups match carries no values, and the decoder reports drag_model as the
    // missing required argument, whereas parsing come-ups --zero-distance 100 succeeds.
    m.subcommand->name = "come-ups";
    auto r = commands_from_matches(m);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, DecodeError::Kind::MissingRequiredArgument);
    EXPECT_EQ(r.error().message, "the following required argument was not provided: drag_model");
  }
  {
    cli::Matches m;
    m.subcommand = std::make_unique<cli::SubcommandMatch>();
    m.subcommand->name = "completions";
    // A plain text value under shell does not fit the way that field is decoded, so the decoder
    // reports a Mismatch that names the argument.
    m.subcommand->matches.args["shell"].values.push_back(cli::Value{std::string("bash")});
    auto r = commands_from_matches(m);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, DecodeError::Kind::Mismatch);
    EXPECT_EQ(r.error().message.rfind("Mismatch between definition and access of `shell`. ", 0), 0u);
  }
  {
    cli::Matches m;
    // decode_cli fails on the global units before any subcommand check when the matches are empty.
    auto r = decode_cli(m);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "the following required argument was not provided: units");
  }
}

}  // namespace
}  // namespace marvane

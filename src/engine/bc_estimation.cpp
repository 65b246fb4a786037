/*
 * Turns a bullet's model name, published BC, caliber and weight into a ladder of velocity bands
 * with reduced BCs. estimate_bc_segments first calls classify, which lower-cases the name and
 * tests keyword groups in a fixed order (VLD and hybrid, match, hunting, FMJ, round nose) before
 * falling back to the ratio of BC to sectional density. The class picks a band table, and a
 * density factor derived from the sectional density then scales every band. Nothing is kept
 * between calls.
 */
#include "engine/bc_estimation.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "common/text.hpp"
#include "common/units.hpp"

namespace marvane {

namespace {

// Lower-cases the model name for keyword matching. The keywords are ASCII,
// so besides the ASCII letters only the two code points whose lower-case
// form contains ASCII letters matter: KELVIN SIGN (U+212A) becomes "k" and
// LATIN CAPITAL LETTER I WITH DOT ABOVE (U+0130) becomes "i" + U+0307.
// Other characters cannot create or break a keyword match and are copied.
std::string lower_model_name(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    // ASCII bytes are lower-cased in place, so "SMK" becomes "smk".
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte));
      ++pos;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = decode_utf8(text, pos, cp);
    // A byte that decode_utf8 cannot start a sequence with is copied on its own and the scan moves
    // one byte, so malformed text still gets its later keywords lower-cased.
    if (len == 0) {
      out.push_back(static_cast<char>(byte));
      ++pos;
      continue;
    }
    if (cp == U'\u212A') {
      out.push_back('k');
    } else if (cp == U'\u0130') {
      out += "i\xCC\x87";
    } else {
      out.append(text.substr(pos, len));
    }
    pos += len;
  }
  return out;
}

// Plain substring search, so a short key such as "bt" or "rn" also matches inside a longer word;
// an empty keyword list gives false.
bool contains_any(const std::string& text, std::initializer_list<std::string_view> keywords) {
  return std::any_of(keywords.begin(), keywords.end(), [&](std::string_view k) {
    return text.find(k) != std::string::npos;
  });
}

// Drop factor of the three-band classes.
double drop_factor(BulletClass cls) {
  // Only reached for the classes that fall to the three-band default: flat-base match and hunting,
  // FMJ, round nose and Generic (0.15).
  switch (cls) {
    case BulletClass::MatchFlatBase:
      return 0.1;
    case BulletClass::HuntingFlatBase:
      return 0.2;
    case BulletClass::Fmj:
      return 0.12;
    case BulletClass::RoundNose:
      return 0.35;
    default:
      return 0.15;
  }
}

// 4 × SD limited to [0.7, 1.3]; a density that is not a number gives 0.7.
double density_factor(double sd) {
  // Checked first because std::clamp would pass a NaN straight through. For example, SD 0.264
  // gives 1.056, while SD 0.1 gives 0.7.
  if (std::isnan(sd)) return 0.7;
  return std::clamp(4.0 * sd, 0.7, 1.3);
}

}  // namespace

// Weight in pounds over the caliber squared, with 7000 grains per pound: 175 gr at 0.308 in gives
// 175 / (7000 · 0.0949) ≈ 0.264.
double BCSegmentEstimator::sectional_density(double caliber_inches, double weight_grains) {
  if (caliber_inches <= 0.0) return 0.0;
  return weight_grains / (caliber_inches * units::kGrainsPerPound * caliber_inches);
}

BulletClass BCSegmentEstimator::classify(std::string_view model, double bc, double caliber_inches,
                                         double weight_grains) {
  const std::string name = lower_model_name(model);
  const double sd = sectional_density(caliber_inches, weight_grains);

  // Tested first, so a name holding both "berger" and "match" is a VLD. Within this group only
  // "hybrid" gives Hybrid.
  if (contains_any(name, {"vld", "berger", "hybrid", "elite"})) {
    return contains_any(name, {"hybrid"}) ? BulletClass::Hybrid : BulletClass::Vld;
  }
  if (contains_any(name, {"smk", "matchking", "match", "bthp", "competition", "target", "a-max",
                          "eld-m", "scenar", "x-ring"})) {
    // "bthp" contains "bt", so any BTHP name lands here. Otherwise a BC of 0.5 with SD 0.264 gives
    // a ratio of 1.89 > 1.6, which is also a boat-tail.
    if (contains_any(name, {"bt", "boat"})) return BulletClass::MatchBoatTail;
    return (sd > 0.0 && bc / sd > 1.6) ? BulletClass::MatchBoatTail : BulletClass::MatchFlatBase;
  }
  if (contains_any(name, {"gameking", "hunting", "sst", "eld-x", "partition", "accubond",
                          "core-lokt", "ballistic tip", "v-max", "hornady sp", "interlock",
                          "tsx"})) {
    // "sst" is in both lists, so every SST name is a hunting boat-tail.
    if (contains_any(name, {"bt", "boat", "sst"}) || contains_any(name, {"accubond"})) {
      return BulletClass::HuntingBoatTail;
    }
    return BulletClass::HuntingFlatBase;
  }
  if (contains_any(name, {"fmj", "ball", "m80", "m855", "tracer"})) return BulletClass::Fmj;
  if (contains_any(name, {"rn", "round nose", "rnsp"})) return BulletClass::RoundNose;

  // Fallback by ratio alone: BC 0.3 at SD 0.264 gives 1.14, a hunting flat-base. A NaN BC fails
  // every comparison and ends as Generic.
  if (caliber_inches > 0.0 && sd > 0.0) {
    const double ratio = bc / sd;
    if (ratio > 1.8) return BulletClass::Vld;
    if (ratio > 1.5) return BulletClass::MatchBoatTail;
    if (ratio < 1.2) return BulletClass::HuntingFlatBase;
    return BulletClass::Generic;
  }
  return BulletClass::Generic;
}

std::vector<BcSegment> BCSegmentEstimator::estimate_bc_segments(std::string_view model, double bc,
                                                                double caliber_inches,
                                                                double weight_grains) {
  const BulletClass cls = classify(model, bc, caliber_inches, weight_grains);
  const double c = density_factor(sectional_density(caliber_inches, weight_grains));

  std::vector<BcSegment> bands;
  switch (cls) {
    case BulletClass::Vld:
    case BulletClass::Hybrid:
      bands = {{2800.0, 5000.0, bc},
               {2200.0, 2800.0, bc * 0.99},
               {1600.0, 2200.0, bc * 0.97},
               {0.0, 1600.0, bc * 0.95}};
      break;
    case BulletClass::MatchBoatTail:
      bands = {{2800.0, 5000.0, bc},
               {2400.0, 2800.0, bc * 0.985},
               {2000.0, 2400.0, bc * 0.965},
               {1600.0, 2000.0, bc * 0.945},
               {0.0, 1600.0, bc * 0.925}};
      break;
    case BulletClass::HuntingBoatTail:
      bands = {{2600.0, 5000.0, bc},
               {2200.0, 2600.0, bc * 0.96},
               {1800.0, 2200.0, bc * 0.90},
               {0.0, 1800.0, bc * 0.85}};
      break;
    // With Generic (f = 0.15) and c = 1.0, the middle band is bc · 0.955 and the slowest is bc ·
    // 0.85; a smaller c deepens both cuts.
    default: {
      const double f = drop_factor(cls);
      bands = {{2800.0, 5000.0, bc},
               {1800.0, 2800.0, bc * (1.0 - 0.3 * f / c)},
               {0.0, 1800.0, bc * (1.0 - f / c)}};
      break;
    }
  }

  // A denser bullet holds its BC better: scale every band by √c, but never
  // above the published value.
  const double scale = std::sqrt(c);
  // With c = 1.2 the scale is about 1.095: a 0.95 · bc band would become 1.04 · bc and is capped
  // at bc. With c = 0.7 the scale is about 0.837, so even the top band drops to 0.837 · bc.
  for (BcSegment& band : bands) {
    const double scaled = scale * band.bc;
    band.bc = std::isnan(bc) ? bc : std::min(bc, scaled);
  }
  return bands;
}

}  // namespace marvane

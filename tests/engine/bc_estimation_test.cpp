/*
 * Checks how BCSegmentEstimator sorts a bullet into a class and turns one published ballistic
 * coefficient into velocity bands. classify first looks for keywords in the model name, matching
 * case-insensitively and as substrings. Without a keyword it uses the ratio of bc to sectional
 * density, weight / (7000 × caliber²). The class fixes how many bands there are and their per-band
 * factors. estimate_bc_segments scales each factor-adjusted bc by √c, where c = 4 × SD held to
 * [0.7, 1.3], and caps it at the published bc.
 */
#include "engine/bc_estimation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace marvane {
namespace {

// One expected classification, together with the number of bands that class must yield.
struct ClassCase {
  std::string model;
  double bc;
  double caliber;
  double weight;
  BulletClass expected;
  std::size_t bands;
};

TEST(BcEstimation, ClassifiesByKeywordThenDensity) {
  const std::vector<ClassCase> cases = {
      // No keyword: bc / SD decides (SD of 175 gr .308 is 0.2635, r = 1.90).
      {"", 0.5, 0.308, 175.0, BulletClass::Vld, 4},
      {"", 0.3, 0.308, 150.0, BulletClass::Generic, 3},         // r = 1.33
      {"", 0.2, 0.308, 150.0, BulletClass::HuntingFlatBase, 3},  // r = 0.89
      {"", 0.36, 0.308, 150.0, BulletClass::MatchBoatTail, 5},   // r = 1.59
      {"Sierra MatchKing BTHP", 0.475, 0.308, 168.0, BulletClass::MatchBoatTail, 5},
      {"SIERRA MATCHKING BTHP", 0.475, 0.308, 168.0, BulletClass::MatchBoatTail, 5},
      {"Berger Hybrid Target", 0.6, 0.308, 185.0, BulletClass::Hybrid, 4},
      {"Berger VLD", 0.6, 0.308, 185.0, BulletClass::Vld, 4},
      // Match keyword without a boat-tail word: bc / SD > 1.6 still means boat-tail.
      {"Lapua Scenar", 0.45, 0.308, 155.0, BulletClass::MatchBoatTail, 5},  // r = 1.99
      {"Lapua Scenar", 0.3, 0.308, 155.0, BulletClass::MatchFlatBase, 3},   // r = 1.33
      {"Hornady ELD-X", 0.5, 0.308, 178.0, BulletClass::HuntingFlatBase, 3},
      {"Nosler AccuBond", 0.5, 0.308, 180.0, BulletClass::HuntingBoatTail, 4},
      {"Hornady SST", 0.45, 0.308, 165.0, BulletClass::HuntingBoatTail, 4},
      {"M80 Ball", 0.4, 0.308, 147.0, BulletClass::Fmj, 3},
      // Substring matches: "ball" inside "ballistic silvertip", "rn" inside "interbond".
      {"Nosler Ballistic Silvertip", 0.45, 0.308, 168.0, BulletClass::Fmj, 3},
      {"hornady interbond", 0.45, 0.308, 165.0, BulletClass::RoundNose, 3},
      // KELVIN SIGN lower-cases to "k" under Unicode rules: "SMK".
      {"SM\u212A", 0.45, 0.308, 168.0, BulletClass::MatchBoatTail, 5},
      {"plain", 0.5, 0.0, 168.0, BulletClass::Generic, 3},
      {"", 0.5, 0.308, 0.0, BulletClass::Generic, 3},
      {"", 0.5, NAN, 168.0, BulletClass::Generic, 3},
  };
  // Every case, whatever its class, must give bands that tile 5000 fps down to 0 without gaps,
  // with bc never rising as speed falls.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model + " bc " + std::to_string(c.bc) + " w " + std::to_string(c.weight));
    EXPECT_EQ(BCSegmentEstimator::classify(c.model, c.bc, c.caliber, c.weight), c.expected);
    const auto bands = BCSegmentEstimator::estimate_bc_segments(c.model, c.bc, c.caliber, c.weight);
    ASSERT_EQ(bands.size(), c.bands);
    // Contiguous from 5000 fps down to 0, fastest first.
    EXPECT_EQ(bands.front().velocity_max_fps, 5000.0);
    EXPECT_EQ(bands.back().velocity_min_fps, 0.0);
    for (std::size_t i = 1; i < bands.size(); ++i) {
      EXPECT_EQ(bands[i].velocity_max_fps, bands[i - 1].velocity_min_fps);
      EXPECT_LE(bands[i].bc, bands[i - 1].bc);
    }
  }
}

TEST(BcEstimation, MatchBoatTailLadderIsScaledAndCapped) {
  const auto bands = BCSegmentEstimator::estimate_bc_segments("Sierra MatchKing BTHP", 0.475,
                                                              0.308, 168.0);
  ASSERT_EQ(bands.size(), 5u);
  // SD = 168 / 664.05 ≈ 0.2530, so c ≈ 1.012 and √c ≈ 1.006. The second band is then 0.475 × 0.985
  // × 1.006 ≈ 0.4707.
  const double sd = 168.0 / (0.308 * 7000.0 * 0.308);
  const double scale = std::sqrt(4.0 * sd);  // c = 1.012, inside [0.7, 1.3]
  const double factors[] = {1.0, 0.985, 0.965, 0.945, 0.925};
  const double mins[] = {2800.0, 2400.0, 2000.0, 1600.0, 0.0};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(bands[i].velocity_min_fps, mins[i]);
    // Each band is the smaller of the published bc and the density-scaled, factor-reduced bc.
    EXPECT_DOUBLE_EQ(bands[i].bc, std::min(0.475, scale * (0.475 * factors[i])));
    if (i > 0) {
      EXPECT_LT(bands[i].bc, bands[i - 1].bc);
    }
  }
  EXPECT_EQ(bands[0].bc, 0.475);  // √c > 1 would lift it; the cap holds it
}

TEST(BcEstimation, LowDensityPullsEveryBandBelowThePublishedBc) {
  // Generic .308 150 gr: c = 4 × 0.2259 = 0.904 < 1.
  const auto generic = BCSegmentEstimator::estimate_bc_segments("", 0.3, 0.308, 150.0);
  // √0.904 ≈ 0.951, so the first band is ≈ 0.285. The last band is 0.951 × 0.3 × (1 − 0.15 /
  // 0.904) ≈ 0.238: a lower c deepens the drop.
  const double c = 4.0 * (150.0 / (0.308 * 7000.0 * 0.308));
  ASSERT_EQ(generic.size(), 3u);
  EXPECT_DOUBLE_EQ(generic[0].bc, std::sqrt(c) * 0.3);
  EXPECT_DOUBLE_EQ(generic[1].bc, std::sqrt(c) * (0.3 * (1.0 - 0.3 * 0.15 / c)));
  EXPECT_DOUBLE_EQ(generic[2].bc, std::sqrt(c) * (0.3 * (1.0 - 0.15 / c)));
  EXPECT_EQ(generic[1].velocity_min_fps, 1800.0);

  // Caliber 0: no density at all, c takes its floor 0.7.
  const auto floor = BCSegmentEstimator::estimate_bc_segments("", 0.5, 0.0, 168.0);
  ASSERT_EQ(floor.size(), 3u);
  EXPECT_DOUBLE_EQ(floor[0].bc, std::sqrt(0.7) * 0.5);
  EXPECT_DOUBLE_EQ(floor[2].bc, std::sqrt(0.7) * (0.5 * (1.0 - 0.15 / 0.7)));
}

TEST(BcEstimation, DenseVldCapsTheUpperBands) {
  // .308 175 gr: c = 1.054, so √c × 0.99 > 1 is capped and √c × 0.97 < 1 is not.
  const auto bands = BCSegmentEstimator::estimate_bc_segments("", 0.5, 0.308, 175.0);
  ASSERT_EQ(bands.size(), 4u);
  // √1.054 ≈ 1.027; 1.027 × 0.99 ≈ 1.016 is capped back to 0.5, while 1.027 × 0.97 ≈ 0.996 falls
  // just below it.
  EXPECT_EQ(bands[0].bc, 0.5);
  EXPECT_EQ(bands[1].bc, 0.5);
  EXPECT_LT(bands[2].bc, 0.5);
  EXPECT_LT(bands[3].bc, bands[2].bc);
  EXPECT_EQ(bands[1].velocity_min_fps, 2200.0);
  EXPECT_EQ(bands[2].velocity_min_fps, 1600.0);
}

TEST(BcEstimation, HuntingBoatTailAndRoundNoseLadders) {
  // .308 180 gr: c = 4 × 0.271 = 1.084 > 1, so only the cap limits the top.
  const auto hbt = BCSegmentEstimator::estimate_bc_segments("Nosler AccuBond", 0.5, 0.308, 180.0);
  const double c = 4.0 * (180.0 / (0.308 * 7000.0 * 0.308));
  ASSERT_EQ(hbt.size(), 4u);
  EXPECT_EQ(hbt[0].velocity_min_fps, 2600.0);
  EXPECT_EQ(hbt[0].bc, 0.5);
  // √1.084 ≈ 1.041, so the slowest band is 0.5 × 0.85 × 1.041 ≈ 0.4425.
  EXPECT_DOUBLE_EQ(hbt[3].bc, std::sqrt(c) * (0.5 * 0.85));

  const auto rn = BCSegmentEstimator::estimate_bc_segments("RN", 0.3, 0.308, 180.0);
  ASSERT_EQ(rn.size(), 3u);
  // The round-nose drop 0.35 / c is larger than the generic 0.15 / c: 0.3 × (1 − 0.35 / 1.084) ×
  // 1.041 ≈ 0.211.
  EXPECT_DOUBLE_EQ(rn[2].bc, std::sqrt(c) * (0.3 * (1.0 - 0.35 / c)));
}

TEST(BcEstimation, NotANumberBcPassesThrough) {
  // A NaN bc classifies as generic, giving three bands, and no band replaces the NaN with a
  // number.
  const auto bands = BCSegmentEstimator::estimate_bc_segments("", NAN, 0.308, 168.0);
  ASSERT_EQ(bands.size(), 3u);
  for (const auto& b : bands) EXPECT_TRUE(std::isnan(b.bc));
}

}  // namespace
}  // namespace marvane

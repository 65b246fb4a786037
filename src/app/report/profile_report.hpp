#pragma once

// The reports of the profile command: the list table and the box of one
// profile.

#include <string>
#include <vector>

#include "app/inputs/profile_data.hpp"

namespace marvane {

std::string format_profile_list(const std::vector<ProfileData>& profiles);
/// Labels follow the profile's own unit system.
std::string format_profile_show(const ProfileData& profile);

}  // namespace marvane

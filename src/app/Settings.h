#pragma once
// The settings kept between runs, all strings in section "Configuration" of the profile.

#include <string>

#include "platform/Profile.h"
#include "platform/UserInteraction.h"

namespace lexaport::settings {

inline constexpr const char* kSection = "Configuration";
inline constexpr const char* kSourceDriveKey = "Pelion Source Drive";
inline constexpr const char* kSourceDriveDefault = "A:";
inline constexpr const char* kPersonalKey = "Personal Dictionary";
inline constexpr int kJobSlots = 7;

// "Job Dictionary 1" ... "Job Dictionary 7" for slot 1 to 7; "Personal Dictionary" for slot 0.
std::string SelectionKey(int slot);

// The destination drive for the media export ("A:" when missing or stored empty).
std::string ReadSourceDrive(platform::IProfile& profile);
void WriteSourceDrive(platform::IProfile& profile, const std::string& drive);

// The eight selection slots as stored (missing keys empty).
platform::DictionarySelection ReadSelection(platform::IProfile& profile);
// Stores the eight slots, as the selection dialog's OK does. Throws platform::ProfileError.
void WriteSelection(platform::IProfile& profile, const platform::DictionarySelection& slots);

}  // namespace lexaport::settings

#pragma once
// The settings the desktop application reads and writes itself.

namespace lexaport::gui {

inline constexpr const char* kSettingsSection = "Configuration";
inline constexpr const char* kDestinationKey = "Pelion Source Drive";
inline constexpr const char* kDestinationDefault = "A:";

}  // namespace lexaport::gui

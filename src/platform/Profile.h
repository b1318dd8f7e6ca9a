#pragma once
// The settings between runs: a private profile (INI) file of sections and keys whose values are
// strings. Section and key names match without regard to case; a missing key reads as the default
// given, a key stored empty reads as empty, and a value reads back exactly as it was written.

#include <stdexcept>
#include <string>

namespace lexaport::platform {

// The settings the program keeps, all in one section.
inline constexpr const char* kConfigurationSection = "Configuration";
inline constexpr const char* kPelionSourceDriveKey = "Pelion Source Drive";
inline constexpr const char* kPelionSourceDriveDefault = "A:";
inline constexpr const char* kPersonalDictionaryKey = "Personal Dictionary";
inline constexpr int kJobDictionaryKeys = 7;
// "Job Dictionary 1" ... "Job Dictionary 7".
inline std::string JobDictionaryKey(int number) { return "Job Dictionary " + std::to_string(number); }

class ProfileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IProfile {
 public:
  virtual ~IProfile() = default;
  virtual std::string GetString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) = 0;
  // Stores the value, keeping every other section, key and comment; throws ProfileError with a
  // message for the user when it cannot (the stored profile is then unchanged).
  virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
};

}  // namespace lexaport::platform

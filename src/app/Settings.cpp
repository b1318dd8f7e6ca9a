/*
 * Maps the program's settings onto string keys of one profile section: the source drive, which
 * falls back to its default when missing or empty, and the dictionary selection, whose slot 0 is
 * the personal dictionary and slots 1 upward are numbered job dictionaries.
 */
#include "app/Settings.h"

namespace lexaport::settings {

std::string SelectionKey(int slot) {
  // Slot 0 gives kPersonalKey; slot 3 gives "Job Dictionary 3".
  return slot == 0 ? std::string(kPersonalKey) : "Job Dictionary " + std::to_string(slot);
}

std::string ReadSourceDrive(platform::IProfile& profile) {
  std::string drive = profile.GetString(kSection, kSourceDriveKey, kSourceDriveDefault);
  return drive.empty() ? std::string(kSourceDriveDefault) : drive;
}

void WriteSourceDrive(platform::IProfile& profile, const std::string& drive) {
  profile.WriteString(kSection, kSourceDriveKey, drive);
}

platform::DictionarySelection ReadSelection(platform::IProfile& profile) {
  platform::DictionarySelection slots;
  for (int slot = 0; slot < platform::kSelectionSlots; ++slot) slots[slot] = profile.GetString(kSection, SelectionKey(slot), "");
  return slots;
}

void WriteSelection(platform::IProfile& profile, const platform::DictionarySelection& slots) {
  for (int slot = 0; slot < platform::kSelectionSlots; ++slot) profile.WriteString(kSection, SelectionKey(slot), slots[slot]);
}

}  // namespace lexaport::settings

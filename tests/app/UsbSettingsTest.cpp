// The USB settings as stored in the profile: what is taken, and what is refused with a message.

#include <gtest/gtest.h>

#include "app/UsbSettings.h"
#include "export/UsbDeviceModule.h"
#include "platform/IniProfile.h"
#include "platform/MemoryFileSystem.h"

namespace lexaport::settings {
namespace {

TEST(UsbSettingsTest, WriterIdAndResponseTimeout) {
  struct Case {
    const char* stored;  // nullptr: no such key
    std::optional<platform::UsbId> id;
    unsigned timeout;
    bool problem;
  };
  const Case cases[] = {
      {nullptr, std::nullopt, kDefaultResponseTimeoutMs, false},
      {"", std::nullopt, kDefaultResponseTimeoutMs, false},
      {"1209:0001", platform::UsbId{0x1209, 0x0001}, kDefaultResponseTimeoutMs, true},
      {"250", std::nullopt, 250, true},
      {"0", std::nullopt, kDefaultResponseTimeoutMs, true},
      {"3600001", std::nullopt, kDefaultResponseTimeoutMs, true},
      {"30 s", std::nullopt, kDefaultResponseTimeoutMs, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(missing)");
    platform::MemoryFileSystem files;
    platform::IniProfile profile(files, "/p.ini");
    if (c.stored) {
      profile.WriteString("Configuration", kWriterUsbIdKey, c.stored);
      profile.WriteString("Configuration", kResponseTimeoutKey, c.stored);
    }
    std::string idProblem, timeoutProblem;
    EXPECT_EQ(ReadWriterUsbId(profile, idProblem), c.id);
    EXPECT_EQ(ReadResponseTimeout(profile, timeoutProblem), c.timeout);
    // Each stored value is a good one for at most one of the two keys.
    EXPECT_EQ(!idProblem.empty() || !timeoutProblem.empty(), c.problem);
  }
}

}  // namespace
}  // namespace lexaport::settings

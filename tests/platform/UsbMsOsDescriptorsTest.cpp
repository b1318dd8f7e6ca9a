// Reading the Microsoft OS descriptors: the writer found by its interface class, nothing else
// taken for it, and no read outside what the device sent.

#include <gtest/gtest.h>

#include "common/UsbDescriptorBuilder.h"
#include "platform/UsbDevice.h"
#include "platform/UsbMsOsDescriptors.h"

namespace lexaport::platform {
namespace {

using test::UsbBytes;

// The interface GUID the descriptors are expected to declare; the check at 616 shows it is
// compared without regard to letter case.
constexpr const char* kGuid = "{A16FB5B8-E015-4FB6-BB7A-9CC12E6896AD}";

// The builder makes a BOS descriptor whose Microsoft OS 2.0 platform capability carries vendor
// code 0x42 and a set length of 180. Parsing must return both.
TEST(UsbMsOsDescriptorsTest, MsOs20CapabilityNamesTheRequest) {
  const UsbBytes bos = test::BosWithMsOs20(0x42, 180);
  const auto request = FindMsOs20Capability(bos.data(), bos.size());
  ASSERT_TRUE(request);
  EXPECT_EQ(request->vendorCode, 0x42);
  EXPECT_EQ(request->totalLength, 180);
  // Byte 10 lies inside the capability's UUID, after the 5-byte BOS header and the capability's 4
  // leading bytes. One flipped bit there means the capability is no longer the Microsoft one.
  UsbBytes otherUuid = bos;
  otherUuid[10] ^= 1;
  EXPECT_FALSE(FindMsOs20Capability(otherUuid.data(), otherUuid.size()));
  // Every shorter prefix, down to zero bytes, must be rejected. A parser that read past the given
  // length would find the full capability instead.
  for (std::size_t cut = 0; cut < bos.size(); ++cut) {
    EXPECT_FALSE(FindMsOs20Capability(UsbBytes(bos.begin(), bos.begin() + cut).data(), cut)) << cut;
  }
}

TEST(UsbMsOsDescriptorsTest, MsOs20SetDeclaresTheClassForItsInterface) {
  struct Case {
    UsbBytes set;
    std::uint8_t interfaceNumber;
    bool declared;
  };
  // The optional second argument puts the compatible ID under a function subset for that
  // interface, so only that interface number matches. The third replaces the property name, which
  // must then not count.
  const Case cases[] = {
      {test::MsOs20Set(kGuid), 0, true},
      {test::MsOs20Set("{a16fb5b8-e015-4fb6-bb7a-9cc12e6896ad}"), 0, true},  // case does not matter
      {test::MsOs20Set(kGuid, 1), 1, true},
      {test::MsOs20Set(kGuid, 1), 0, false},  // another interface's function
      {test::MsOs20Set("{00000000-E015-4FB6-BB7A-9CC12E6896AD}"), 0, false},
      {test::MsOs20Set(kGuid, std::nullopt, "SomethingElse"), 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MsOs20DeclaresInterfaceGuid(c.set.data(), c.set.size(), c.interfaceNumber, kGuid), c.declared);
  }
  // Built for interface 0, so the full set matches; every cut-off copy must then fail, not read
  // beyond its size.
  const UsbBytes set = test::MsOs20Set(kGuid, 0);
  for (std::size_t cut = 0; cut < set.size(); ++cut) {
    UsbBytes part(set.begin(), set.begin() + cut);
    EXPECT_FALSE(MsOs20DeclaresInterfaceGuid(part.data(), part.size(), 0, kGuid)) << cut;
  }
}

TEST(UsbMsOsDescriptorsTest, MsOs10StringAndProperties) {
  // A Microsoft OS 1.0 string descriptor carrying vendor code 0x21, which the parser must return.
  const UsbBytes string = test::MsOs10String(0x21);
  EXPECT_EQ(ParseMsOs10String(string.data(), string.size()), 0x21);
  UsbBytes notMicrosoft = string;
  // Byte 2 is the first signature character after the length and type bytes; a changed signature
  // means no OS 1.0 support.
  notMicrosoft[2] = 'X';
  EXPECT_FALSE(ParseMsOs10String(notMicrosoft.data(), notMicrosoft.size()));
  const UsbBytes properties = test::MsOs10ExtendedProperties(kGuid);
  EXPECT_TRUE(MsOs10DeclaresInterfaceGuid(properties.data(), properties.size(), kGuid));
  EXPECT_FALSE(MsOs10DeclaresInterfaceGuid(properties.data(), properties.size(), "{other}"));
  for (std::size_t cut = 0; cut < properties.size(); ++cut) {
    UsbBytes part(properties.begin(), properties.begin() + cut);
    EXPECT_FALSE(MsOs10DeclaresInterfaceGuid(part.data(), part.size(), kGuid)) << cut;
  }
}

// IDs are vendor:product in hexadecimal, one to four digits each, in either case. Formatting
// always gives four lower-case digits per half, as in "abcd:0001".
TEST(UsbMsOsDescriptorsTest, UsbIdsReadAndWritten) {
  EXPECT_EQ(ParseUsbId("1209:0001"), (UsbId{0x1209, 0x0001}));
  EXPECT_EQ(ParseUsbId("abCD:Ef"), (UsbId{0xABCD, 0x00EF}));
  for (const char* bad : {"", "1209", "1209:", ":0001", "12345:1", "12g9:0001", "1209-0001"}) {
    EXPECT_FALSE(ParseUsbId(bad)) << bad;
  }
  EXPECT_EQ(FormatUsbId({0xABCD, 0x0001}), "abcd:0001");
}

}  // namespace
}  // namespace lexaport::platform

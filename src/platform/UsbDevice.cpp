/*
 * Gives message text for the USB status and match values, and converts vendor and product ids
 * between a UsbId and their "VVVV:PPPP" form.
 */
#include "platform/UsbDevice.h"

#include <cstdio>

namespace lexaport::platform {

const char* UsbStatusText(UsbStatus status) {
  switch (status) {
    case UsbStatus::kOk: return "success";
    case UsbStatus::kTimeout: return "time-out";
    case UsbStatus::kStall: return "endpoint stalled";
    case UsbStatus::kNoDevice: return "no device (disconnected)";
    case UsbStatus::kAccessDenied: return "access denied";
    case UsbStatus::kBusy: return "busy (claimed by another program)";
    case UsbStatus::kNotFound: return "not found";
    case UsbStatus::kOverflow: return "overflow";
    case UsbStatus::kError: return "input/output error";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "unknown";
}

const char* UsbWriterMatchText(UsbWriterMatch match) {
  switch (match) {
    case UsbWriterMatch::kNone: return "not recognised";
    case UsbWriterMatch::kMsOs20: return "Microsoft OS 2.0 descriptors declare the writer interface";
    case UsbWriterMatch::kMsOs10: return "Microsoft OS 1.0 extended properties declare the writer interface";
    case UsbWriterMatch::kVendorProduct: return "vendor and product id named by the user";
  }
  return "unknown";
}

namespace {

std::optional<std::uint16_t> ParseHex16(std::string_view text) {
  // Takes one to four hex digits of either case, with no sign or prefix, so the value always fits
  // 16 bits: "ffff" is 65535 and "10000" is refused.
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    value = value * 16 + digit;
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<UsbId> ParseUsbId(std::string_view text) {
  const auto colon = text.find(':');
  // Splits at the first colon, so a second colon lands in the product part and fails its digit
  // check. Example: "046d:c52b" gives vendor 0x046d and product 0xc52b, while ":c52b" fails on the
  // empty vendor.
  if (colon == std::string_view::npos) return std::nullopt;
  const auto vendor = ParseHex16(text.substr(0, colon));
  const auto product = ParseHex16(text.substr(colon + 1));
  if (!vendor || !product) return std::nullopt;
  return UsbId{*vendor, *product};
}

std::string FormatUsbId(const UsbId& id) {
  char text[10];
  // Nine characters and the terminator fill the buffer. The output is always lower case and zero
  // padded, so {0x46d, 0xc52b} gives "046d:c52b", which ParseUsbId reads back.
  std::snprintf(text, sizeof text, "%04x:%04x", id.vendor, id.product);
  return text;
}

}  // namespace lexaport::platform

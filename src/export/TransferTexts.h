#pragma once
// The texts both transfers share: the writer's phase texts that the USB commands and the media
// script carry alike, and the messages either transfer (and the conversion job) may show. Each
// transfer's own header names them in its vocabulary; the words are written here once.

namespace lexaport::transfer_text {

inline constexpr const char* kNothingSelected = "Nothing selected to transfer";
inline constexpr const char* kErasing = "Erasing the Dictionary Area";
inline constexpr const char* kUpdatingDirectory = "Updating Directory Information";
inline constexpr const char* kUnableToReadReason = "Unable to read %s: %s";

}  // namespace lexaport::transfer_text

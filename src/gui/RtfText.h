#pragma once
// A message that begins with "{" is RTF. The message box shows its text with the formatting
// dropped: control words, font and colour tables, pictures and other destinations vanish,
// paragraphs and line breaks become line feeds, escaped and Unicode characters become the
// characters they stand for. The result is UTF-8.

#include <string>
#include <string_view>

namespace lexaport::gui {

std::string RtfToPlainText(std::string_view rtf);

}  // namespace lexaport::gui

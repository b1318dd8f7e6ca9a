/*
 * Does the group, output and control-word work of the RTF/CRE reader that the byte loop calls
 * into. Braces push and pop group records, each new record a copy of the enclosing one, so a group
 * inherits its destination, skip flag and attributes. Text bytes and emitted codes both pass
 * through PutChar, which sends each byte to the work buffer, a style name, the time code, the
 * conflict bytes, the CAT system text or the steno layout by the current destination, and drops it
 * for the others. A word handler first looks the word up in a constexpr emission table and falls
 * back to its switch only when that gives nothing. A layout change updates stenoLetters_, then
 * outlineLetters_, then marks the stroke parser stale so StrokeParser remakes its tables on next
 * use.
 */
#include "rtf/RtfReader.h"

#include <algorithm>
#include <cstring>

#include "rtf/RtfParseLoop.h"
#include "rtf/StyleNames.h"
#include "rtf/TranslationCode.h"

namespace lexaport {
namespace {

using rtfwords::CreWordIndex;
using rtfwords::RtfWordIndex;

// A value as two bytes: v mod 256, then v / 256. The quotient is a division truncated toward zero
// (as C divides), so for a negative value it is not the high byte of its two's complement: -10
// gives 0xF6 and 0, not 0xF6 and 0xFF.
std::uint8_t LowByte(std::int32_t v) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) & 0xFF); }
// For 300 the pair is 44 and 1.
std::uint8_t QuotientByte(std::int32_t v) { return LowByte(v / 256); }

using Operand = WordEmission::Operand;
using namespace emit;

// The words that only emit code. The byte after the code is the format's number for the command
// the word names.
constexpr auto kRtfWordEmissions = EmissionTable<rtfwords::kRtfWordCount>({
    {RtfWordIndex("caps"), Attribute(8, Operand::kOnUnlessZero)},
    {RtfWordIndex("qc"), Paragraph(kCentredParagraphCode, 0)},
    {RtfWordIndex("tab"), Byte(code::kTab)},
    {RtfWordIndex("line"), Byte(code::kLine)},
    {RtfWordIndex("page"), Byte(code::kPage)},
    {RtfWordIndex("pagebb"), Byte(code::kPage)},
    {RtfWordIndex("sbkpage"), Byte(code::kPage)},
    {RtfWordIndex("lquote"), Byte('\'')},
    {RtfWordIndex("rquote"), Byte('\'')},
    {RtfWordIndex("ldblquote"), Byte('"')},
    {RtfWordIndex("rdblquote"), Byte('"')},
    {RtfWordIndex("_"), Byte('-')},
    {RtfWordIndex("~"), Byte(code::kHardSpace)},
});

// Indexed by CRE word index; a word with an entry here is answered wholly by EmitFixedCode at the
// start of HandleCreWord and never reaches that function's switch.
constexpr auto kCreWordEmissions = EmissionTable<rtfwords::kCreWordCount>({
    {CreWordIndex("cxdouble"), Attribute(9 | code::kOffBit)},
    {CreWordIndex("cxsingle"), Attribute(9)},
    {CreWordIndex("cxfc"), Attribute(14)},
    {CreWordIndex("cxfl"), Attribute(14 | code::kOffBit)},
    {CreWordIndex("cxlinenum"), Attribute(10, Operand::kOnWhenNonZero)},
    {CreWordIndex("cxzqlinenum"), Attribute(10, Operand::kOnWhenNonZero)},
    {CreWordIndex("cxzqredact"), Attribute(11, Operand::kOnWhenNonZero)},
    {CreWordIndex("cxdstroke"), Command(12)},
    {CreWordIndex("cxfing"), Command(code::kSpeakerCommand)},
    {CreWordIndex("cxzqrelright"), Byte(code::kRelativeRight)},

    {CreWordIndex("cxzqcaptionclear"), Caption(0)},
    {CreWordIndex("cxzqcaptionpass"), Caption(1)},
    {CreWordIndex("cxzqcaptionblock"), Caption(2)},
    {CreWordIndex("cxzqcaptioneoc"), Caption(3)},
    {CreWordIndex("cxzqcaptionflush"), Caption(5)},
    {CreWordIndex("cxzqcaptionflash"), Caption(7)},
    {CreWordIndex("cxzqcaptionmusicalnote"), Caption(8)},
    {CreWordIndex("cxzqcaptiontransparentspace"), Caption(9)},
    {CreWordIndex("cxzqcaptionstoryslugon"), Caption(10)},
    {CreWordIndex("cxzqcaptionstoryslugoff"), Caption(11)},
    {CreWordIndex("cxzqcaptionskipline"), Caption(13)},
    {CreWordIndex("cxzqcaptionkeepcasenext"), Caption(16)},
    {CreWordIndex("cxzqcaptionkeepcaseoff"), Caption(17)},
    {CreWordIndex("cxzqcaptionkeepcaseon"), Caption(18)},
    {CreWordIndex("cxzqcaptionwarningon"), Caption(23)},
    {CreWordIndex("cxzqcaptionwarningoff"), Caption(24)},
    {CreWordIndex("cxzqcaptionchars"), Caption(128, Operand::kLowByte)},
    {CreWordIndex("cxzqcaptioncolumn"), Caption(129, Operand::kLowByte)},
    {CreWordIndex("cxzqcaptionbaseline"), Caption(130, Operand::kLowByte)},
    {CreWordIndex("cxzqcaptionrolluprows"), Caption(131, Operand::kLowByte)},
    {CreWordIndex("cxzqcaptioncolor"), Caption(132, Operand::kLowByte)},
    {CreWordIndex("cxzqcaptionnik"), Caption(133, Operand::kLowByte)},
    {CreWordIndex("cxzqcaptionsendline"), Caption(135, Operand::kLowByte)},
    {CreWordIndex("cxzqcaptioncapmode"), Caption(136, Operand::kLowByte)},
    {CreWordIndex("cxzqcaptionposition"), Caption(144, Operand::kLowAndQuotient)},
    {CreWordIndex("cxzqcaptionscatter"), Caption(145, Operand::kLowAndQuotient)},

    {CreWordIndex("cxzqtape"), ValueCommand(1)},
    {CreWordIndex("cxzqpauset"), ValueCommand(2)},
    {CreWordIndex("cxzqresett"), ValueCommand(3)},
    {CreWordIndex("cxzqresumet"), ValueCommand(4)},
    {CreWordIndex("cxzqsett"), ValueCommand(5)},
    {CreWordIndex("cxzqorphan"), ValueCommand(6, Operand::kAtLeastTwo)},
    {CreWordIndex("cxzqindex"), ValueCommand(10, Operand::kIndexCharacter)},
    {CreWordIndex("cxzqindexhead"), ValueCommand(12, Operand::kIndexCharacter)},
    {CreWordIndex("cxzqindexpos"), ValueCommand(13)},
    {CreWordIndex("cxzqindexsec"), ValueCommand(14)},
    {CreWordIndex("cxzqindexpage"), ValueCommand(15)},
    {CreWordIndex("cxzqindexline"), ValueCommand(16)},
    {CreWordIndex("cxzqindexseq"), ValueCommand(17)},
    {CreWordIndex("cxzqindexvol"), ValueCommand(24)},
    {CreWordIndex("cxzqoops"), ValueCommand(27)},
});

}  // namespace

void RtfReaderState::ClearDeadState() {
  // BeginGroup writes a record before the depth reaches it.
  for (std::size_t d = static_cast<std::size_t>(depth_) + 1; d < records_.size(); ++d) records_[d] = RtfGroupRecord{};
  // These buffers are read only up to their lengths.
  std::fill(word_.begin() + static_cast<std::ptrdiff_t>(wordLength_), word_.end(), '\0');
  std::fill(catSystemText_.begin() + static_cast<std::ptrdiff_t>(catSystemTextLength_), catSystemText_.end(), 0);
  std::fill(conflict_.begin() + static_cast<std::ptrdiff_t>(conflictLength_), conflict_.end(), 0);
  // The value of a \'hh escape is read only while one is pending; \' starts it at 0.
  if (hexCount_ == 0) hexValue_ = 0;

  // A group takes a destination from the word that sets it or from the group it is opened in.
  // With no open group collecting a conflict or time code, the next one that does begins with
  // \cxconf (length and choices to 0) or \cxt / \cxe (time code and field to 0); until then
  // only \cxc touches the choices, by counting up from a value that will be replaced.
  bool conflictOpen = false;
  bool timeCodeOpen = false;
  // Records 0 through depth_ are all open, so a conflict or time code destination anywhere on that
  // path keeps its state: at depth 3 with only records_[2] set to kConflict, conflict_ and its
  // counts are kept.
  for (int d = 0; d <= depth_; ++d) {
    const std::uint32_t destination = records_[static_cast<std::size_t>(d)].destination;
    conflictOpen = conflictOpen || destination == rtfdest::kConflict;
    timeCodeOpen = timeCodeOpen || destination == rtfdest::kTimeCode || destination == rtfdest::kTimeCodeEnd;
  }
  if (!conflictOpen) {
    conflict_.fill(0);
    conflictLength_ = 0;
    conflictChoices_ = 0;
  }
  if (!timeCodeOpen) {
    timeCode_ = RtfTimeCode{};
    timeCodeField_ = 0;
  }
  lastTimeCode_ = RtfTimeCode{};
}

CRtfReader::CRtfReader() { RebuildStenoLetters(); }  // the steno keys start with layout 1 installed

// Clears the table, then marks each byte of the key letters and number letters up to each field's
// first zero, so no letter of an earlier layout still counts; the outline letters are derived from
// this table, so they are remade last.
void CRtfReader::RebuildStenoLetters() {
  stenoLetters_.fill(false);
  const StenoLayout& layout = steno_.Layout();
  for (const auto* letters : {&layout.keyLetters, &layout.numberLetters}) {
    for (char c : *letters) {
      if (c == '\0') break;
      stenoLetters_[static_cast<std::uint8_t>(c)] = true;
    }
  }
  RebuildOutlineLetters();
}

void CRtfReader::RebuildOutlineLetters() {
  const auto& plain = ansi_ ? rtfparse::kPlainText.ansi : rtfparse::kPlainText.oem;
  for (std::size_t i = 0; i < outlineLetters_.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(i);
    // With \ansi the ANSI plain-text table decides, otherwise the OEM one. '-' qualifies without
    // being a layout letter, ',' and '/' never do even if the layout lists them, and a layout
    // letter the plain table rejects is not taken by a run.
    outlineLetters_[i] = plain[c] && !IsStrokeSeparator(c) && (c == '-' || stenoLetters_[c]);
  }
  strokeParserStale_ = true;  // its run table is made from these
}

// Runs the byte loop with *this typed as CRtfReader, so every per-byte operation is a virtual
// call; the int result maps onto ParseResult (0 kEnd, -2 kOutOfMemory).
ParseResult CRtfReader::Parse(const std::uint8_t* text) { return static_cast<ParseResult>(ParseText(*this, text)); }

std::uint8_t CRtfReader::StyleTypeLetter(int style) const {
  // Any number outside 0-255, kNoStyle included, gives 0, the same as a style with no type letter.
  return style >= 0 && style < kStyleCount ? styles_[static_cast<std::size_t>(style)].typeLetter : 0;
}

void CRtfReader::BeginGroup() {
  if (depth_ >= kMaxDepth) {
    // No room for another record: the group is counted, and its bytes are read with the
    // deepest record.
    ++depthOverflow_;
    return;
  }
  // The copy comes before the increment, so the new group starts with its parent's destination,
  // sub-destination, skip and attributes, replacing whatever an earlier group left in that slot.
  records_[static_cast<std::size_t>(depth_ + 1)] = records_[static_cast<std::size_t>(depth_)];
  ++depth_;
}

void CRtfReader::EndGroup() {
  // A '}' with no open group is ignored, and record 0 stays as it was.
  if (depth_ == 0) return;
  // Copied before depth_ drops, since Current() then names the enclosing group.
  const RtfGroupRecord closed = Current();
  if (closed.destination == rtfdest::kTimeCode || closed.destination == rtfdest::kTimeCodeEnd) {
    // The collected time code is kept in lastTimeCode_ when its group closes.
    lastTimeCode_ = timeCode_;
  }
  if (closed.destination == rtfdest::kSteno) ProcessStroke();  // the text after the last '/'
  // Popped only after ProcessStroke, which therefore still sees the steno group as current.
  --depth_;
  // Recognition waits for the outermost \cxsystem group: a nested group inherits kCatSystem, so
  // closing it leaves the enclosing record still kCatSystem and the text keeps growing.
  if (closed.destination == rtfdest::kCatSystem && Current().destination != rtfdest::kCatSystem) {
    RecognizeCatSystemFromText();
  }
}

void CRtfReader::RecognizeCatSystemFromText() {
  // catSystem_ is zeroed first and the length clamped to 127 so the view CatSystemText builds
  // stays inside the buffer.
  catSystem_ = 0;
  if (catSystemTextLength_ > kCatSystemTextMax) catSystemTextLength_ = kCatSystemTextMax;
  catSystem_ = lexaport::CatSystemWord(RecognizeCatSystem(CatSystemText()));
}

void CRtfReader::PutChar(int value) {
  const auto c = static_cast<std::uint8_t>(value);
  RtfGroupRecord& group = Current();
  switch (group.destination) {
    case rtfdest::kBody:
      // A group marked by \* (skip 1) still reads its text, but none of it reaches the work
      // buffer.
      if (group.skip == 0) AppendWork(c);
      break;
    case rtfdest::kStyleSheet:
      // With currentStyle_ out of range, such as kNoStyle, name bytes are dropped; a failed Push
      // only sets outOfMemory_.
      if (currentStyle_ >= 0 && currentStyle_ < kStyleCount) {
        if (!styles_[static_cast<std::size_t>(currentStyle_)].name.Push(c)) outOfMemory_ = true;
      }
      break;
    case rtfdest::kTimeCode:
    case rtfdest::kTimeCodeEnd:
      // Fields fill left to right and a ':' after the frames field is ignored, so "1:2:3:4:5"
      // leaves frames at 45. Bytes other than digits and ':' are skipped, and a field wraps modulo
      // 2^32.
      if (c == ':') {
        if (timeCodeField_ + 1 < timeCode_.fields.size()) ++timeCodeField_;
      } else if (IsAsciiDigit(c)) {
        std::uint32_t& field = timeCode_.fields[timeCodeField_];
        field = field * 10u + static_cast<std::uint32_t>(c - '0');
      }
      break;
    case rtfdest::kConflict:
      // Only bytes of a \cxc choice not marked \deleted are kept, up to 4095; later ones are
      // dropped with no flag set.
      if ((group.attributes & rtfattr::kChoice) != 0 && (group.attributes & rtfattr::kDeleted) == 0 &&
          conflictLength_ < kConflictMax) {
        conflict_[conflictLength_++] = c;
      }
      break;
    case rtfdest::kCatSystem:
      // Beyond 127 bytes the CAT system text is cut off without notice.
      if (catSystemTextLength_ < kCatSystemTextMax) catSystemText_[catSystemTextLength_++] = c;
      break;
    case rtfdest::kStenoTable:
      AppendStenoTableLetter(c);
      break;
    default:
      // Footer, info, font and colour tables, dropped groups, fields; the steno, CSI and AI data
      // destinations belong to the dictionary reader.
      break;
  }
}

void CRtfReader::AppendStenoTableLetter(std::uint8_t c) {
  StenoLayout& layout = steno_.Layout();
  // \cxzqstshifted sends letters to the number-bar field, \cxzqstnormal back to the key letters.
  auto& letters = stenoShifted_ ? layout.numberLetters : layout.keyLetters;
  const void* zero = std::memchr(letters.data(), '\0', letters.size());
  // A field holding no zero is taken as full.
  const std::size_t length =
      zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - letters.data()) : letters.size();
  // A definition longer than the field keeps its first 31 letters and its terminating zero.
  if (length + 1 < letters.size() && c != 0) {
    // A zero byte is never stored, and the terminating zero moves one place on so the field stays
    // terminated.
    letters[length] = static_cast<char>(c);
    letters[length + 1] = '\0';
    stenoLetters_[c] = true;
    // Rebuilding the outline letters also marks the stroke parser stale.
    RebuildOutlineLetters();
    strokeParserStale_ = true;
  }
}

// The on code is onCode and the off code onCode | kOffBit; the flag is kept in the group so \plain
// knows what to switch off. \b0 has parameter 0, so it emits kAttribute, 1 | kOffBit and clears
// kBold, while \b and \b2 switch bold on.
void CRtfReader::ToggleAttribute(std::uint32_t flag, std::uint8_t onCode) {
  if (ToggleOn()) {
    Emit({code::kAttribute, onCode});
    Current().attributes |= flag;
  } else {
    Emit({code::kAttribute, static_cast<std::uint8_t>(onCode | code::kOffBit)});
    Current().attributes &= ~flag;
  }
}

int CRtfReader::HandleRtfWord(int index) {
  // A word with an emission entry returns here, so a case for it in the switch below would never
  // run.
  if (EmitFixedCode(kRtfWordEmissions[static_cast<std::size_t>(index)])) return 0;
  RtfGroupRecord& group = Current();
  switch (index) {
    case RtfWordIndex("ansi"):
      ansi_ = true;
      // The plain-text table in use changes, so the outline letters are remade.
      RebuildOutlineLetters();
      break;
    case RtfWordIndex("b"): ToggleAttribute(rtfattr::kBold, 1); break;
    case RtfWordIndex("i"): ToggleAttribute(rtfattr::kItalic, 3); break;
    case RtfWordIndex("ul"):
    case RtfWordIndex("uld"):
    case RtfWordIndex("uldash"):
    case RtfWordIndex("uldashd"):
    case RtfWordIndex("uldashdd"):
    case RtfWordIndex("uldb"):
    case RtfWordIndex("ulth"):
    case RtfWordIndex("ulw"):
    case RtfWordIndex("ulwave"): ToggleAttribute(rtfattr::kUnderline, 2); break;
    case RtfWordIndex("ulnone"):
      // The off code goes out whether or not underline was on, unlike \plain.
      Emit({code::kAttribute, 2 | code::kOffBit});
      Current().attributes &= ~rtfattr::kUnderline;
      break;
    case RtfWordIndex("strike"): ToggleAttribute(rtfattr::kStrike, 6); break;
    case RtfWordIndex("super"):
      Emit({code::kAttribute, 4});
      Current().attributes |= rtfattr::kSuperscript;
      break;
    case RtfWordIndex("sub"):
      Emit({code::kAttribute, 5});
      Current().attributes |= rtfattr::kSubscript;
      break;
    case RtfWordIndex("nosupersub"):
      // Off codes go out only for flags the current group holds, inherited ones included.
      if ((group.attributes & rtfattr::kSuperscript) != 0) {
        Emit({code::kAttribute, 4 | code::kOffBit});
        Current().attributes &= ~rtfattr::kSuperscript;
      }
      if ((Current().attributes & rtfattr::kSubscript) != 0) {
        Emit({code::kAttribute, 5 | code::kOffBit});
        Current().attributes &= ~rtfattr::kSubscript;
      }
      break;
    // Nothing is emitted; PutChar then drops conflict bytes in this group and the groups opened
    // inside it.
    case RtfWordIndex("deleted"): group.attributes |= rtfattr::kDeleted; break;
    case RtfWordIndex("plain"): {
      static constexpr struct {
        std::uint32_t flag;
        std::uint8_t offCode;
      } kOff[] = {{rtfattr::kBold, 129},        {rtfattr::kItalic, 131},    {rtfattr::kUnderline, 130},
                  {rtfattr::kSuperscript, 132}, {rtfattr::kSubscript, 133}, {rtfattr::kStrike, 134},
                  {rtfattr::kBench, 135}};
      // Off codes go out in table order, bold first, and only for set flags, so \plain in a group
      // with only italic on emits the single code 131.
      for (const auto& off : kOff) {
        if ((Current().attributes & off.flag) != 0) {
          Emit({code::kAttribute, off.offCode});
          Current().attributes &= ~off.flag;
        }
      }
      break;
    }
    case RtfWordIndex("fs"):
      if (group.destination == rtfdest::kBody) {
        // The parameter counts half-points: \fs24 gives 12 and the bytes kValueCommand, 7, 12, 0,
        // 0, 0; \fs601 gives 300, so 44 and 1. Outside the body, such as in the stylesheet,
        // nothing is emitted.
        const std::int32_t points = Parameter() / 2;
        Emit({code::kValueCommand, 7, LowByte(points), QuotientByte(points), 0, 0});
      }
      break;
    // A destination word changes the current record only; groups opened inside it inherit the new
    // destination through BeginGroup.
    case RtfWordIndex("fonttbl"): group.destination = rtfdest::kFontTable; break;
    case RtfWordIndex("colortbl"): group.destination = rtfdest::kColorTable; break;
    case RtfWordIndex("stylesheet"):
      group.destination = rtfdest::kStyleSheet;
      // Style names collect into style 0 from here on.
      currentStyle_ = 0;
      break;
    case RtfWordIndex("footer"): group.destination = rtfdest::kFooter; break;
    case RtfWordIndex("info"):
      group.destination = rtfdest::kInfo;
      group.subDestination = rtfsub::kNone;
      break;
    // These set the sub-destination whatever the destination, not only inside \info.
    case RtfWordIndex("creatim"): group.subDestination = 1; break;
    case RtfWordIndex("revtim"): group.subDestination = 2; break;
    case RtfWordIndex("printim"): group.subDestination = 3; break;
    case RtfWordIndex("buptim"): group.subDestination = 4; break;
    case RtfWordIndex("title"): group.subDestination = 5; break;
    case RtfWordIndex("subject"): group.subDestination = 6; break;
    case RtfWordIndex("comment"): group.subDestination = 7; break;
    case RtfWordIndex("author"): group.subDestination = 8; break;
    case RtfWordIndex("operator"): group.subDestination = 9; break;
    default:
      // Colour values, the parts of the \info dates and every other word: no output.
      break;
  }
  return 0;
}

int CRtfReader::HandleCreWord(int index) {
  if (EmitFixedCode(kCreWordEmissions[static_cast<std::size_t>(index)])) return 0;
  RtfGroupRecord& group = Current();
  const std::int32_t p = Parameter();
  // Only the low byte reaches the steno banks: \cxzqstenoleft257 stores 1.
  const std::uint8_t pByte = LowByte(p);
  switch (index) {
    case CreWordIndex("cxc"):
      // conflictChoices_ counts every \cxc since the last \cxconf.
      ++conflictChoices_;
      group.attributes |= rtfattr::kChoice;
      // The flag is set first, so in a conflict group the alternative code itself passes through
      // PutChar into the conflict bytes.
      Emit({code::kAlternative});
      break;
    case CreWordIndex("cxconf"):
      group.destination = rtfdest::kConflict;
      conflictChoices_ = 0;
      conflictLength_ = 0;
      // Bytes before the first \cxc of a conflict are not collected.
      group.attributes &= ~rtfattr::kChoice;
      break;
    case CreWordIndex("cxe"):
    case CreWordIndex("cxt"):
      group.destination = index == CreWordIndex("cxt") ? rtfdest::kTimeCode : rtfdest::kTimeCodeEnd;
      group.skip = 0;
      timeCode_ = RtfTimeCode{};
      timeCodeField_ = 0;
      break;
    case CreWordIndex("cxgbltable"):
    case CreWordIndex("cxpntable"): group.destination = rtfdest::kDropped; break;
    case CreWordIndex("cxzqbench"):
      // Unlike the toggles, a bare \cxzqbench has parameter 0 and switches bench off.
      if (p != 0) {
        Emit({code::kAttribute, 7});
        Current().attributes |= rtfattr::kBench;
      } else {
        Emit({code::kAttribute, 7 | code::kOffBit});
        Current().attributes &= ~rtfattr::kBench;
      }
      break;
    case CreWordIndex("cxzqfield"): group.destination = rtfdest::kField; break;
    case CreWordIndex("cxzqnosub"):
      Emit({code::kAttribute, 5 | code::kOffBit});
      Current().attributes &= ~rtfattr::kSubscript;
      break;
    case CreWordIndex("cxzqnosuper"):
      Emit({code::kAttribute, 4 | code::kOffBit});
      Current().attributes &= ~rtfattr::kSuperscript;
      break;
    case CreWordIndex("cxzqstenoleft"):
      steno_.Layout().leftBank = pByte;
      strokeParserStale_ = true;
      break;
    case CreWordIndex("cxzqstenomiddle"): steno_.Layout().middleBank = pByte; break;
    case CreWordIndex("cxzqstenoright"): steno_.Layout().rightBank = pByte; break;
    case CreWordIndex("cxzqstenotable"):
      group.destination = rtfdest::kStenoTable;
      // The layout is emptied and every letter unmarked before the group's text defines it anew;
      // letters go to the key letters until \cxzqstshifted.
      steno_.Layout().Clear();
      strokeParserStale_ = true;
      stenoLetters_.fill(false);
      RebuildOutlineLetters();
      stenoShifted_ = false;
      group.skip = 0;
      break;
    case CreWordIndex("cxzqstnormal"): stenoShifted_ = false; break;
    case CreWordIndex("cxzqstshifted"): stenoShifted_ = true; break;
    // A translationStart of 0 lets a paragraph code at the end of the whole work buffer count.
    case CreWordIndex("cxzquserdef"): ApplyUserStyle(0); break;
    case CreWordIndex("cxsystem"):
      group.destination = rtfdest::kCatSystem;
      group.skip = 0;
      break;
    // -1 reports the word as not handled.
    default: return -1;
  }
  return 0;
}

std::uint8_t* CRtfReader::TrailingParagraphCode(std::size_t translationStart) {
  const std::size_t n = work_.Size();
  // Needs three bytes at or after translationStart: with a start of 5, a buffer of 7 bytes gives
  // nullptr and one of 8 checks bytes 5 to 7.
  if (n < translationStart + 3) return nullptr;
  std::uint8_t* paragraph = work_.Data() + (n - 3);
  // A match is the paragraph code, a style byte, then a zero.
  return paragraph[0] == code::kParagraph && paragraph[2] == 0 ? paragraph : nullptr;
}

void CRtfReader::ApplyUserStyle(std::size_t translationStart) {
  // Only right after a paragraph of the default style: the user style number goes into it.
  if (std::uint8_t* paragraph = TrailingParagraphCode(translationStart);
      paragraph != nullptr && paragraph[1] == kDefaultParagraphCode) {
    // Stores the parameter minus one, low byte only: \cxzquserdef3 stores 2, while a parameter of
    // 0, or none, wraps to 255.
    paragraph[2] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(parameter_) - 1u) & 0xFF);
  }
}

bool CRtfReader::EmitFixedCode(const WordEmission& emission) {
  if (emission.length == 0) return false;
  std::array<std::uint8_t, 6> bytes;
  // Bytes fills at most six bytes and returns how many; each goes through PutChar, so the current
  // destination and skip apply as for text.
  const std::size_t n = emission.Bytes(parameter_, hasParameter_, bytes);
  for (std::size_t i = 0; i < n; ++i) PutChar(bytes[i]);
  return true;
}

void CRtfReader::ResetState() {
  work_.Clear();
  depth_ = 0;
  depthOverflow_ = 0;
  // Only record 0 is reset; BeginGroup writes each deeper record before it is used.
  records_[0] = RtfGroupRecord{};
  tokenState_ = kText;
  wordLength_ = 0;
  parameterBits_ = 0;
  parameterNegative_ = false;
  parameter_ = 0;
  hasParameter_ = false;
  hexCount_ = 0;
  hexValue_ = 0;
  catSystemTextLength_ = 0;
  ansi_ = false;
  // Layout 1 is selected and ansi_ already cleared before RebuildStenoLetters, which reads the
  // selected layout and remakes the outline letters from the OEM table.
  steno_.SelectLayout(1);
  RebuildStenoLetters();  // and the outline letters, for the reset \ansi too
  strokeParserStale_ = true;
  stenoShifted_ = false;
  currentStyle_ = 0;
  outOfMemory_ = false;
}

}  // namespace lexaport

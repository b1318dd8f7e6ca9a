/*
 * Holds the reader's two control-word vocabularies as fixed-size arrays of string views and maps a
 * word to its position in either list. Handlers get positions at build time through RtfWordIndex
 * and CreWordIndex, which scan a list linearly during constant evaluation. Text read from a
 * document at run time goes through FindRtfWord and FindCreWord instead, which report an unknown
 * word as -1 rather than failing. Because a word's identity is nothing but its position, the order
 * of each array is part of its meaning, and inserting or removing an entry renumbers every word
 * after it.
 */
#pragma once
// The reader's vocabulary: the RTF word list and the RTF/CRE word list, and exact lookup in both.
//
// A word is identified by its position in its list; handlers name positions with RtfWordIndex("b")
// and CreWordIndex("cxs"), which are evaluated at compile time, so a misspelt name does not
// compile. Both lists are kept exactly as they were fixed for the format: the RTF list holds 685
// words of letters and 16 special entries (line feed, carriage return, control symbols, "private1",
// "shadww20", "{nextpage\}"), the RTF/CRE list 184 words, six of them without the "cx" prefix.
//
// Lookup is by exact, case-sensitive byte match. A plain binary search over the RTF list as it
// stands would be unreliable: "\\" and "_" follow the letter words although they sort before them,
// and "pichGoal" / "picwGoal" follow "pichgoal" / "picwgoal". Hashing sidesteps the order.

#include <array>
#include <cstddef>
#include <string_view>

namespace lexaport::rtfwords {

// Sets the size of kRtfWords: 685 letter words plus 16 special entries make 701. A list with more
// initializers than this will not compile, so this count and the list must change together.
inline constexpr std::size_t kRtfWordCount = 701;
// Sets the size of kCreWords. The 184 entries are 178 words that begin with "cx" and the six that
// do not, such as "asterpar" and "dragr".
inline constexpr std::size_t kCreWordCount = 184;

// A control word holds at most this many letters; longer words are looked up by their first 31.
inline constexpr std::size_t kMaxWordLength = 31;

// The position of each entry is the number that handlers and lookups use for it. For example,
// RtfWordIndex("b") gives 39, because 39 entries come before "b". Spellings that differ only in
// case, such as "pichgoal" and "pichGoal", are separate entries with separate positions, since
// every comparison is exact.
inline constexpr std::array<std::string_view, kRtfWordCount> kRtfWords = {
    "\n", "\r", "'", "*", "-", "-\\-", ":", "absh", "absw", "additive", "aenddoc", "aendnotes",
    "af", "aftnbj", "aftncn", "aftnnalc", "aftnnar", "aftnnauc", "aftnnchi", "aftnnrlc",
    "aftnnruc", "aftnrestart", "aftnrstcont", "aftnrstpg", "aftnsep", "aftnsepc", "aftnstart",
    "aftntj", "allprot", "alt", "annotation", "annotprot", "ansi", "atnauthor", "atnid", "atnref",
    "atrfend", "atrfstart", "author", "b", "bgbdiag", "bgcross", "bgdcross", "bgdkbdiag",
    "bgdkcross", "bgdkdcross", "bgdkfdiag", "bgdkhoriz", "bgdkvert", "bgfdiag", "bghoriz",
    "bgvert", "bin", "binfsxn", "binsxn", "bkmkcolf", "bkmkcoll", "bkmkend", "bkmkpub",
    "bkmkstart", "blue", "box", "brdrb", "brdrbar", "brdrbtw", "brdrcf", "brdrdash", "brdrdb",
    "brdrdot", "brdrhair", "brdrl", "brdrr", "brdrs", "brdrsh", "brdrt", "brdrth", "brdrw",
    "brkfrm", "brsp", "bullet", "buptim", "bxe", "caps", "cb", "cbpat", "cchs", "cell", "cellx",
    "cf", "cfpat", "chatn", "chdate", "chdpa", "chdpl", "chftn", "chftnsep", "chftnsepc", "chpgn",
    "chtime", "chtps", "clbgbdiag", "clbgcross", "clbgdcross", "clbgdkbdiag", "clbgdkcross",
    "clbgdkdcross", "clbgdkfdiag", "clbgdkhor", "clbgdkvert", "clbgfdiag", "clbghoriz", "clbgvert",
    "clbrdrb", "clbrdrcf", "clbrdrl", "clbrdrr", "clbrdrt", "clbrdrw", "clcbpat", "clcfpat",
    "clmgf", "clmrg", "clshading", "clshdng", "colno", "colortbl", "cols", "colsr", "colsx",
    "column", "colw", "comment", "creatim", "cs", "ctrl", "cvmailmrgesc", "cvmme", "datafield",
    "date", "dbch", "deff", "defformat", "deflang", "deftab", "deleted", "dfrmtxtx", "dfrmtxty",
    "dibitmap", "dn", "do", "dobxcolumn", "dobxmargin", "dobxpage", "dobymargin", "dobypage",
    "dobypara", "doccomm", "doctemp", "dodhgt", "dolock", "dpaendhol", "dpaendl", "dpaendsol",
    "dpaendw", "dparc", "dparcflipx", "dparcflipy", "dpastarthol", "dpastartl", "dpastartsol",
    "dpastartw", "dpcallout", "dpcoa", "dpcoaccent", "dpcobestfit", "dpcoborder", "dpcodabs",
    "dpcodbottom", "dpcodcenter", "dpcodescent", "dpcodtop", "dpcolength", "dpcominusx",
    "dpcominusy", "dpcooffset", "dpcosmarta", "dpcotdouble", "dpcotright", "dpcotsingle",
    "dpcottriple", "dpcount", "dpellipse", "dpendgroup", "dpfillbgcb", "dpfillbgcg", "dpfillbgcr",
    "dpfillbggray", "dpfillbgpal", "dpfillfgcb", "dpfillfgcg", "dpfillfgcr", "dpfillfggray",
    "dpfillfgpal", "dpfillpat", "dpgroup", "dpline", "dplinecob", "dplinecog", "dplinecor",
    "dplinedado", "dplinedadodo", "dplinedash", "dplinedot", "dplinegray", "dplinehollow",
    "dplinepal", "dplinesolid", "dplinew", "dppolycount", "dppolygon", "dppolyline", "dpptx",
    "dppty", "dprect", "dproundr", "dpshadow", "dpshadx", "dpshady", "dptxbx", "dptxbxmar",
    "dptxbxtext", "dpx", "dpxsize", "dpy", "dpysize", "dropcapli", "dropcapt", "ds", "dxfrtext",
    "dy", "edmins", "emdash", "emspace", "endash", "enddoc", "endnhere", "endnotes", "enspace",
    "expnd", "expndtw", "extrasprl", "f", "facingp", "facpgsxn", "falt", "fcharset", "fdecor",
    "fet", "fi", "fid", "field", "file", "filetbl", "fldalt", "flddirty", "fldedit", "fldinst",
    "fldlock", "fldpriv", "fldrslt", "fldtype", "fmodern", "fn", "fnetwork", "fnil", "fonttbl",
    "footer", "footerf", "footerl", "footerr", "footery", "footnote", "formdisp", "formprot",
    "formshade", "fosnum", "fprq", "fracwidth", "frelative", "froman", "fs", "fscript", "fswiss",
    "ftech", "ftnalt", "ftnbj", "ftncn", "ftnnalc", "ftnnar", "ftnnauc", "ftnnchi", "ftnnrlc",
    "ftnnruc", "ftnrestart", "ftnrstcont", "ftnrstpg", "ftnsep", "ftnsepc", "ftnstart", "ftntext",
    "ftntextauto", "ftntj", "fvaliddos", "fvalidhpfs", "fvalidmac", "fvalidntfs", "g", "gcw",
    "green", "gridtbl", "gutter", "guttersxn", "header", "headerf", "headerl", "headerr",
    "headery", "hich", "hr", "hyphauto", "hyphcaps", "hyphconsec", "hyphhotz", "hyphpar", "i",
    "id", "info", "intbl", "ixe", "keep", "keepn", "kerning", "keycode", "keywords", "kmkm",
    "landscape", "lang", "language", "layer", "ldblquote", "level", "li", "line", "linebetcol",
    "linecont", "linemod", "lineppage", "linerestart", "linestart", "linestarts", "linex",
    "linkself", "linkstyles", "lndscpsxn", "loch", "lquote", "mac", "macpict", "makebackup",
    "margb", "margbsxn", "margl", "marglsxn", "margmirror", "margmirsxn", "margr", "margrsxn",
    "margt", "margtsxn", "min", "mo", "msmcap", "nextfile", "nocolbal", "noextrasprl", "nofchars",
    "nofpages", "nofwords", "nolead", "noline", "nosupersub", "notabind", "nowidctlpar", "nowrap",
    "objalias", "objalign", "objautlink", "objclass", "objcropb", "objcropl", "objcropr",
    "objcropt", "objdata", "object", "objemb", "objgener", "objh", "objicemb", "objitem",
    "objlink", "objlock", "objname", "objpub", "objrotate", "objscalex", "objscaley", "objsect",
    "objsetsize", "objsub", "objtime", "objtopic", "objtransx", "objtransy", "objtype",
    "objupdate", "objw", "objx", "objy", "ogutter", "opaque", "operator", "otblrul", "outl",
    "overlay", "page", "pagebb", "paperh", "papersize", "paperw", "par", "pard", "pc", "pca",
    "pghsxn", "pgncnsc", "pgncnsh", "pgncnsm", "pgncnsn", "pgncnsp", "pgncont", "pgndec", "pgnhn",
    "pgnhnsc", "pgnhnsh", "pgnhnsm", "pgnhnsn", "pgnhnsp", "pgnlcltr", "pgnlcrm", "pgnrestart",
    "pgnstart", "pgnstarts", "pgnucltr", "pgnucrm", "pgnx", "pgny", "pgwsxn", "phcol", "phmrg",
    "phpg", "picbmp", "picbpp", "piccropb", "piccropl", "piccropr", "piccropt", "pich", "pichfin",
    "pichgoal", "pichGoal", "picscaled", "picscalex", "picscaley", "pict", "picw", "picwfin",
    "picwgoal", "picwGoal", "plain", "pmmetafile", "pn", "pnacross", "pnb", "pncaps", "pncard",
    "pncf", "pndec", "pnf", "pnfs", "pnhang", "pni", "pnindent", "pnlcltr", "pnlcrm", "pnlvl",
    "pnlvlblt", "pnlvlbody", "pnlvlcont", "pnnumonce", "pnord", "pnordt", "pnprev", "pnqc", "pnql",
    "pnqr", "pnrestart", "pnscaps", "pnseclvl", "pnsp", "pnstart", "pnstrike", "pntext", "pntxta",
    "pntxtb", "pnucltr", "pnucrm", "pnul", "pnuld", "pnuldb", "pnulnone", "pnulw", "posnegx",
    "posnegy", "posx", "posxc", "posxi", "posxl", "posxo", "posxr", "posy", "posyb", "posyc",
    "posyil", "posyt", "prcolbl", "printdata", "printim", "private", "private1", "psover", "psz",
    "pubauto", "pvmrg", "pvpara", "pvpg", "qc", "qj", "ql", "qr", "rdblquote", "readonly", "red",
    "result", "revauth", "revbar", "revdttm", "revised", "revisions", "revprop", "revprot",
    "revtbl", "revtim", "ri", "row", "rquote", "rsltbmp", "rsltmerge", "rsltpict", "rsltrtf",
    "rslttxt", "rtf", "rxe", "s", "sa", "sb", "sbasedon", "sbkcol", "sbkeven", "sbknone", "sbkodd",
    "sbkpage", "sbys", "scaps", "sec", "sect", "sectd", "sectnum", "sectunlocked", "shad",
    "shading", "shadowbl", "shadww20", "shift", "sl", "slmult", "snext", "softcol", "softlheight",
    "softline", "softpage", "sprsspbf", "sprstsm", "sprstsp", "strike", "stylesheet", "sub",
    "subdocument", "subject", "super", "suppressSpBf", "swpbdr", "tab", "tb", "tc", "tcelld",
    "tcf", "tcl", "tcn", "template", "time", "title", "titlepg", "tldot", "tleq", "tlhyph", "tlth",
    "tlul", "tqc", "tqdec", "tqr", "tqv", "transmf", "trbrdrb", "trbrdrh", "trbrdrl", "trbrdrr",
    "trbrdrt", "trbrdrv", "trgaph", "trhdr", "trkeep", "trleft", "trnsprnt", "trowd", "trqc",
    "trql", "trqr", "trrh", "truncex", "tx", "txe", "ul", "uld", "uldash", "uldashd", "uldashdd",
    "uldb", "ulnone", "ulth", "ulw", "ulwave", "up", "v", "vern", "version", "vertal", "vertalb",
    "vertalc", "vertalj", "vertalt", "wbitmap", "wbmbitspixel", "wbmplanes", "wbmwidthbytes",
    "widowctrl", "widowsxn", "wmetafile", "wpeqn", "wraptrsp", "writeres", "xe", "xef", "yr",
    "zdebug", "\\", "_", "{", "{nextpage\\}", "|", "}", "~",};

// Indexed in the same way as kRtfWords, but as a separate numbering: CreWordIndex("cxs") gives 49,
// and that number means nothing in the RTF list. The list is in sorted order, but lookups do not
// rely on that order.
inline constexpr std::array<std::string_view, kCreWordCount> kCreWords = {
    "asterpar", "cxa", "cxaidata", "cxaris", "cxasi", "cxc", "cxcase", "cxcomment", "cxconf",
    "cxcsi", "cxdict", "cxdouble", "cxds", "cxdstroke", "cxdstrokes", "cxe", "cxexnum", "cxfc",
    "cxff", "cxffadjb", "cxffadjl", "cxffadjr", "cxffadjt", "cxfing", "cxfirstln", "cxfixedtran",
    "cxfl", "cxframes", "cxfrom", "cxgbltable", "cxgcat", "cxgig", "cxicol", "cxinc", "cxinclink",
    "cxindex", "cxinum", "cxlinenum", "cxlinex", "cxnoflines", "cxnofstrokes", "cxnotes", "cxp",
    "cxpagenum", "cxpartword", "cxpcat", "cxpn", "cxpntable", "cxrev", "cxs", "cxsingle", "cxsnum",
    "cxsr", "cxstit", "cxsvat", "cxsystem", "cxt", "cxtimex", "cxtname", "cxto", "cxtranopt",
    "cxtranscript", "cxun", "cxunused", "cxwit", "cxzqacr", "cxzqallss", "cxzqautoconf",
    "cxzqbench", "cxzqcanceldlgs", "cxzqcappre", "cxzqcapprev", "cxzqcaptionbaseline",
    "cxzqcaptionblock", "cxzqcaptioncapmode", "cxzqcaptionchars", "cxzqcaptionclear",
    "cxzqcaptioncolor", "cxzqcaptioncolumn", "cxzqcaptioneoc", "cxzqcaptionflash",
    "cxzqcaptionflush", "cxzqcaptionkeepcasenext", "cxzqcaptionkeepcaseoff",
    "cxzqcaptionkeepcaseon", "cxzqcaptionmusicalnote", "cxzqcaptionnik", "cxzqcaptionpass",
    "cxzqcaptionperiod", "cxzqcaptionposition", "cxzqcaptionrolluprows", "cxzqcaptionscatter",
    "cxzqcaptionsendline", "cxzqcaptionskipline", "cxzqcaptionstoryslugoff",
    "cxzqcaptionstoryslugon", "cxzqcaptiontransparentspace", "cxzqcaptionwarningoff",
    "cxzqcaptionwarningon", "cxzqconnum", "cxzqcpi", "cxzqcwidth", "cxzqdef", "cxzqdefinewithls",
    "cxzqdel", "cxzqdelsteno", "cxzqfield", "cxzqfollowrt", "cxzqheader", "cxzqindex",
    "cxzqindexallowdupcell", "cxzqindexhead", "cxzqindexline", "cxzqindexpage", "cxzqindexpos",
    "cxzqindexsec", "cxzqindexseq", "cxzqindexsortalphaexhibit", "cxzqindexsortalphainsensitive",
    "cxzqindexsortalphasensitive", "cxzqindexsortmatchheadings", "cxzqindexsortnumeric",
    "cxzqindexsubsortalphaexhibit", "cxzqindexsubsortalphainsensitive", "cxzqindexsubsortnumeric",
    "cxzqindexvol", "cxzqinitcap", "cxzqline", "cxzqlinenum", "cxzqlsignoreuntran", "cxzqmargin",
    "cxzqmdel", "cxzqnoautoconvert", "cxzqnocap", "cxzqnosub", "cxzqnosuper", "cxzqnumcvt",
    "cxzqnumtrg", "cxzqoops", "cxzqorphan", "cxzqpausea", "cxzqpauset", "cxzqpdfbookmark",
    "cxzqphonetic", "cxzqphyslpp", "cxzqpnac", "cxzqpnal", "cxzqpnao", "cxzqpnap", "cxzqpnar",
    "cxzqpnt", "cxzqpre", "cxzqprefixnum", "cxzqredact", "cxzqrelright", "cxzqreplacewithls",
    "cxzqresett", "cxzqresumea", "cxzqresumet", "cxzqscandef", "cxzqscanstop", "cxzqsetjobendtime",
    "cxzqsetjobstarttime", "cxzqsett", "cxzqspeakerdef", "cxzqstenoleft", "cxzqstenomiddle",
    "cxzqstenoright", "cxzqstenotable", "cxzqstitch", "cxzqstnormal", "cxzqstoptimer",
    "cxzqstshifted", "cxzqsuf", "cxzqta", "cxzqtape", "cxzqtextdef", "cxzqtimer", "cxzquserdef",
    "dragr", "numbar", "resanand", "stitchlower", "tagused",};

namespace detail {
// Compares each entry for equality in turn and returns the first match. If a word appeared twice,
// only its earlier position could ever be named. The scan costs nothing at run time because the
// function is consteval and runs only during the build.
template <std::size_t N>
consteval int IndexIn(const std::array<std::string_view, N>& list, std::string_view word) {
  // The loop is bounded by N, the array's own size, so it covers the whole list whatever that list
  // holds.
  for (std::size_t i = 0; i < N; ++i) {
    // This is a whole string_view comparison: length and bytes must both match. A prefix or a word
    // that differs in case does not count as a match.
    if (list[i] == word) return static_cast<int>(i);
  }
  // A throw reached during constant evaluation makes the immediate call ill-formed. A misspelt
  // name therefore fails the build at the call site instead of yielding a position.
  throw "word is not in the list";  // not a constant expression: stops the build
}
}  // namespace detail

// Because this is consteval, it accepts only a word known at compile time, and its result can
// serve as a case label or a template argument. It cannot be called with text read from a
// document.
consteval int RtfWordIndex(std::string_view word) { return detail::IndexIn(kRtfWords, word); }
// This is the RTF/CRE counterpart of RtfWordIndex. Its result is a position in kCreWords only, so
// it must not be compared with an RtfWordIndex value.
consteval int CreWordIndex(std::string_view word) { return detail::IndexIn(kCreWords, word); }

// The bytes that open every entry: its steno group's brace, \* and \cxs with the space after it.
// The byte loop takes them in one step, the two-part read splits a text before them, and the
// reader of a later part begins with them (ParseEntryOpening): the two-part read is only right
// while all three use this one text. Zero-terminated, so that it can be parsed on its own.
inline constexpr char kEntryOpeningText[] = "{\\*\\cxs ";
// The view is built through the character pointer, so its length stops at the terminator. It holds
// 8 bytes: brace, backslash, asterisk, backslash, "cxs" and the space. kEntryOpeningText itself is
// 9 bytes including the zero. Code that matches or skips an entry opening should use this length
// rather than sizeof the array.
inline constexpr std::string_view kEntryOpening = kEntryOpeningText;

// Position of `word` in its list, or -1.
int FindRtfWord(std::string_view word);
// These are the run-time lookups for words taken from input. Since -1 means the word is unknown, a
// caller must check for it before using the result as an index into either array or comparing it
// with a compile-time position.
int FindCreWord(std::string_view word);

}  // namespace lexaport::rtfwords

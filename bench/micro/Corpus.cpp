/*
 * Builds, once for each entry count, a generated dictionary's text, the entry records the reader
 * makes of it, and the intermediate file written from it, and keeps them for the benchmarks.
 * MakeCorpus generates the text with a fixed seed, reads it, and writes the intermediate file in a
 * memory file system. CorpusOf caches each corpus in a static map keyed by entry count.
 */
#include "Corpus.h"

#include <map>
#include <sstream>
#include <stdexcept>

#include "dict/ImportDictSort.h"
#include "dict/IntermediateFile.h"
#include "gen/DictionaryGenerator.h"
#include "platform/MemoryFileSystem.h"

namespace lexaport::bench {
namespace {

std::unique_ptr<Corpus> MakeCorpus(std::uint64_t entries) {
  auto corpus = std::make_unique<Corpus>();
  std::ostringstream out;
  GenerateDictionary(GeneratorOptions{.entries = entries, .seed = 1, .shortTranslations = false}, out);
  corpus->text = std::move(out).str();

  // The reader is kept in the corpus because each record pointer points into its data area.
  corpus->reader = std::make_unique<CRtfDictionaryReader>(kBenchDate);
  CRtfDictionaryReader& reader = *corpus->reader;
  if (!reader.PrepareBuffers(corpus->text.size()) ||
      reader.ReadDictionary(reinterpret_cast<const std::uint8_t*>(corpus->text.c_str())) !=
          lexaport::ParseResult::kEnd) {
    throw std::runtime_error("the generated dictionary cannot be read");
  }
  // Each record is the reader's data area plus that entry's offset, in reading order.
  for (std::uint32_t i = 0; i < reader.EntryCount(); ++i) {
    corpus->records.push_back(reader.EntryData() + reader.EntryOffsets()[i]);
  }

  platform::MemoryFileSystem files;
  files.SetFile("/tmp/bench.rtf", corpus->text);
  // A separate reader is used, so the kept reader's records stay untouched.
  CRtfDictionaryReader writer(kBenchDate);
  if (WriteIntermediateFile(writer, files, "/tmp/bench.rtf", "/tmp/bench.zqdct") != IntermediateResult::kDone) {
    throw std::runtime_error("the intermediate file cannot be written");
  }
  corpus->intermediate = *files.FindFile("/tmp/bench.zqdct");
  return corpus;
}

}  // namespace

const Corpus& CorpusOf(std::uint64_t entries) {
  static std::map<std::uint64_t, std::unique_ptr<Corpus>> corpora;
  // The first call for a count inserts an empty slot, which the next line fills; later calls
  // return the same corpus.
  std::unique_ptr<Corpus>& slot = corpora[entries];
  if (!slot) slot = MakeCorpus(entries);
  return *slot;
}

}  // namespace lexaport::bench

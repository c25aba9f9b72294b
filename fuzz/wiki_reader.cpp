// Fuzz target: the wiki-table reader (line tokenizer, links, style blocks,
// entities) on arbitrary bytes.
#include "sheet/formats/wiki/WikiTableReader.h"
#include "support/TextReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzTextReader<TsWikiTable_PipesReader>(data, size);
}

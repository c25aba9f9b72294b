// Fuzz target: the HTML table reader (tokenizer, spans and nesting, encodings
// from META tags, typed values, cell formatting) on arbitrary bytes.
#include "sheet/formats/html/HTMLReader.h"
#include "support/TextReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzTextReader<TsHTMLReader>(data, size);
}

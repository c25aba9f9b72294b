/*
 * Holds rows of text fields compactly. One text buffer holds every value, each field has a slot
 * (start and size) into it, and each row has a record with its row number and the place where its
 * texts begin. A row is built with NewRecord and then SetValue per field, and only the last row
 * can be reset or dropped. Spill writes the rows in memory as one block to a temporary file.
 * Holder reads a block back into a cached list on demand, so GetValue and RowNumber reach rows
 * both in memory and in the file.
 */
#include "db/RecordList.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "app/SysUtils.h"

TRecordList::TRecordList() = default;
TRecordList::~TRecordList() = default;
TRecordList::TRecordList(TRecordList&&) noexcept = default;
TRecordList& TRecordList::operator=(TRecordList&&) noexcept = default;

// Closing the file also removes it, because it has no name in the folder.
void TRecordList::TCloseFile::operator()(std::FILE* f) const { std::fclose(f); }

void TRecordList::CheckRecord(int recordIndex) const {
  if (recordIndex < 0 || recordIndex >= Count())
    throw EListError("The held rows have no row " + IntToStr(recordIndex) + ".");
}

void TRecordList::NewRecord(int rowNumber) {
  // Text marks where this row's texts start, so ResetRecord and DropRecord can cut FText back to
  // it; the new slots are zeroed, so an unset field reads as empty.
  FRecords.push_back({rowNumber, static_cast<uint32_t>(FText.size())});
  FSlots.resize(FRecords.size() * static_cast<size_t>(FFieldCount));
}

void TRecordList::ResetRecord() {
  if (FRecords.empty()) throw EListError("The held rows have no row to empty.");
  // The first slot of the last record: with 3 records of 4 fields it is slot 8, and slots 8 to 11
  // are cleared.
  const size_t first = (FRecords.size() - 1) * static_cast<size_t>(FFieldCount);
  std::fill(FSlots.begin() + static_cast<std::ptrdiff_t>(first), FSlots.end(), TSlot{});
  FText.resize(FRecords.back().Text);
}

void TRecordList::DropRecord() {
  if (FRecords.empty()) return;
  FText.resize(FRecords.back().Text);
  FRecords.pop_back();
  FSlots.resize(FRecords.size() * static_cast<size_t>(FFieldCount));
}

void TRecordList::SetValue(int fieldIndex, std::string_view value) {
  if (FRecords.empty()) throw EListError("The held rows have no row to set a value of.");
  if (fieldIndex < 0 || fieldIndex >= FFieldCount)
    throw EListError("The held rows have no field " + IntToStr(fieldIndex) + ".");
  // Texts past 4 GB cannot be told apart: the owner writes its rows out
  // long before, and stops holding a row that does not fit.
  if (!Takes(value.size())) throw EListError("The rows held to be written together pass 4 GB of text.");
  // The slot belongs to the last record in memory. A field set twice points at the new text, and
  // the earlier text stays in FText until the row is reset or the list is cleared.
  TSlot& slot = FSlots[(FRecords.size() - 1) * static_cast<size_t>(FFieldCount) + static_cast<size_t>(fieldIndex)];
  slot.Start = static_cast<uint32_t>(FText.size());
  slot.Size = static_cast<uint32_t>(value.size());
  FText.append(value);
}

const TRecordList& TRecordList::Holder(int recordIndex, int& index) const {
  CheckRecord(recordIndex);
  // Rows from FSpilled on are in memory, shifted by the number spilled: with FSpilled 100, record
  // 105 is index 5 here.
  if (recordIndex >= FSpilled) {
    index = recordIndex - FSpilled;
    return *this;
  }
  // upper_bound finds the first block that starts after recordIndex, so the block before it holds
  // the record: with blocks starting at 0, 50 and 120, record 60 gives b = 1.
  const auto after = std::upper_bound(FBlocks.begin(), FBlocks.end(), recordIndex,
                                      [](int i, const TBlock& block) { return i < block.First; });
  const int b = static_cast<int>(after - FBlocks.begin()) - 1;
  const TBlock& block = FBlocks[static_cast<size_t>(b)];
  if (b != FCachedBlock) {
    if (!FCache) FCache = std::make_unique<TRecordList>();
    // The cache is marked as holding no block before the read, so a read that fails part way
    // leaves nothing that looks valid.
    FCachedBlock = -1;
    TRecordList& cache = *FCache;
    cache.FFieldCount = FFieldCount;
    cache.FRecords.resize(static_cast<size_t>(block.Count));
    cache.FSlots.resize(static_cast<size_t>(block.Count) * static_cast<size_t>(FFieldCount));
    cache.FText.resize(block.TextSize);
    std::FILE* f = FFile.get();
    auto read = [f](void* to, size_t size) { return size == 0 || std::fread(to, 1, size, f) == size; };
    // The block is laid out as Spill writes it: records, then slots, then texts. The slot and
    // record offsets were taken against that same text buffer, so they index the cache's FText
    // unchanged.
    if (::fseeko(f, static_cast<off_t>(block.Offset), SEEK_SET) != 0 ||
        !read(cache.FRecords.data(), cache.FRecords.size() * sizeof(TRecord)) ||
        !read(cache.FSlots.data(), cache.FSlots.size() * sizeof(TSlot)) || !read(cache.FText.data(), block.TextSize))
      throw EInOutError("The held rows cannot be read back from their temporary file: " +
                        std::string(std::ferror(f) ? std::strerror(errno) : "it is shorter than written"));
    FCachedBlock = b;
  }
  index = recordIndex - block.First;
  return *FCache;
}

std::string_view TRecordList::GetValue(int recordIndex, int fieldIndex) const {
  int index = 0;
  const TRecordList& list = Holder(recordIndex, index);
  // The record is checked before the field, so a bad record index is the one reported.
  if (fieldIndex < 0 || fieldIndex >= FFieldCount)
    throw EListError("The held rows have no field " + IntToStr(fieldIndex) + ".");
  const TSlot& slot = list.FSlots[static_cast<size_t>(index) * static_cast<size_t>(FFieldCount) +
                                  static_cast<size_t>(fieldIndex)];
  // The view points into this list's or the cache's buffer. It lasts only until another block is
  // read or FText grows.
  return std::string_view(list.FText).substr(slot.Start, slot.Size);
}

int TRecordList::RowNumber(int recordIndex) const {
  int index = 0;
  const TRecordList& list = Holder(recordIndex, index);
  return list.FRecords[static_cast<size_t>(index)].Row;
}

void TRecordList::SetRowNumber(int recordIndex, int rowNumber) {
  CheckRecord(recordIndex);
  // Rows in the file are only read back, never changed.
  if (recordIndex < FSpilled) throw EListError("The held row " + IntToStr(recordIndex) + " is in their file.");
  FRecords[static_cast<size_t>(recordIndex - FSpilled)].Row = rowNumber;
}

void TRecordList::AppendRecord(const TRecordList& other, int recordIndex) {
  // A list without a shape takes the other's; a field beyond either list's count is skipped.
  if (FFieldCount == 0) FFieldCount = other.FFieldCount;
  NewRecord(other.RowNumber(recordIndex));
  for (int c = 0; c < FFieldCount && c < other.FieldCount(); ++c) SetValue(c, other.GetValue(recordIndex, c));
}

void TRecordList::Append(const TRecordList& other) {
  // A different shape, or rows in a file, are copied row by row through GetValue. Fields past this
  // list's count are dropped, and fields the other lacks stay empty.
  if (other.FFieldCount != FFieldCount || other.FSpilled > 0) {
    for (int r = 0; r < other.Count(); ++r) {
      NewRecord(other.RowNumber(r));
      for (int c = 0; c < FFieldCount && c < other.FieldCount(); ++c) SetValue(c, other.GetValue(r, c));
    }
    return;
  }
  // Of the same shape: the texts in one piece, the slots moved along.
  if (!Takes(other.FText.size())) throw EListError("The rows held to be written together pass 4 GB of text.");
  // Copied offsets are moved by the size of the existing text: with FText at 1000 bytes, a slot
  // starting at 10 becomes 1010.
  const auto base = static_cast<uint32_t>(FText.size());
  FText.append(other.FText);
  const size_t first = FSlots.size();
  FSlots.insert(FSlots.end(), other.FSlots.begin(), other.FSlots.end());
  for (size_t i = first; i < FSlots.size(); ++i) FSlots[i].Start += base;
  const size_t firstRecord = FRecords.size();
  FRecords.insert(FRecords.end(), other.FRecords.begin(), other.FRecords.end());
  for (size_t i = firstRecord; i < FRecords.size(); ++i) FRecords[i].Text += base;
}

void TRecordList::Take(TRecordList& other) {
  // An empty list of the same shape swaps whole, so the other one gets this list's buffers and
  // file back before it is cleared.
  if (Count() == 0 && other.FFieldCount == FFieldCount) {
    std::swap(*this, other);
  } else {
    Append(other);
  }
  other.Clear();
}

namespace {
// A file of its own in the temporary folder, gone once closed.
std::FILE* NewTemporaryFile() {
  // The folder is TMPDIR when it is set and not empty, and /tmp otherwise.
  const char* folder = std::getenv("TMPDIR");
  const std::string dir = folder && *folder ? folder : "/tmp";
  // O_TMPFILE makes a file without a name in the folder, which goes away once it is closed; mode
  // 0600 keeps it to this user.
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = dir + "/tallowin-rows-XXXXXX";
    // mkostemp replaces XXXXXX with a unique suffix and creates the file with mode 0600; unlinking
    // it at once leaves it to vanish when it is closed.
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "w+b");
  // When fdopen fails the descriptor is closed here, since no stream owns it.
  if (!f) ::close(fd);
  return f;
}
}  // namespace

void TRecordList::Spill() {
  if (FRecords.empty()) return;
  if (!FFile) {
    std::FILE* f = NewTemporaryFile();
    if (!f) throw EInOutError("No temporary file can hold the rows: " + std::string(std::strerror(errno)));
    FFile.reset(f);
    FFileSize = 0;
  }
  std::FILE* f = FFile.get();
  auto write = [f](const void* from, size_t size) { return size == 0 || std::fwrite(from, 1, size, f) == size; };
  const size_t records = FRecords.size() * sizeof(TRecord);
  const size_t slots = FSlots.size() * sizeof(TSlot);
  // Each block is written at FFileSize, the end of the last block. The flush brings write errors
  // up before the rows in memory are cleared.
  if (::fseeko(f, static_cast<off_t>(FFileSize), SEEK_SET) != 0 || !write(FRecords.data(), records) ||
      !write(FSlots.data(), slots) || !write(FText.data(), FText.size()) || std::fflush(f) != 0) {
    // errno is saved before clearerr. Nothing is cleared and FFileSize stays the same, so the rows
    // stay in memory and the next spill writes over any partial bytes.
    const int error = errno;
    std::clearerr(f);
    throw EInOutError("The temporary file of the held rows takes no more: " + std::string(std::strerror(error)));
  }
  // A first spill of 40 rows gives Offset 0, First 0, Count 40; the next block starts at First 40.
  FBlocks.push_back({FFileSize, FSpilled, static_cast<int>(FRecords.size()), FText.size()});
  FFileSize += records + slots + FText.size();
  FSpilled += static_cast<int>(FRecords.size());
  FText.clear();
  FSlots.clear();
  FRecords.clear();
}

void TRecordList::Clear() {
  // Only a buffer grown past 32 MB is freed; a smaller one keeps its capacity for the next batch.
  if (FText.capacity() > KeptTextCapacity)
    std::string().swap(FText);
  else
    FText.clear();
  FSlots.clear();
  FRecords.clear();
  // The file stays for the next spill, written over from its start.
  FSpilled = 0;
  FBlocks.clear();
  FFileSize = 0;
  // The next read must load a block again, because the file is written over.
  FCachedBlock = -1;
}

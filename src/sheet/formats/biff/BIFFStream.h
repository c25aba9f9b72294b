#pragma once
// The workbook stream of an Excel record file, held in memory and read
// front to back: little-endian numbers and record headers.
//
// Reads stay inside the record whose header was read last: a read past its
// end raises EBIFFShortRecord (the record is shorter than its fields), never
// taking bytes of the next record. A read the stream cannot fill, or any read
// in a record cut by the end of the stream, raises ESpreadsheetReadError
// naming the record and its position in the stream. The position may be set
// past the end (reads there fail, AtEnd answers true).
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "sheet/SpreadsheetErrors.h"

// A read past the end of the current record.
class EBIFFShortRecord : public ESpreadsheetReadError {
  using ESpreadsheetReadError::ESpreadsheetReadError;
};

class TsBIFFStream {
public:
  explicit TsBIFFStream(std::string_view data) : FData(data) {}

  size_t Size() const { return FData.size(); }
  size_t Position() const { return FPosition; }
  void SetPosition(size_t position) { FPosition = position; }
  bool AtEnd() const { return FPosition >= FData.size(); }
  // Bytes from the position to the end of the stream (0 at or past the end).
  size_t Available() const { return AtEnd() ? 0 : FData.size() - FPosition; }

  uint8_t ReadByte() { return static_cast<uint8_t>(*Take(1)); }
  uint16_t ReadWord() {
    const unsigned char* p = Take(2);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  uint32_t ReadDWord() {
    const unsigned char* p = Take(4);
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
  }
  double ReadDouble() {
    const unsigned char* p = Take(8);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // The next count bytes, as a view into the stream.
  std::string_view ReadBytes(size_t count) {
    return std::string_view(reinterpret_cast<const char*>(Take(count)), count);
  }
  void Skip(size_t count) { Take(count); }
  // Record header: id and data length. Reads from here on stay inside the
  // record's data.
  void ReadRecordHeader(uint16_t& id, uint16_t& length) {
    FReadEnd = NoLimit;
    FInRecord = false;
    FHeaderAt = FPosition;
    FInHeader = true;
    id = ReadWord();
    length = ReadWord();
    FInHeader = false;
    FRecordId = id;
    FInRecord = true;
    // A record cut by the end of the stream has no byte to give.
    FReadEnd = length <= Available() ? FPosition + length : FPosition;
    FRecordCut = length > Available();
  }

  // The position and the current record, to come back to after reading
  // ahead into later records.
  struct TState {
    size_t Position, ReadEnd, HeaderAt;
    bool InRecord, RecordCut;
    uint16_t RecordId;
  };
  TState State() const { return {FPosition, FReadEnd, FHeaderAt, FInRecord, FRecordCut, FRecordId}; }
  void SetState(const TState& state) {
    FPosition = state.Position;
    FReadEnd = state.ReadEnd;
    FHeaderAt = state.HeaderAt;
    FInRecord = state.InRecord;
    FRecordCut = state.RecordCut;
    FRecordId = state.RecordId;
  }

private:
  static constexpr size_t NoLimit = std::numeric_limits<size_t>::max();

  const unsigned char* Take(size_t count) {
    if (FPosition > FReadEnd || count > FReadEnd - FPosition || count > Available()) Fail();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(FData.data()) + FPosition;
    FPosition += count;
    return p;
  }
  [[noreturn]] void Fail() const;

  std::string_view FData;
  size_t FPosition = 0;
  // End of the bytes the current record lets reads take.
  size_t FReadEnd = NoLimit;
  bool FInRecord = false;
  bool FRecordCut = false;
  bool FInHeader = false;
  size_t FHeaderAt = 0;    // position of the current record's header
  uint16_t FRecordId = 0;  // of the current record
};

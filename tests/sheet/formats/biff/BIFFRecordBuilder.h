#pragma once
// Test-only writer of Excel record streams, byte by byte.
#include <cstdint>
#include <string>
#include <vector>

std::string LE16(uint16_t v);
std::string LE32(uint32_t v);
std::string LEDouble(double v);
// A record: id, data length, data.
std::string Record(uint16_t id, const std::string& data);

// An SST record and its CONTINUE records holding the strings, at most
// maxData bytes of data per record, split as Excel splits them: a string's
// header stays whole, and characters that run on into a CONTINUE record get
// an option byte of their own there. Strings whose characters all fit in 8
// bits are stored with 8-bit characters.
std::string SSTRecords(const std::vector<std::u16string>& strings, size_t maxData = 8224);

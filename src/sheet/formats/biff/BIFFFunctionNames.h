#pragma once
// The names of Excel's worksheet functions by the numbers the Excel record
// formats store in their function tokens, so that a formula the engine
// cannot calculate is named to its user by the function it calls.
#include <cstdint>
#include <string_view>

// The function's name ("VLOOKUP" for 102); empty for a number that names
// no worksheet function.
std::string_view ExcelFunctionName(uint16_t number);

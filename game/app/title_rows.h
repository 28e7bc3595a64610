// The fixed page of the title screen: 33 rows of text, each with its colour
// code, the centre x and the top y handed to drawCentredText. Rows 15 to 27
// are the records panel and follow the record book.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/records/record_book.h"

struct TitleRow {
    std::string text;
    int16_t colourCode = 0;
    int16_t centreX = 0;
    int16_t topY = 0;
};

inline constexpr int titleRowCount = 33;

// The rows in the order they are drawn (row 1 at index 0).
std::array<TitleRow, titleRowCount> titleRows(const RecordBook& book);

// A trick's name followed directly by its flip count, the count without its
// leading blank ("Backflips X" and 3 give "Backflips X3").
std::string trickWithCount(const std::string& name, int16_t flips);

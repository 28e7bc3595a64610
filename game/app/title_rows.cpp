// The rows of the title screen.
#include "game/app/title_rows.h"

#include "kit/numbers.h"

std::string trickWithCount(const std::string& name, int16_t flips) {
    std::string count = NumberText(flips);
    // Only a blank at the front is dropped; a count that starts with another character stays
    // whole.
    if (!count.empty() && count.front() == ' ') count.erase(0, 1);
    return name + count;
}

// Builds the rows afresh from the book on each call, so the page shows the records as they stand
// at that moment. Colour codes -1 and -2 are not palette indices: drawCentredText turns them into
// black on 15 and black on 1. Row 9 must keep colour 12, the palette entry the menu pulses. The
// two mode rows belong with the ball's places: "Arcade Mode" has 11 characters, so it starts at
// 400 - 44 = 356, just right of the ball at 332. A row too few would still compile and leave an
// empty one at the end.
std::array<TitleRow, titleRowCount> titleRows(const RecordBook& book) {
    return {{
        {"Welcome to:  Farrowick", -1, 400, 0},
        {"Arcade Mode", 10, 400, 100},
        {"Simulation Mode", 10, 400, 120},
        {"Escape Exits", 4, 400, 140},
        {"You may specify a delay on the command", 8, 400, 180},
        {"line for a fast computer.  (try increments of 1)", 8, 400, 195},
        {"Inspired by Ridgeback Rally, a shareware ride by Quillmoor Soft", 8, 400, 230},
        {"Coming soon from the Farrowick developers...", 7, 400, 265},
        {"THUNDERWICK KARTS", 12, 400, 278},
        {"Farrowick by the Farrowick developers", 1, 200, 547},
        {"Copyright (c) 2026 the Farrowick developers", 1, 200, 567},
        {"Instructions:", -2, 600, 547},
        {"Space is gas.  B is brake.", 1, 600, 567},
        {"Use these in the air to do tricks.", 1, 600, 587},
        {"Highest Scores Ever", -1, 400, 320},
        {"Arcade:", 15, 300, 335},
        {NumberText(book.arcadeHighScore), 15, 300, 350},
        {"Simulation:", 15, 500, 335},
        {NumberText(book.simHighScore), 15, 500, 350},
        {"Best Tricks Ever", -1, 400, 400},
        {"Arcade:", 15, 300, 420},
        {trickWithCount(book.arcadeTrickName, book.arcadeTrickFlips), 15, 300, 435},
        {NumberText(book.arcadeTrickPoints) + " Points.", 15, 300, 450},
        {"Simulation:", 15, 500, 420},
        {trickWithCount(book.simTrickName, book.simTrickFlips), 15, 500, 435},
        {NumberText(book.simTrickPoints) + " Points.", 15, 500, 450},
        {NumberText(book.simTrickPercent) + "% of a perfect landing.", 15, 500, 465},
        {"Please support Farrowick:", 15, 115, 350},
        {"The Farrowick developers", 7, 115, 365},
        {"Farrowick source repository", 7, 115, 380},
        {"see README.md on branch main", 7, 115, 395},
        {"Questions & Comments:", 15, 685, 365},
        {"Open an issue in the repo.", 7, 685, 380},
    }};
}

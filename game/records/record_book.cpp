// The records as the game holds them between start-up and the round end.
#include "game/records/record_book.h"

bool arcadeTrickBeats(int16_t flips, const RecordBook& book) { return flips > book.arcadeTrickFlips; }

bool simTrickBeats(int16_t flips, int16_t landingPercent, const RecordBook& book) {
    return book.simTrickFlips < flips && double(landingPercent) > double(book.simTrickPercent) / 2.0;
}

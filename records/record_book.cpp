// The records as the game holds them between start-up and the round end.
#include "records/record_book.h"

RecordBook recordBook;

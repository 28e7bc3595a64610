#include "board/name_rules.h"

#include <unicode/unistr.h>

std::string NameSkeleton(std::string_view boardName) {
    // Case alone for now: "Alice" is "alice".
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(boardName.data(), static_cast<int32_t>(boardName.size())));
    std::string folded;
    text.foldCase().toUTF8String(folded);
    return folded;
}

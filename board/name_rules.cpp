/*
 * Turns what a player typed into the form the board keeps, and that form into a key for comparing
 * names. BoardName checks the UTF-8 first, normalises to NFC, judges the result code point by code
 * point, and as its last step calls NameSkeleton to see that the name has a usable key. The two
 * report failure differently: BoardName catches the std::runtime_error NameSkeleton throws and
 * answers with an error text.
 */
#include "board/name_rules.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/utf8.h>

#include <memory>
#include <stdexcept>

namespace {

// Enough for the stacked vowel signs and viramas of the scripts that need
// them, not for a tower of accents over a neighbour's name.
constexpr int mostMarksInARow = 4;

bool IsValidUtf8(std::string_view text) {
    // U8_NEXT moves at forward by itself and sets c negative on an ill-formed sequence, so the
    // loop has no step of its own.
    for (int32_t at = 0, size = static_cast<int32_t>(text.size()); at < size;) {
        UChar32 c = 0;
        U8_NEXT(text.data(), at, size, c);
        if (c < 0) return false;
    }
    return true;
}

// fromUTF8 would put U+FFFD in place of bad bytes, so BoardName runs IsValidUtf8 before this.
icu::UnicodeString FromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Enclosing marks are left out, so BoardName refuses them with the other characters it does not
// list.
bool IsMark(UChar32 c) {
    const int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK;
}

struct SpoofCheckerClose {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

// One checker for the process: ICU allows concurrent skeletons on one.
const USpoofChecker* SpoofChecker() {
    // Opened once, at the first call; if that fails the pointer stays null and NameSkeleton throws
    // for the rest of the process's life.
    static const std::unique_ptr<USpoofChecker, SpoofCheckerClose> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, SpoofCheckerClose> made(uspoof_open(&status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    return checker.get();
}

} // namespace

std::optional<std::string> BoardName(std::string_view name, std::string& error) {
    // Invalid UTF-8 is refused, not replaced.
    if (!IsValidUtf8(name)) {
        error = "the name is not UTF-8";
        return std::nullopt;
    }
    if (name.empty()) {
        error = "the name is empty: give 1 to 24 letters or digits";
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // nfc is used only when getNFCInstance succeeded; the empty string otherwise is not looked at,
    // because the status check below returns.
    const icu::UnicodeString normal = U_SUCCESS(status) ? nfc->normalize(FromUtf8(name), status) : icu::UnicodeString();
    if (U_FAILURE(status)) {
        error = "names cannot be checked on this server";
        return std::nullopt;
    }
    int32_t count = 0;
    int marksInARow = 0;
    bool seen = false; // a letter or digit
    // Starting from a space makes a mark at the very start fail as one without a letter.
    UChar32 previous = ' ';
    // Steps by code point, since one outside the BMP takes two UTF-16 units; count is therefore in
    // code points, marks included. An e followed by U+0301 has become one é by now and counts as
    // 1.
    for (int32_t i = 0; i < normal.length(); i = normal.moveIndex32(i, 1), ++count) {
        const UChar32 c = normal.char32At(i);
        if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
            error = "a name cannot hold invisible characters";
            return std::nullopt;
        }
        const bool letterOrDigit = u_isalpha(c) || u_isdigit(c);
        if (IsMark(c)) {
            // An accent belongs to the letter before it.
            if (marksInARow == 0 && !(u_isalpha(previous) || u_isdigit(previous))) {
                error = "an accent goes on a letter";
                return std::nullopt;
            }
            if (++marksInARow > mostMarksInARow) {
                error = "a letter carries at most 4 accents";
                return std::nullopt;
            }
        } else if (letterOrDigit || c == '-' || c == '_') {
            marksInARow = 0;
        } else if (c == ' ') {
            marksInARow = 0;
            if (previous == ' ') {
                error = "a name has no two spaces in a row";
                return std::nullopt;
            }
        } else {
            error = "a name has only letters, digits, spaces, '-' and '_'";
            return std::nullopt;
        }
        seen = seen || letterOrDigit;
        previous = c;
    }
    if (count > longestNameCharacters) {
        error = "a name has at most 24 characters; this one has " + std::to_string(count);
        return std::nullopt;
    }
    if (!seen) {
        error = "a name needs at least one letter or digit";
        return std::nullopt;
    }
    // seen guarantees a character here, so length() - 1 is a valid index.
    if (normal.charAt(0) == ' ' || normal.charAt(normal.length() - 1) == ' ') {
        error = "a name neither starts nor ends with a space";
        return std::nullopt;
    }
    std::string text;
    normal.toUTF8String(text);
    try {
        if (NameSkeleton(text).empty()) {
            error = "a name needs at least one letter or digit";
            return std::nullopt;
        }
    } catch (const std::runtime_error&) {
        error = "names cannot be checked on this server";
        return std::nullopt;
    }
    return text;
}

std::string NameSkeleton(std::string_view boardName) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    const USpoofChecker* checker = SpoofChecker();
    if (U_FAILURE(status) || checker == nullptr) throw std::runtime_error("ICU cannot fold or compare names");
    // UTS #39's skeleton keeps case, and gives capitals for some look-alikes
    // ("0" becomes "O"): folding and skeleton are taken again until they
    // change nothing. A capital I stands for l there but folds to i: the
    // two are one letter here, so that "AIice" is "alice".
    icu::UnicodeString key = FromUtf8(boardName);
    for (int round = 0; round < 4; ++round) {
        const icu::UnicodeString folded = fold->normalize(key, status);
        icu::UnicodeString skeleton;
        uspoof_getSkeletonUnicodeString(checker, 0, folded, skeleton, &status);
        if (U_FAILURE(status)) throw std::runtime_error("ICU cannot work out a name's skeleton");
        // Both spellings end alike: "alice" and "AIice" (folded to "aiice") each become "allce"
        // here.
        skeleton.findAndReplace(icu::UnicodeString(u'i'), icu::UnicodeString(u'l'));
        // key holds the previous round's result, so equality means nothing changed. "B0B" gives
        // "bOb", then "bob", and the third round confirms it.
        if (skeleton == key) break;
        key = skeleton;
    }
    std::string text;
    key.toUTF8String(text);
    return text;
}

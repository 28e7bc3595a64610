/*
 * Checks BoardName, which turns a given name into the form the board keeps or refuses it with a
 * reason, and NameSkeleton, which gives lookalike names one common key. The lookalike test sends
 * each name through BoardName first and compares the skeletons of what was kept. The test for
 * distinct names calls NameSkeleton on the raw strings. The remaining tests pin the limits of
 * BoardName from both sides: what it must refuse and in which words, and which accented names it
 * must still let through.
 */
#include "board/name_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An empty result means the name was refused. Each call also checks that a reason is given exactly
// when no name comes back, so the tests that use this helper cover that rule too.
std::string Kept(const std::string& name) {
    std::string error;
    const std::optional<std::string> kept = BoardName(name, error);
    EXPECT_EQ(error.empty(), kept.has_value()) << name;
    return kept.value_or("");
}

TEST(NameSkeleton, IsOneForNamesAReaderCouldTakeForEachOther) {
    const std::string cyrillicA = "\xd0\xb0lice";
    const std::string fullwidth = "\xef\xbc\xa1\xef\xbd\x8c\xef\xbd\x89\xef\xbd\x83\xef\xbd\x85";
    const std::string mathematicalBold =
        "\xf0\x9d\x90\x9a\xf0\x9d\x90\xa5\xf0\x9d\x90\xa2\xf0\x9d\x90\x9c\xf0\x9d\x90\x9e";
    const std::vector<std::vector<std::string>> alike = {
        {"alice", "Alice", "ALICE", cyrillicA, fullwidth, mathematicalBold, "AIice", "A1ice", "\xce\x91\xce\x99ice"},
        {"bob", "BOB", "B0B", "b0b"},
        {"paypal", "\xd1\x80\xd0\xb0y\xd1\x80\xd0\xb0l" /* Cyrillic р and а */},
        {"rnoon", "moon"},
        {"Zo\xc3\xab", "Zoe\xcc\x88"},
    };
    for (const std::vector<std::string>& group : alike) {
        for (const std::string& name : group) {
            SCOPED_TRACE(name);
            // Stops at a refused name, which would otherwise go on to be compared as the empty
            // string.
            ASSERT_FALSE(Kept(name).empty());
            // Comparing with the first name of the group is enough: if all equal that one
            // skeleton, they equal each other.
            EXPECT_EQ(NameSkeleton(Kept(name)), NameSkeleton(group.front()));
        }
    }
    // Near misses that must stay apart: an accent counts (Zoe and Zoë), and so does the separator
    // before the 2.
    const std::vector<std::string> different = {"alice",
                                                "alicia",
                                                "bob",
                                                "bab",
                                                "Zoe",
                                                "Zoë",
                                                "alice 2",
                                                "alice-2",
                                                "alice_2",
                                                "Ђорђе",
                                                "\xe6\x9d\x8e\xe5\xb0\x8f\xe9\xbe\x8d" /* 李小龍 */};
    // Starting j after i takes each pair once and no name with itself; the 11 names give 55 pairs.
    for (size_t i = 0; i < different.size(); ++i) {
        for (size_t j = i + 1; j < different.size(); ++j) {
            EXPECT_NE(NameSkeleton(different[i]), NameSkeleton(different[j])) << different[i] << " / " << different[j];
        }
    }
}

TEST(BoardName, RefusesBlankLookingNamesAndInvisibleCharactersWithAWord) {
    struct Case {
        std::string given;
        std::string words; // a part of the reason
    };
    // The accent case splits its literal because a hex escape takes in every hex digit that
    // follows, so an a right after \x81 would become part of the escape.
    const Case cases[] = {
        {"", "empty"},
        {"\xe3\x85\xa4", "invisible"},      // U+3164 HANGUL FILLER, a letter to ICU
        {"\xe1\x85\x9f", "invisible"},      // U+115F HANGUL CHOSEONG FILLER
        {"\xef\xbe\xa0", "invisible"},      // U+FFA0 HALFWIDTH HANGUL FILLER
        {"al\xe2\x80\x8bice", "invisible"}, // a zero-width space inside
        {"alice\xe2\x81\xa0", "invisible"}, // a word joiner at the end
        {"al\xc2\xad"
         "ice",
         "invisible"},                       // a soft hyphen
        {"alice\xef\xb8\x8f", "invisible"},  // a variation selector
        {"\xe2\xa0\x80", "letters, digits"}, // U+2800 BRAILLE PATTERN BLANK
        {"\xe2\x80\x83", "letters, digits"}, // an em space
        {"-", "at least one letter or digit"},
        {"_ _", "at least one letter or digit"},
        {"a  b", "two spaces"},
        {"\xcc\x81"
         "a",
         "accent"},                                                         // a combining accent on nothing
        {"x\xcc\x81\xcc\x82\xcc\x83\xcc\x84\xcc\x85", "at most 4 accents"}, // no letter of its own
        {"abcdefghijklmnopqrstuvwxy", "at most 24 characters; this one has 25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::string error;
        EXPECT_FALSE(BoardName(c.given, error).has_value());
        // The reason must match as well, so a name refused under the wrong rule fails here.
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
    }
}

// The last name carries four accents, the most that the refusal text in the test above allows;
// there, five are refused.
TEST(BoardName, KeepsNamesOfScriptsThatNeedAccents) {
    // अमित (a vowel sign), क्षिति (viramas and vowel signs), Việt (two accents on one letter)
    for (const std::string name : {"\xe0\xa4\x85\xe0\xa4\xae\xe0\xa4\xbf\xe0\xa4\xa4",
                                   "\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7\xe0\xa4\xbf\xe0\xa4\xa4\xe0\xa4\xbf",
                                   "Vie\xcc\xa3\xcc\x82t", "a\xcc\x81\xcc\x82\xcc\x83\xcc\x84"}) {
        EXPECT_FALSE(Kept(name).empty()) << name;
    }
    EXPECT_EQ(Kept("Vie\xcc\xa3\xcc\x82t"), "Vi\xe1\xbb\x87t"); // NFC: one letter
}

} // namespace

/*
 * Reads the board's JSON answers and picks the one line the player sees. Bodies are parsed with
 * exceptions off and members are type-checked, so a missing or mistyped member becomes empty text
 * or no number. ReadRunVerdict fills a RunVerdict that way, and VerdictWords then chooses its
 * words by which members are empty.
 */
#include "board_client/board_words.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

std::string text(const json& o, const char* name) {
    const auto found = o.find(name);
    return found != o.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::optional<int> number(const json& o, const char* name) {
    const auto found = o.find(name);
    return found != o.end() && found->is_number_integer() ? std::optional<int>(found->get<int>()) : std::nullopt;
}

} // namespace

bool ReadRunVerdict(std::string_view body, RunVerdict& verdict) {
    const json o = json::parse(body, nullptr, false);
    // A body that is no JSON object leaves verdict as it was, but an unknown status is found only
    // after the reset below, so verdict counts only when true is returned.
    if (!o.is_object()) return false;
    verdict = {};
    verdict.status = text(o, "status");
    if (verdict.status != "pending" && verdict.status != "verified" && verdict.status != "refused") return false;
    verdict.reason = text(o, "reason");
    verdict.category = text(o, "category");
    verdict.openReason = text(o, "openReason");
    verdict.name = text(o, "name");
    verdict.day = text(o, "day");
    if (const auto place = o.find("place"); place != o.end() && place->is_object())
        verdict.place = BoardPlace{number(*place, "day"), number(*place, "all")};
    return true;
}

std::string OrdinalText(int n) {
    const int tens = n % 100;
    const char* suffix = "th";
    // 11, 12 and 13 keep "th" whatever their last digit: 112 gives tens 12 and stays 112th, while
    // 21 goes on to its last digit and becomes 21st.
    if (tens < 11 || tens > 13) {
        if (n % 10 == 1) suffix = "st";
        else if (n % 10 == 2) suffix = "nd";
        else if (n % 10 == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

std::string VerdictWords(const RunVerdict& v) {
    if (v.status == "pending") return "sent: being checked";
    if (v.status == "refused") return "refused: " + (v.reason.empty() ? std::string("the board gave no reason") : v.reason);
    const bool open = v.category == "open";
    const std::string category =
        open ? "open" + (v.openReason.empty() ? std::string() : ": " + v.openReason) : v.category;
    // The day's place wins over the one of all time: day 3, all 40 and category live give "listed
    // 3rd today, live". A place with neither number falls through to the cases below.
    if (v.place && (v.place->day || v.place->all)) {
        const std::string where =
            v.place->day ? OrdinalText(*v.place->day) + " today" : OrdinalText(*v.place->all) + " of all time";
        return "listed " + where + ", " + category;
    }
    if (!v.reason.empty()) return "checked, not listed: " + v.reason;
    if (v.name.empty()) return "checked, " + category + ": give it a name to have it listed";
    return "listed, " + category;
}

std::string ErrorReason(std::string_view body, int status) {
    const json o = json::parse(body, nullptr, false);
    if (o.is_object()) {
        std::string error = text(o, "error");
        if (!error.empty()) return error;
    }
    return "the board answered " + std::to_string(status);
}

std::string EntryAddress(const std::string& id) { return "board.html?run=" + id; }

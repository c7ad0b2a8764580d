#include "engine/vog.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// Three entries per two buckets, counted in 64 bits so that a large table cannot wrap.
std::int32_t poolSizeFor(const Hashtable64& table) {
    const std::int64_t size = static_cast<std::int64_t>(table.data.size()) * 3 >> 1;
    if (size > std::numeric_limits<std::int32_t>::max()) {
        throw std::length_error("a pool of " + std::to_string(size) +
                                " entries for the hash table does not fit a 32-bit count");
    }
    return static_cast<std::int32_t>(size);
}

}  // namespace

Vog::Vog(const Settings& settings) {
    // Everything is built before anything is replaced, so a failure leaves the old state.
    auto options = std::make_unique<Settings>(settings);
    auto mainTable = std::make_unique<Hashtable64>(settings.hashsize);
    auto quiescenceTable = std::make_unique<Hashtable64>(kQuiescenceTableSize);
    auto mainPool = std::make_unique<HashValPool>(poolSizeFor(*mainTable), mainTable.get(), false);
    auto quiescencePool =
        std::make_unique<HashValPool>(poolSizeFor(*quiescenceTable), quiescenceTable.get(), true);
    std::unique_ptr<Book> openedBook;
    if (settings.useBook) openedBook = std::make_unique<Book>(settings.book);

    // A published book answer would point into the book that goes away.
    if (book != nullptr && book->owns(bestSoFar.load())) bestSoFar = nullptr;
    conf = std::move(options);
    htable64 = std::move(mainTable);
    qTable = std::move(quiescenceTable);
    overflowEntries.clear();  // they were linked into the old main table
    hashpool = std::move(mainPool);
    qpool = std::move(quiescencePool);
    postThinking = settings.postThinking;
    contempt = settings.contempt;
    contemptBase = settings.contempt;
    book = std::move(openedBook);
}

std::int32_t Vog::hashUsage() {
    if (hashpool == nullptr || hashpool->size <= 0) return 0;
    // 64-bit product: a pool above 21474836 entries would wrap a 32-bit one.
    return static_cast<std::int32_t>(std::int64_t{hashpool->next} * 100 / hashpool->size);
}

void Vog::clearHash() {
    if (htable64 == nullptr || hashpool == nullptr) return;
    htable64->clear();
    hashpool->next = 0;
    overflowEntries.clear();
}

std::string Vog::thinkingLine() {
    if (bookmove) return "1 0 0 1 Book";
    const std::lock_guard<std::mutex> guard(thinkingLineLock);
    return thinkingLineText;
}

void Vog::setThinkingLine(std::string line) {
    const std::lock_guard<std::mutex> guard(thinkingLineLock);
    thinkingLineText = std::move(line);
}

std::string Vog::formatDecimal(float value) {
    if (std::isnan(value)) return "NaN";
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isinf(value)) return text + "\u221E";
    const double magnitude = std::fabs(static_cast<double>(value));
    char digits[64];  // room for the 39 digits of the largest float

    if (magnitude >= 1e16) {
        // Every double this large is an integer; it shows its shortest digits padded with
        // zeros ("3.4028234663852886e+38" gives 17 digits and 22 zeros).
        const char* end =
            std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::scientific)
                .ptr;
        const std::string_view number(digits, static_cast<std::size_t>(end - digits));
        const std::size_t e = number.find('e');
        int exponent = 0;
        std::from_chars(number.data() + e + 1 + (number[e + 1] == '+' ? 1 : 0), end, exponent);
        std::string significant(number.substr(0, e));
        significant.erase(std::remove(significant.begin(), significant.end(), '.'),
                          significant.end());
        significant.resize(static_cast<std::size_t>(exponent) + 1, '0');
        return text + significant;
    }

    // The exact value rounded to two decimals, ties to even.
    const char* end =
        std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::fixed, 2).ptr;
    const std::string_view number(digits, static_cast<std::size_t>(end - digits));
    const std::size_t point = number.find('.');
    std::string_view whole = number.substr(0, point);
    std::string_view fraction = number.substr(point + 1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    if (whole == "0") whole = "";  // no zero before the point
    if (whole.empty() && fraction.empty()) return text + "0";
    text += whole;
    if (!fraction.empty()) {
        text += '.';
        text += fraction;
    }
    return text;
}

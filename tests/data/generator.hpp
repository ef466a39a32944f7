#pragma once
// Random records of the kinds users type, for the round-trip and property tests.
#include <random>
#include <string>
#include <vector>

#include "data/cp932.hpp"
#include "data/pointfile.hpp"

namespace ridgemap::data::testing {

// Characters a name is made of: ASCII, kanji (some with a backslash or '@' as second byte),
// kana, half-width kana, a full-width blank, an NEC extension.
inline const std::vector<std::string> kNameCharacters = {
    "A",  "z",  "K",  "f",  "0",  "7",  "_",  "'",  "(",  "@",  "\\", "~",  "山", "岳",
    "峰", "剣", "表", "ソ", "能", "槍", "穂", "高", "白", "富", "士", "北", "ヶ", "ノ",
    "の", "や", "ま", "ー", "ｱ",  "ｶ",  "ﾔ",  "ﾏ",  "ﾞ",  "ﾟ",  "　", "①",  "髙", "～",
};
inline const std::vector<std::string> kFreeCharacters = {"a", "Z",  "9", " ", "-",
                                                         "1", "山", "ﾃ", "!"};

class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Characters picked until the CP932 form would pass maxBytes.
    std::string text(const std::vector<std::string>& alphabet, std::size_t maxBytes) {
        std::string out;
        std::size_t bytes = 0;
        const int length = below(12);
        for (int i = 0; i < length; ++i) {
            const std::string& c =
                alphabet[static_cast<std::size_t>(below(static_cast<int>(alphabet.size())))];
            const std::size_t size = encodeCp932(c)->size();
            if (bytes + size > maxBytes) break;
            out += c;
            bytes += size;
        }
        return out;
    }

    std::string digits(int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out.push_back(static_cast<char>('0' + below(10)));
        return out;
    }

    // A numeric text of at most maxBytes, in the forms the numeric fields let through.
    std::string number(std::size_t maxBytes) {
        std::string out;
        switch (below(5)) {
            case 0:
                out = digits(1 + below(3));
                break;
            case 1:
                out = digits(1 + below(3)) + "." + digits(below(5));
                break;
            case 2:
                out = "." + digits(1 + below(4));
                break;
            case 3:
                out = " " + digits(2) + "." + digits(2);
                break;
            default:
                out = digits(1) + "e" + digits(1);
                break;
        }
        return out.substr(0, maxBytes);
    }

    Record record() {
        Record r;
        r.name = text(kNameCharacters, 17);
        r.latitude = number(7);
        r.longitude = number(8);
        r.elevation = number(7);
        r.index = text(kFreeCharacters, 16);
        r.attribute = text(kFreeCharacters, 2);
        r.comment = text(kFreeCharacters, 40);
        return r;
    }

  private:
    std::mt19937 rng_;
};

}  // namespace ridgemap::data::testing

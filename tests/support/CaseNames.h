#pragma once

// Readable names for the cases of a parameterized test, for a name generator of
// INSTANTIATE_TEST_SUITE_P: without one, ctest lists a case by a dump of its bytes, which
// differs from build to build.

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace casenames {

// The case's number, then its text with each character a test name cannot hold as '_', at most
// 40 of them: "3_192_168_1_10". The number keeps names of similar texts apart.
inline std::string caseName(std::size_t index, std::string_view text) {
    std::string name = std::to_string(index) + '_';
    if (text.empty())
        return name + "empty";
    for (const char c : text.substr(0, 40))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// A generator for cases whose `Field` is their text: casenames::byField<&Case::text>.
template <auto Field> struct ByField {
    template <typename Info> std::string operator()(const Info& info) const {
        return caseName(info.index, info.param.*Field);
    }
};
template <auto Field> inline constexpr ByField<Field> byField{};

// A generator for cases that are texts themselves (const char*, std::string), less a beginning
// they all share: casenames::ByText{"MFG:Tarvelin;MDL:wRT84;"}.
struct ByText {
    std::string_view sharedStart;
    template <typename Info> std::string operator()(const Info& info) const {
        std::string_view text = info.param;
        if (text.substr(0, sharedStart.size()) == sharedStart)
            text.remove_prefix(sharedStart.size());
        return caseName(info.index, text);
    }
};

} // namespace casenames

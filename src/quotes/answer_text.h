#pragma once
// Reading the plain-text quote answers (Sina's and Tencent's lines).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace answer_text {

// The plain-text services answer what a browser asks for.
inline constexpr char kBrowserAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/135.0.0.0";

// The first `most` pieces at most: an answer is cut only as far as it is
// read, so one of a million separators costs no more than a real one.
std::vector<std::string_view> split(std::string_view text, char separator,
                                    std::size_t most = std::string_view::npos);

// The value of a field that is a finite decimal number and nothing else.
std::optional<double> to_number(std::string_view field);

// GB18030 (a superset of GBK) text as UTF-8; empty where the codec is missing.
std::string utf8_of_gb18030(std::string_view text);

// A service's name field as UTF-8, trimmed. Real names are a few characters;
// a longer field is cut, not refused, so a hostile one costs no more to show
// than a real one.
inline constexpr std::size_t kNameBytes = 64;
std::string name_of_gb18030(std::string_view raw);

// Fails with a clear text when an answer holds more lines than codes were
// asked for, counted before anything is cut: a real answer has one line a
// code, and a million line feeds would cost a million pieces.
void check_line_count(std::string_view body, std::size_t codes);

}  // namespace answer_text

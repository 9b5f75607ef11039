#pragma once

#include <string>
#include <string_view>
#include <vector>

// The sample core's own messages (errors, reasons, notes) in the language a
// request asks for in its "Content-Language" header, as a real core answers.
// Each message is written in Simplified Chinese where it is sent; "%s" in it
// stands for a value filled in after the translation.
namespace SampleMessages {

enum class Language { zh, en, ja };

// "en-US" and other English tags give English, "ja-JP" Japanese, anything
// else (the Chinese tags, a missing header) Chinese: the client turns
// Simplified into Traditional Chinese itself.
Language fromTag(std::string_view contentLanguage);

// The message in the language with each "%s" replaced by the next value; a
// message without a row stays as written.
std::string say(Language language, std::string_view chinese,
                const std::vector<std::string>& values = {});

// Whether the message has English and Japanese (for the tests).
bool has(std::string_view chinese);

}  // namespace SampleMessages

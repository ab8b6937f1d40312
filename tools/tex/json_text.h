// The few JSON pieces the tool prints: quoted strings with escapes.
#pragma once

#include <string>
#include <string_view>

namespace zentu::tex {

// `text` as a JSON string literal, quotes included; control characters are escaped.
std::string JsonString(std::string_view text);

}  // namespace zentu::tex

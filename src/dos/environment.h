// Our own environment, the strings DOS put at the segment in PSP word 2Ch.
#pragma once
#include <cstddef>

namespace bp {

// The value of the variable name (as DOS keeps names: upper case) in out,
// cut to size; false, with out empty, when it is unset or empty.
bool environment_value(const char* name, char* out, std::size_t size);

// The language of the texts from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, as
// the host build takes it from its environment.
void choose_language_from_environment();

}  // namespace bp

// The game's icon as a PNG file compiled into the executable, for the window.
#pragma once

#include <cstddef>

namespace app {

const unsigned char* windowIconPng();
std::size_t windowIconPngSize();

} // namespace app

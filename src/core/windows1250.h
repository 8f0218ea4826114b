#pragma once

#include <QString>

#include <string_view>

namespace korvan {

QString DecodeWindows1250(std::string_view text);

} // namespace korvan

#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace korvan {

// Fills chunks of bytes on a second thread while this thread uses them, in
// order, with a few chunks at most made ahead: for work of two steps that can
// overlap, such as gathering lines from all over memory and writing them.
//
// fill appends to an empty chunk and returns whether more is left to fill;
// use takes each filled chunk in turn. An exception from either is raised here,
// once the other has stopped, and after every chunk filled before it is used.
// Where no thread can be made, this thread fills and uses each chunk in turn.
void FillAndUse(const std::function<bool(std::string&)>& fill,
                const std::function<void(std::string_view)>& use, std::size_t chunkCapacity);

} // namespace korvan

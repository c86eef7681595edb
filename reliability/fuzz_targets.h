// The fuzz targets: each takes one input of any bytes, checks the rules that
// hold for every input, and traps when one fails. A fuzzing engine drives
// them (fuzz/), and so does a seeded random loop in fuzz_loop_test.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace irt::fuzz {

// A rule of a target: traps when it fails, which every engine sees.
inline void Check(bool rule) {
  if (!rule) __builtin_trap();
}

// A typed answer, read as a text, a number and an integer.
int Answer(const std::uint8_t* data, std::size_t size);

// The text of a response file, read number by number, from memory and
// through a file.
int FileNumbers(const std::uint8_t* data, std::size_t size);

}  // namespace irt::fuzz

#pragma once
// Rewrites script text written for Lua 4.0 into text the 5.1 compiler reads with the same
// meaning. Two constructs differ:
//
// - Upvalues. 4.0 wrote %name inside a nested function for the value that a local or global
//   of the enclosing function had when the nested function was made. Each such function is
//   wrapped so that the value is taken at that moment: a function expression becomes
//   (function(_upvalue_a) return function ... end end)(a), a function statement becomes
//   do local _upvalue_a = a; function ... end end, and %a becomes _upvalue_a. In 5.1 the
//   same character is the modulo operator, so %name is read as an upvalue only in a chunk
//   that is 4.0 text: one where some %name stands where no operand ends before it (after
//   "(", "=", ",", "return", an operator, ...) or starts a line, or, when asked, any chunk.
// - The table traversal "for k, v in t do". Every generic for runs its expressions through
//   the global kTableForHelper, which turns a table into next, t and passes iterators on.
//
// Strings and comments are never touched, and nothing adds or removes a line break, so
// line numbers in messages stay those of the original text.

#include <cstddef>
#include <string>

namespace vok::script {

// The global the rewritten generic for calls.
extern const char* const kTableForHelper;

enum class UpvalueMode {
  DETECT,  // %name is an upvalue only in a chunk that shows itself as 4.0 text
  ALWAYS,  // every %name is an upvalue
};

struct FilterResult {
  bool changed = false;
  // Some %name was left as modulo: the chunk may still be 4.0 text that reads the other way.
  bool ambiguousPercent = false;
};

FilterResult FilterLua40Source(const char* text, std::size_t size, UpvalueMode mode, std::string& out);

}  // namespace vok::script

#pragma once
// The breakpoint exception: with no debugger attached it ends the process through the
// crash reporter (SIGTRAP).

namespace plat {
[[noreturn]] void DebugBreak();
}

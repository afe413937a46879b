function f(a) return a.b.c end
local ok, message = pcall(f, {})
LOG(ok, message)
local g = loadstring(string.dump(f))
error('end')

local t = newtag()
local o = settag({}, t)
settagmethod(t, "index", function(tb, k) return k end)
settagmethod(tag(nil), "getglobal", function(name) return name end)
local v = CVector(1, 2, 3)
local old = gettagmethod(tag(v), "add")
settagmethod(tag(v), "add", function(a, b) return %old(a, b) end)
copytagmethods(newtag(), tag(v))
local l = {}
tinsert(l, "a") tinsert(l, 1, "b") tremove(l)
sort(l)
for k, x in l do gsub(x, "(%a)", function(c) return nil end) end
dostring("error('x')")
call(error, {"y"}, "x", function(m) end)
_ERRORMESSAGE = function(m) LOG(m) end
x = sin(30) + mod(7, 3) + getn(l) + strlen(format("%d", 5))

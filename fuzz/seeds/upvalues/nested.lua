-- [[ %x ]]
s = [==[ %y ]==]
function outer(a) return function() return %a + %b end end
local function h() return %c end

local a = 1
f = function() return %a end
function g(x) %print(x) end
for k, v in t do s = "%d" .. k % 2 end

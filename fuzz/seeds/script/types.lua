local v = CVector(1, 2, 3) + CVector(0.5, 0, -1) * 2
v.z = v:length()
local p = GAIParam({[0] = 'a', 'b'})
p.AsFloat = v
LOG(v, p.AsString, tostring(v:normalize()), v:cross(CVector(0, 1, 0)).x)
local list = GAIParam({[0] = 4, 5, n = 1}).AsNumList
LOG(list[0], list[1])

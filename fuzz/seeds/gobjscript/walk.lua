O:SetWalkTime(3)
O:WalkToPos(CVector(670, 640, 0), CVector(700, 640, 0))
T:AttackWalk(CVector(1,2,3), 5)
T:StackOpen() T:StackLoop() T:Hide()

-- server.lua: run by the game server when it starts, before the level's triggers.

-- The experience price of the mage's two statistics (the "skill" elements of the game rules:
-- hit points first, then mana regeneration). Each statistic costs the same as the first
-- spell level.
function SkillExpCost(player)
  player:StatCost(0, 100)
  player:StatCost(1, 100)
end

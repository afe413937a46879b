-- core.lua: run by the engine once at start-up, after the game's media are loaded.

-- Tab completion of the console: the longest name that every global starting with word
-- shares, or word itself when no global starts with it.
function _GET_MOST_APPROPRIATE_GLOBAL_NAME(word)
  local common = nil
  for name in pairs(_G) do
    if type(name) == "string" and string.sub(name, 1, string.len(word)) == word then
      if common == nil then
        common = name
      else
        local n = 0
        while n < string.len(common) and string.sub(common, n + 1, n + 1) == string.sub(name, n + 1, n + 1) do
          n = n + 1
        end
        common = string.sub(common, 1, n)
      end
    end
  end
  return common or word
end

-- Redeems codes that do not exist (the read-only path a guesser takes), with limits switched off.
function request()
  return wrk.format("GET", string.format("/dataTransfer_get?appid=pelluvia&osname=android&version=5.0&code=%012d",
    math.random(0, 999999999)))
end

dofile(debug.getinfo(1, "S").source:sub(2):gsub("[^/]*$", "") .. "pace.lua")

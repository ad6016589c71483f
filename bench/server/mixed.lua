-- A mixed load for the soak: mostly notice lists and ad-type records, some issues and wrong-code
-- redeems, each issue with a fresh user id.
local n = 0
function request()
  n = n + 1
  local q = "?appid=pelluvia&osname=android&version=5.0"
  local k = n % 20
  if k == 0 then
    return wrk.format("GET", "/dataTransfer_add" .. q .. "&name=soak&date_text=-8584975396854775808&user_id=" ..
      string.format("%05x", math.random(0, 0xfffff)) .. "&issuer_key=" .. string.format("%032x", n))
  elseif k == 1 then
    return wrk.format("GET", "/dataTransfer_get" .. q .. string.format("&code=%012d", math.random(0, 999999999)))
  elseif k < 8 then
    return wrk.format("GET", "/adType_index" .. q)
  end
  return wrk.format("GET", "/" .. q)
end

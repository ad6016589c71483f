-- Wrong codes from a new client address on every request (the server trusts this loopback front's
-- X-Real-IP), so each one lands in the failed-redeem limiter's table.
local counter = 0
function init(args)
  math.randomseed(os.time() + tonumber(tostring({}):sub(8), 16))
end
function request()
  counter = counter + 1
  local ip = string.format("10.%d.%d.%d", math.random(0, 255), math.random(0, 255), math.random(1, 254))
  return wrk.format("GET", "/dataTransfer_get?appid=pelluvia&osname=android&version=5.0&code=0000-0000-0000",
    {["X-Real-IP"] = ip})
end

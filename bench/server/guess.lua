-- Redeems codes that do not exist (the read-only path a guesser takes), with limits switched off.
function request()
  return wrk.format("GET", string.format("/dataTransfer_get?appid=pelluvia&osname=android&version=5.0&code=%012d",
    math.random(0, 999999999)))
end

-- BENCH_PACE_MS: each connection waits this long after an answer, to hold a steady rate.
local pace = tonumber(os.getenv("BENCH_PACE_MS") or "0")
if pace > 0 then
  function delay() return pace end
end

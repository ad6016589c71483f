-- Issues codes with a fresh user id per request; each thread keeps the codes it got in a file
-- (BENCH_DIR/codes-<thread>.txt) for the redeem run.
local threads = {}
local next_id = 0

function setup(thread)
  thread:set("id", next_id)
  thread:set("dir", os.getenv("BENCH_DIR"))
  thread:set("offset", tonumber(os.getenv("BENCH_ID_OFFSET") or "0"))
  next_id = next_id + 1
  table.insert(threads, thread)
end

function init(args)
  count = 0
  out = io.open(dir .. "/codes-" .. offset .. "-" .. id .. ".txt", "w")
  out:setvbuf("line")
end

function request()
  count = count + 1
  local user = string.format("%05x", (offset * 0x80000 + id * 0x20000 + count) % 0x100000)
  return wrk.format("GET", "/dataTransfer_add?appid=pelluvia&osname=android&version=5.0&name=bench" ..
    "&date_text=-8584975396854775808&user_id=" .. user)
end

function response(status, headers, body)
  if status == 200 then
    local code = body:match('"code":"([^"]+)"')
    if code then out:write(code, "\n") end
  end
end

-- BENCH_PACE_MS: each connection waits this long after an answer, to hold a steady rate.
local pace = tonumber(os.getenv("BENCH_PACE_MS") or "0")
if pace > 0 then
  function delay() return pace end
end

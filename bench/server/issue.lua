-- Issues codes with a fresh user id per request (from BENCH_USER_BASE on, so that runs given
-- different bases use different ids: older servers revoked a user id's earlier codes); each thread
-- keeps the codes it got in a file (BENCH_DIR/codes-<BENCH_TAG>-<thread>.txt) for the redeem run.
local threads = {}
local next_id = 0

function setup(thread)
  thread:set("id", next_id)
  thread:set("dir", os.getenv("BENCH_DIR"))
  thread:set("tag", os.getenv("BENCH_TAG") or "0")
  thread:set("base", tonumber(os.getenv("BENCH_USER_BASE") or "0"))
  thread:set("stride", tonumber(os.getenv("BENCH_THREADS") or "1"))
  next_id = next_id + 1
  table.insert(threads, thread)
end

function init(args)
  count = 0
  out = io.open(dir .. "/codes-" .. tag .. "-" .. id .. ".txt", "w")
  out:setvbuf("line")
end

function request()
  count = count + 1
  local user = string.format("%05x", (base + count * stride + id) % 0x100000)
  return wrk.format("GET", "/dataTransfer_add?appid=pelluvia&osname=android&version=5.0&name=bench" ..
    "&date_text=-8584975396854775808&user_id=" .. user)
end

function response(status, headers, body)
  if status == 200 then
    local code = body:match('"code":"([^"]+)"')
    if code then out:write(code, "\n") end
  end
end

dofile(debug.getinfo(1, "S").source:sub(2):gsub("[^/]*$", "") .. "pace.lua")

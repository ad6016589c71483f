-- Redeems the codes the issue run saved, each once: thread k takes every k-th code of all files.
local next_id = 0

function setup(thread)
  thread:set("id", next_id)
  thread:set("threads", tonumber(os.getenv("BENCH_THREADS")))
  thread:set("files", os.getenv("BENCH_CODE_FILES"))
  next_id = next_id + 1
end

function init(args)
  codes = {}
  local n = 0
  for file in string.gmatch(files, "[^,]+") do
    for line in io.lines(file) do
      if n % threads == id then table.insert(codes, line) end
      n = n + 1
    end
  end
  pos = 0
end

function request()
  pos = pos + 1
  local code = codes[pos] or "0000-0000-0000"  -- out of codes: counted as non-2xx
  return wrk.format("GET", "/dataTransfer_get?appid=pelluvia&osname=android&version=5.0&code=" .. code)
end

dofile(debug.getinfo(1, "S").source:sub(2):gsub("[^/]*$", "") .. "pace.lua")

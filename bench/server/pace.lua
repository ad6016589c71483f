-- BENCH_RATE: requests per second over all of wrk's threads (BENCH_THREADS of them), sent on a
-- fixed schedule: each thread's next request is due a fixed interval after its last one was due,
-- however long the answers take, so a slow answer does not lower the rate (a connection only waits
-- for its own answer). Loaded by the load scripts with dofile; does nothing without BENCH_RATE.
local rate = tonumber(os.getenv("BENCH_RATE") or "0")
if rate > 0 then
  local ffi = require("ffi")
  ffi.cdef [[
    typedef struct { long tv_sec; long tv_nsec; } pace_timespec;
    int clock_gettime(int clock, pace_timespec* ts);
  ]]
  local ts = ffi.new("pace_timespec")
  local function now_ms()
    ffi.C.clock_gettime(1, ts) -- CLOCK_MONOTONIC
    return tonumber(ts.tv_sec) * 1000 + tonumber(ts.tv_nsec) / 1e6
  end
  local interval = tonumber(os.getenv("BENCH_THREADS") or "1") * 1000 / rate
  local nextAt
  function delay()
    local now = now_ms()
    nextAt = nextAt or now
    local wait = nextAt - now
    nextAt = nextAt + interval
    return wait > 0 and wait or 0
  end
end

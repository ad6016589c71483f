-- Posts the browser game's reminder schedule (16 reminders, as the game sends) for a new
-- subscription each time. BENCH_PUSH_ROOT: where the endpoints point (the fake push service);
-- BENCH_DUE: Unix seconds of the first reminder (later ones a day apart); BENCH_ID_OFFSET keeps
-- endpoints of separate runs apart.
local next_id = 0

function setup(thread)
  thread:set("id", next_id)
  next_id = next_id + 1
end

function init(args)
  count = 0
  root = os.getenv("BENCH_PUSH_ROOT")
  due = tonumber(os.getenv("BENCH_DUE"))
  offset = os.getenv("BENCH_ID_OFFSET") or "0"
  local reminders = {}
  local texts = {"くらげが餌を欲しがっています。", "くらげがかなり餌を欲しがっています。",
                 "急いで餌をあげてください！　くらげが死んでしまいそうです！",
                 "水が汚れてきました。くらげが水を交換してほしそうにしています。"}
  local kinds = {"hunger", "hunger", "hunger", "water"}
  for i = 0, 15 do
    local k = i % 4 + 1
    table.insert(reminders, string.format('{"at":%d,"title":"Pelluvia","text":"%s","kind":"%s"}',
      due + i * 86400, texts[k], i < 4 and kinds[k] or "weekly"))
  end
  tail = '","expirationTime":null,"keys":{"p256dh":"BCVxsr7N_eNgVRqvHtD0zTZsEc6-VV-JvLexhqUzORcxaOzi6-AYWXvTBHm4bjyPjs7Vd8pZGH6SRpkNtoIAiw4",' ..
    '"auth":"BTBZMqHH6r4Tts7J_aSIgg"}},"reminders":[' .. table.concat(reminders, ",") .. "]}"
end

function request()
  count = count + 1
  local body = '{"subscription":{"endpoint":"' .. root .. "/push/" .. offset .. "-" .. id .. "-" .. count .. tail
  return wrk.format("POST", "/push/schedule", {["Content-Type"] = "application/json"}, body)
end

-- wrk script for bench/server_bench.sh: signed POST "analytics_events" uploads.
-- The bodies are made beforehand (one signed JSON payload per line, one file per wrk thread); every thread
-- cycles through its own file. Once a thread has sent all of its bodies, the next ones are resends, which the
-- server answers without storing them again.
-- Environment: NIMBO_BENCH_BODIES (file prefix; thread n reads prefix .. n), NIMBO_BENCH_PATH (URL path + query).

local counter = 0

function setup(thread)
  thread:set("id", counter)
  counter = counter + 1
end

function init(args)
  bodies = {}
  for line in io.lines(os.getenv("NIMBO_BENCH_BODIES") .. id) do
    bodies[#bodies + 1] = line
  end
  index = 0
  path = os.getenv("NIMBO_BENCH_PATH")
  headers = { ["Content-Type"] = "application/json" }
end

function request()
  index = index % #bodies + 1
  return wrk.format("POST", path, headers, bodies[index])
end

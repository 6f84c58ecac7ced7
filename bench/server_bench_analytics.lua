-- wrk script for bench/server_bench.sh: signed POST "analytics_events" uploads.
-- The bodies are made beforehand (one JSON payload per line, each signed); every wrk thread takes its own
-- share of the lines and cycles through them. Once a thread has sent all of its bodies, the next ones are
-- resends, which the server answers without storing them again.
-- Environment: NIMBO_BENCH_BODIES (the file), NIMBO_BENCH_THREADS (wrk -t), NIMBO_BENCH_PATH (URL path + query).

local counter = 0

function setup(thread)
  thread:set("id", counter)
  counter = counter + 1
end

function init(args)
  local nthreads = tonumber(os.getenv("NIMBO_BENCH_THREADS"))
  bodies = {}
  local i = 0
  for line in io.lines(os.getenv("NIMBO_BENCH_BODIES")) do
    if i % nthreads == id then bodies[#bodies + 1] = line end
    i = i + 1
  end
  index = 0
  path = os.getenv("NIMBO_BENCH_PATH")
  headers = { ["Content-Type"] = "application/json" }
end

function request()
  index = index % #bodies + 1
  return wrk.format("POST", path, headers, bodies[index])
end

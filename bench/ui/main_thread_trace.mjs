// Main-thread time of one page action from a Chromium trace, split at the moment the page's data
// arrived: the page marks "bench:start" before the action, "bench:arrived" each time an awaited
// command's answer reaches the page (invokeCommand logs it at once), and "bench:done" in the task
// after the first frame that shows the result. Busy time is the part of a window that the
// renderer main thread spent inside any traced event (tasks, input, frames), so idle waiting
// (relay, service, other processes) is not counted in it; CPU time is the thread's own clock, which
// does not grow while other processes hold the core. BENCH_TRACE_NAMES=1 prints where a render's
// time went, by trace event name.
const CATEGORIES = ['toplevel', 'devtools.timeline', 'blink.user_timing', 'v8.execute'];
const RENDERING = new Set(['UpdateLayoutTree', 'Layout', 'PrePaint', 'Paint', 'Layerize', 'UpdateLayer']);

// Installs the arrival marks once per page: the console line of invokeCommand names the command.
export async function installArrivalMarks(page) {
  await page.evaluate(() => {
    if (window.__benchMarks) return;
    window.__benchMarks = { awaited: new Set() };
    const info = console.info.bind(console);
    console.info = (...args) => {
      const data = args[1];
      if (args[0] === '[info] invoke' && window.__benchMarks.awaited.has(data?.cmd)) {
        performance.mark('bench:arrived');
      }
      info(...args);
    };
  });
}

// Runs `action` and resolves once `doneScript` (a function body over `document`) is true and the
// frame that shows it was drawn. `awaited` are the commands whose answers the result needs.
export async function traceAction(h, { awaited = [], doneScript }, action) {
  const browser = h.context.browser();
  await browser.startTracing(h.page, { categories: CATEGORIES });
  const done = h.page.evaluate(
    ([commands, body]) => {
      window.__benchMarks.awaited = new Set(commands);
      const test = new Function('document', body);
      const start = performance.mark('bench:start').startTime;
      // With awaited commands, nothing before their answers counts as the result.
      const arrived = () => !commands.length || performance.getEntriesByName('bench:arrived').some((e) => e.startTime >= start);
      const isDone = () => arrived() && test(document);
      return new Promise((resolve) => {
        const finish = () => {
          observer.disconnect();
          requestAnimationFrame(() => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => {
              performance.mark('bench:done');
              resolve();
            };
            channel.port2.postMessage(null);
          });
        };
        const observer = new MutationObserver(() => isDone(document) && finish());
        observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
      });
    },
    [awaited, doneScript],
  );
  const started = Date.now();
  await action();
  await done;
  const wallMs = Date.now() - started;
  const trace = JSON.parse((await browser.stopTracing()).toString('utf8'));
  return { wallMs, ...splitTrace(trace.traceEvents ?? trace) };
}

function splitTrace(events) {
  const marks = (name) => events.filter((e) => e.name === name && e.cat?.includes('blink.user_timing'));
  const doneMark = marks('bench:done').at(-1);
  const startMark = marks('bench:start').at(-1);
  if (!doneMark || !startMark) throw new Error('the trace holds no bench marks');
  const arrived = marks('bench:arrived').filter((e) => e.ts >= startMark.ts && e.ts <= doneMark.ts).at(-1);
  const onMain = events.filter((e) => e.pid === doneMark.pid && e.tid === doneMark.tid && e.ph === 'X' && e.dur);
  const rendering = onMain.filter((e) => RENDERING.has(e.name));
  const cut = arrived?.ts ?? startMark.ts;
  if (process.env.BENCH_TRACE_NAMES) {
    const names = new Map();
    for (const e of onMain) {
      const d = Math.max(0, Math.min(e.ts + e.dur, doneMark.ts) - Math.max(e.ts, cut)) / 1000;
      if (d > 0) names.set(e.name, (names.get(e.name) ?? 0) + d);
    }
    console.log([...names].sort((a, b) => b[1] - a[1]).slice(0, 14).map(([n, d]) => `${n} ${d.toFixed(1)}`).join('; '));
  }
  return {
    // Main thread from the action until the data arrived (click, loading state, delivery of the answer).
    beforeDataMs: busy(onMain, startMark.ts, cut),
    beforeDataCpuMs: cpu(onMain, startMark.ts, cut),
    // Wall time from the action until the data arrived.
    waitMs: (cut - startMark.ts) / 1000,
    // Main thread from the data's arrival to the drawn result: the render.
    renderMs: busy(onMain, cut, doneMark.ts),
    renderCpuMs: cpu(onMain, cut, doneMark.ts),
    renderLayoutMs: busy(rendering, cut, doneMark.ts),
    renderWallMs: (doneMark.ts - cut) / 1000,
  };
}

// Milliseconds of [from, to] covered by at least one of the events (nested events count once).
function busy(events, from, to) {
  const spans = events
    .map((e) => [Math.max(e.ts, from), Math.min(e.ts + e.dur, to)])
    .filter(([a, b]) => b > a)
    .sort((x, y) => x[0] - y[0]);
  let total = 0;
  let reach = -Infinity;
  for (const [a, b] of spans) {
    if (b <= reach) continue;
    total += b - Math.max(a, reach);
    reach = b;
  }
  return total / 1000;
}

// Thread CPU milliseconds of the outermost events within [from, to]; an event cut by the window
// counts in proportion. Unlike wall time inside events, this does not grow while other processes
// hold the core.
function cpu(events, from, to) {
  const sorted = [...events].sort((x, y) => x.ts - y.ts || y.dur - x.dur);
  let total = 0;
  let reach = -Infinity;
  for (const e of sorted) {
    if (e.ts < reach) continue;
    reach = e.ts + e.dur;
    const inside = Math.min(reach, to) - Math.max(e.ts, from);
    if (inside > 0) total += (e.tdur ?? e.dur) * (inside / e.dur);
  }
  return total / 1000;
}

// The page's `window.__ORVALUNE__`, installed by an init script that behaves as the native
// bridge script of the shell: calls carry ids and are answered in any order, a failure rejects
// with the raw error text, listen/unlisten go through "plugin:event|listen" and "|unlisten", and
// links meant for a new window go to "plugin:opener|open_url". Calls travel over a Playwright
// binding to the test, which relays them to the real binary; the binary's events are pushed into
// the page. Dialogs, restart and the updater are answered by the test itself. Every call is kept.
// A test names calls by the interface's contract (web/src/bridge/commands.ts): a name the page
// cannot call fails at once, so a renamed command cannot leave a test checking nothing.
import { pageCalls } from './page_calls.mjs';

// Runs in every frame before any page script; only the top frame gets the bridge.
export const BRIDGE_INIT_SCRIPT = `(() => {
  if (window.top !== window) return;
  const relay = window.__orvaluneRelay;
  const listeners = new Map();
  let nextId = 1;
  // Answers and events reach this page by two routes, so an event can overtake the answer of a
  // call the binary handled before it (a listen, say). Events wait for those answers, as the
  // window's single route guarantees; the wait ends after the answer's own continuations ran.
  const inFlight = new Set();
  const queued = [];
  const dispatch = (name, payload) => {
    for (const handler of (listeners.get(name)?.values() ?? [])) {
      try { handler({ event: name, payload }); } catch (e) { console.error(e); }
    }
  };
  const flush = () => {
    while (queued.length && queued[0].after.every((id) => !inFlight.has(id))) {
      const { name, payload } = queued.shift();
      dispatch(name, payload);
    }
  };
  const send = (cmd, args) => {
    const id = nextId++;
    inFlight.add(id);
    const settled = () => {
      inFlight.delete(id);
      setTimeout(flush, 0);
    };
    return relay({ id, cmd, args: args ?? {} }).finally(settled).then((answer) =>
      answer.ok ? answer.value : Promise.reject(answer.error));
  };
  const listen = async (event, handler) => {
    const id = await send("plugin:event|listen", { event });
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, handler);
    return async () => {
      listeners.get(event)?.delete(id);
      await send("plugin:event|unlisten", { event, eventId: id });
    };
  };
  const native = {
    // after: ids of this page's calls that the binary answered before it sent the event.
    event(name, payload, after = []) {
      queued.push({ name, payload, after });
      flush();
    },
  };
  document.addEventListener("click", (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const link = e.target instanceof Element ? e.target.closest("a[href]") : null;
    if (!link) return;
    const target = link.target || document.querySelector("base[target]")?.target || "";
    if (target !== "_blank" && !e.ctrlKey && !e.shiftKey) return;
    const url = new URL(link.href, document.baseURI);
    if (!["http:", "https:", "mailto:", "tel:"].includes(url.protocol)) return;
    e.preventDefault();
    send("plugin:opener|open_url", { url: url.href }).catch((err) => console.error(err));
  });
  Object.defineProperty(window, "__ORVALUNE__", { value: Object.freeze({ invoke: send, listen }) });
  Object.defineProperty(window, "__ORVALUNE_NATIVE__", { value: Object.freeze(native) });
})();`;

// Answered by the test, never by the binary.
const SCRIPTED_ONLY = [/^plugin:dialog\|/, /^plugin:process\|restart$/, /^plugin:updater\|/];

// Every name the page's calls can carry: its contract, and the bridge script's own subscriptions.
const PAGE_CALL_NAMES = (() => {
  const { commands, shellOperations } = pageCalls();
  return new Set([...commands, ...shellOperations, 'plugin:event|listen', 'plugin:event|unlisten']);
})();

function pageCallName(cmd) {
  if (!PAGE_CALL_NAMES.has(cmd)) throw new Error(`the page makes no call named ${cmd} (web/src/bridge/commands.ts)`);
  return cmd;
}

export class BridgeRelay {
  constructor(app) {
    this.app = app;
    this.calls = [];    // { seq, id, cmd, args, ok, value | error, scripted, done }
    // Every page checks for updates at start: by default no update is found.
    this.scripts = new Map([['plugin:updater|check', () => null]]);
    this.problems = []; // calls the test should have scripted
    this.seq = 0;
  }

  static isScriptedOnly(cmd) {
    return SCRIPTED_ONLY.some((pattern) => pattern.test(cmd));
  }

  // The answer of a scripted command: a function of the arguments (its value resolves the call,
  // a throw rejects it with the thrown text) or a plain value.
  script(cmd, answer) {
    this.scripts.set(pageCallName(cmd), typeof answer === 'function' ? answer : () => answer);
  }
  // Scripts a rejection with exactly this text.
  scriptError(cmd, text) {
    this.scripts.set(pageCallName(cmd), () => {
      throw text;
    });
  }

  async attach(page) {
    this.page = page;
    await page.exposeBinding('__orvaluneRelay', async (source, message) => {
      if (source.frame !== page.mainFrame()) return { ok: false, error: 'refused: not the top frame' };
      return this.#handle(message);
    });
    this.app.on('event', (message) => this.#push(message));
  }

  // Relays to `app` from now on: the binary was started again (the page was reloaded with it).
  reattach(app) {
    this.app = app;
    this.#recent = [];
    app.on('event', (message) => this.#push(message));
  }

  async #handle({ id, cmd, args }) {
    const call = { seq: ++this.seq, id, cmd, args, done: false };
    this.calls.push(call);
    let answer;
    if (this.scripts.has(cmd)) {
      call.scripted = true;
      try {
        answer = { ok: true, value: (await this.scripts.get(cmd)(args)) ?? null };
      } catch (thrown) {
        answer = { ok: false, error: thrown instanceof Error ? thrown.message : String(thrown) };
      }
    } else if (BridgeRelay.isScriptedOnly(cmd)) {
      this.problems.push(`the page called ${cmd}, which the test did not script`);
      answer = { ok: false, error: `not scripted by the test: ${cmd}` };
    } else {
      const reply = await this.app.call(cmd, args);
      this.#answered(id);
      answer = reply.ok ? { ok: true, value: reply.value } : { ok: false, error: reply.error };
    }
    Object.assign(call, answer, { done: true });
    return answer;
  }

  // Pushes an event of the test's own into the page as the shell would (e.g. the updater's
  // download progress); resolves once the page has it.
  emit(event, payload) {
    return this.page.evaluate(([name, data]) => window.__ORVALUNE_NATIVE__?.event(name, data), [event, payload]);
  }

  // The page's ids of the latest calls the binary answered, in the order of its answers.
  #recent = [];
  #answered(id) {
    this.#recent.push(id);
    if (this.#recent.length > 64) this.#recent.shift();
  }

  #push(message) {
    if (!this.page || message.event === 'ipc-ready') return;
    // After the answer lines read before this event have run their continuations (#answered).
    setImmediate(() => {
      const after = [...this.#recent];
      this.page
        .evaluate(([name, payload, ids]) => window.__ORVALUNE_NATIVE__?.event(name, payload, ids), [message.event, message.payload, after])
        .catch(() => undefined); // a page between loads misses it, as in the window
    });
  }

  // Calls of that command (all calls without one), in call order.
  callsOf(cmd) {
    if (!cmd) return [...this.calls];
    pageCallName(cmd);
    return this.calls.filter((c) => c.cmd === cmd);
  }

  // Resolves to the first answered call of `cmd` after `fromSeq` (default: any).
  async waitForCall(cmd, { fromSeq = 0, timeoutMs = 15_000 } = {}) {
    pageCallName(cmd);
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const call = this.calls.find((c) => c.cmd === cmd && c.seq > fromSeq && c.done);
      if (call) return call;
      if (Date.now() > deadline) throw new Error(`the page did not call ${cmd} in ${timeoutMs} ms`);
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
  }
}

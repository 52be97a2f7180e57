// For tests: a stand-in for the shell's bridge that answers from handlers, records every call
// and pushes events to the page's listeners.
type Handler = (args: Record<string, unknown>) => unknown;
type Listener = (event: { event: string; payload: unknown }) => void;

export type FakeBridge = {
  calls: { cmd: string; args: Record<string, unknown> }[];
  handlers: Record<string, Handler>;
  emit(event: string, payload?: unknown): void;
  count(cmd: string): number;
  listeners(event: string): number;
};

export function installFakeBridge(handlers: Record<string, Handler> = {}): FakeBridge {
  const listeners = new Map<string, Set<Listener>>();
  const fake: FakeBridge = {
    calls: [],
    handlers,
    emit(event, payload = null) {
      for (const l of listeners.get(event) ?? []) l({ event, payload });
    },
    count(cmd) {
      return fake.calls.filter((c) => c.cmd === cmd).length;
    },
    listeners(event) {
      return listeners.get(event)?.size ?? 0;
    },
  };
  window.__ORVALUNE__ = {
    async invoke(cmd, args = {}) {
      fake.calls.push({ cmd, args });
      const handler = fake.handlers[cmd];
      if (!handler) return null;
      return handler(args);
    },
    async listen(event, handler) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(handler);
      return async () => {
        listeners.get(event)?.delete(handler);
      };
    },
  };
  return fake;
}

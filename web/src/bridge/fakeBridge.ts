// For tests: a stand-in for the shell's bridge that answers from handlers, records every call
// and pushes events to the page's listeners. Handlers are typed by the page's calls, so a test
// cannot answer a call the page never makes, nor read arguments the page never sends.
import type { CallAnswer, CallArgs, PageCallName } from './commands';

type Listener = (event: { event: string; payload: unknown }) => void;
export type FakeHandlers = {
  [K in PageCallName]?: (args: CallArgs<K>) => CallAnswer<K> | Promise<CallAnswer<K>>;
};
type AnyHandler = (args: Record<string, unknown>) => unknown;

export type FakeBridge = {
  calls: { cmd: PageCallName; args: Record<string, unknown> }[];
  handlers: FakeHandlers;
  emit(event: string, payload?: unknown): void;
  count(cmd: PageCallName): number;
  listeners(event: string): number;
};

export function installFakeBridge(handlers: FakeHandlers = {}): FakeBridge {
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
      fake.calls.push({ cmd: cmd as PageCallName, args });
      const handler = fake.handlers[cmd as PageCallName] as AnyHandler | undefined;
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
